/*
 * Builds the sign-in dialog's frame and the windows that appear around it. Each has a canvas group
 * at alpha 0 and the shared window animation, so it stays transparent until its "open" trigger
 * fades it in. The functions only create and connect objects; showing a window is up to the dialog
 * components and their owners.
 */
#include "scenes/LoginDialog.h"

namespace scenes {

// Unlike the windows below, this frame stays active and is hidden by its alpha alone.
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
  // Showing the window now takes two steps: activating it and firing "open". Activation alone
  // leaves the alpha at 0.
  window->SetActive(false);
  return window;
}

std::shared_ptr<Varnok::LoginFailedDialog> AddFailureWindow(const std::string& name,
                                                           const std::shared_ptr<Object>& canvasObject) {
  // It holds the input while it shows: a dimmed backdrop over the whole screen takes the taps
  // around its panel.
  auto window = Node(name, canvasObject, {0, 0}, {1, 1});
  window->AddComponent<ui::CanvasGroup>()->alpha = 0;
  AddImage(window, Color{0, 0, 0, 0.55f});
  AddWindowAnimation(window);
  // The panel is a child of the backdrop, so the one canvas group fades both together.
  auto panel = Node(name + "Panel", window, {0.1f, 0.3f}, {0.9f, 0.62f});
  AddImage(panel, kPanel);
  // Title and message start empty and are handed to the dialog, which can then serve different
  // failures with one window.
  auto title = AddLabel(Node(name + "Title", panel, {0, 0}, {1, 0}, {16, 16}, {-16, 64}), "", 28);
  window->SetActive(false);
  auto failed = window->AddComponent<Varnok::LoginFailedDialog>();
  failed->titleText = title;
  failed->messageText = AddLabel(Node(name + "Message", panel, {0, 0}, {1, 0}, {16, 76}, {-16, 180}), "", 24);
  failed->continueButton = AddButton(name + "ContinueButton", panel, 200, "Continue");
  return failed;
}

std::shared_ptr<Varnok::DisplayCodeDialog> AddPairingCodeWindow(const std::shared_ptr<Object>& canvasObject) {
  auto codeWindow = AddWindow("PairingCodeDialog", canvasObject, {0.1f, 0.81f}, {0.9f, 0.99f},
                              "Confirm this code in the portal");
  // Must run before the code label is added: so far the title is the only text in the window, so
  // this shrinks the title from 28 to 24.
  codeWindow->GetComponentInChildren<ui::Text>(true)->fontSize = 24;
  auto codeDialog = codeWindow->AddComponent<Varnok::DisplayCodeDialog>();
  codeDialog->codeLabel = AddLabel(Node("PairingCode", codeWindow, {0, 0}, {0.6f, 1}, {16, 64}, {0, -8}), "", 34);
  codeDialog->cancelButton = AddButton("PairingCancelButton", codeWindow, 64, "Cancel");
  auto cancelRect = ui::RectTransform::Of(codeDialog->cancelButton->gameObject());
  // Right of the code, inside the window.
  cancelRect->anchorMin.x = cancelRect->anchorMax.x = 0.78f;
  // Narrows the button from 300 to 160. On a canvas 540 wide the window is 432 wide and the
  // button's centre lies near 337, so it spans about 257 to 417; at full width it would reach 487,
  // past the edge.
  cancelRect->offsetMin.x = -80;
  cancelRect->offsetMax.x = 80;
  return codeDialog;
}

}  // namespace scenes
