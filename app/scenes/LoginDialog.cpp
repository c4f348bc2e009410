#include "scenes/LoginDialog.h"

namespace scenes {

std::shared_ptr<Object> AddSignInDialog(const std::shared_ptr<Object>& canvasObject, glm::vec2 anchorMin,
                                        glm::vec2 anchorMax) {
  auto login = Node("LoginDialog", canvasObject, anchorMin, anchorMax);
  login->AddComponent<ui::CanvasGroup>()->alpha = 0;
  AddImage(login, kPanel);
  AddWindowAnimation(login);
  AddLabel(Node("LoginTitle", login, {0, 0}, {1, 0}, {0, 24}, {0, 80}), "Sign in to your tours", 32);
  return login;
}

std::shared_ptr<Object> AddWindow(const std::string& name, const std::shared_ptr<Object>& canvasObject,
                                  glm::vec2 anchorMin, glm::vec2 anchorMax, const std::string& title) {
  auto window = Node(name, canvasObject, anchorMin, anchorMax);
  window->AddComponent<ui::CanvasGroup>()->alpha = 0;
  AddImage(window, kPanel);
  AddWindowAnimation(window);
  AddLabel(Node(name + "Title", window, {0, 0}, {1, 0}, {16, 16}, {-16, 64}), title, 28);
  window->SetActive(false);
  return window;
}

std::shared_ptr<Varnok::LoginFailedDialog> AddFailureWindow(const std::string& name,
                                                           const std::shared_ptr<Object>& canvasObject) {
  auto window = AddWindow(name, canvasObject, {0.1f, 0.3f}, {0.9f, 0.62f}, "");
  auto failed = window->AddComponent<Varnok::LoginFailedDialog>();
  failed->titleText = window->GetComponentInChildren<ui::Text>(true);
  failed->messageText = AddLabel(Node(name + "Message", window, {0, 0}, {1, 0}, {16, 76}, {-16, 180}), "", 24);
  failed->continueButton = AddButton(name + "ContinueButton", window, 200, "Continue");
  return failed;
}

std::shared_ptr<Varnok::DisplayCodeDialog> AddPairingCodeWindow(const std::shared_ptr<Object>& canvasObject) {
  auto codeWindow = AddWindow("PairingCodeDialog", canvasObject, {0.1f, 0.81f}, {0.9f, 0.99f},
                              "Confirm this code in the portal");
  auto codeDialog = codeWindow->AddComponent<Varnok::DisplayCodeDialog>();
  codeDialog->codeLabel = AddLabel(Node("PairingCode", codeWindow, {0, 0}, {0.6f, 1}, {16, 64}, {0, -8}), "", 34);
  codeDialog->cancelButton = AddButton("PairingCancelButton", codeWindow, 64, "Cancel");
  auto cancelRect = ui::RectTransform::Of(codeDialog->cancelButton->gameObject());
  cancelRect->anchorMin.x = cancelRect->anchorMax.x = 0.8f;
  cancelRect->offsetMin.x = -90;
  cancelRect->offsetMax.x = 90;
  return codeDialog;
}

}  // namespace scenes
