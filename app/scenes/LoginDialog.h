#pragma once
// The sign-in dialog of the splash scenes and its windows: the pairing code and the failure.
#include <memory>
#include <string>

#include "accounts/LoginScreen/LoginDialogs.h"
#include "scenes/SceneParts.h"

namespace scenes {

// The sign-in dialog's frame: a faded panel with its title.
std::shared_ptr<Object> AddSignInDialog(const std::shared_ptr<Object>& canvasObject, glm::vec2 anchorMin,
                                        glm::vec2 anchorMax);
// A window of its own over `canvasObject`: a panel faded by its animation, inactive until
// shown, with a title line.
std::shared_ptr<Object> AddWindow(const std::string& name, const std::shared_ptr<Object>& canvasObject,
                                  glm::vec2 anchorMin, glm::vec2 anchorMax, const std::string& title);
// The failure window: title, message and a continue button that closes it.
std::shared_ptr<Varnok::LoginFailedDialog> AddFailureWindow(const std::string& name,
                                                           const std::shared_ptr<Object>& canvasObject);
// The pairing code window shown below the dialog while a pairing waits.
std::shared_ptr<Varnok::DisplayCodeDialog> AddPairingCodeWindow(const std::shared_ptr<Object>& canvasObject);

// The sign-in dialog's pairing controls (pair device shows a code to confirm in the portal,
// skip goes on, or continues once signed in), and beside the dialog its two windows: the
// pairing code below it while a pairing waits, a failure over it.
template <class Dialog>
void AddPairingControls(const std::shared_ptr<Object>& canvasObject, const std::shared_ptr<Object>& login,
                        Dialog& dialog) {
  dialog.pairDeviceButton = AddButton("PairDeviceButton", login, 120, "Pair device");
  dialog.skipButton = AddButton("SkipButton", login, 220, "Skip");
  dialog.skipLabel = dialog.skipButton->gameObject()->template GetComponentInChildren<ui::Text>(true);
  dialog.codeDialog = AddPairingCodeWindow(canvasObject);
  dialog.failedDialog = AddFailureWindow("LoginFailedDialog", canvasObject);
}

}  // namespace scenes
