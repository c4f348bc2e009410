#pragma once
// The keypad panel where a magic code is typed (the splash login dialog, the HUD's add-tour
// view). Keys edit the code label; RunResolution submits it: an empty code or the
// placeholder (any text with a space) turns red without a request; otherwise the portal
// resolves it under the spinner's MagicCodeResolution bit. A resolved code turns green and
// opens its tour: in the splash scene as the current deep link, then the viewer scene; in
// the viewer scene through the content loader. Every failure turns red, releases the bit
// and, in the splash scene, gives the dialog back. In a developer build a few fixed codes
// run maintenance commands instead of going to the portal. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>

#include "accounts/LoginScreen/LogInController.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/InputField.h"
#include "ui/keyboards/CBDKeyboardController.h"
#include "ui/keyboards/VRKeyboards.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/LoadingCircle.h"

namespace Varnok {

class MagicCodePanelController : public engine::Component {
 public:
  static constexpr const char* PLACEHOLDER_TEXT = "Enter Magic Code";
  static constexpr engine::Color Grey{0.5f, 0.5f, 0.5f, 1}, Red{1, 0, 0, 1}, Green{0, 1, 0, 1};

  // Set in the scene.
  std::shared_ptr<engine::ui::Button> AddMagicCodeButton;
  std::shared_ptr<ImageTimedFader> CoverScreenFader;
  std::shared_ptr<ImageTimedFader> LoadingIndicatorFader;
  std::shared_ptr<Varnok::LoadingCircle> loadingCircle;
  std::shared_ptr<VRKeyboardController> Keyboard;
  std::shared_ptr<CBDKeyboardController> CBDKeyboard;
  std::shared_ptr<engine::ui::Text> CodeText;
  std::shared_ptr<engine::render::Camera> MainCamera;
  // The splash login dialog's controller (splash scene only).
  std::shared_ptr<LogInController> LoginDialog;
  // The text field the desktop edition types the code into; the keys then edit it instead
  // of the label (see InputFieldKeyDown and InputFieldDelete).
  std::shared_ptr<engine::ui::InputField> InputField;

  void OnAlphanumericKeyDown(const std::string& keyCode);
  void OnDeleteKeyDown();
  void RunResolution();
  void RunResolutionCBD() { RunResolution(); }

  // The keys on the desktop edition's field: nothing while the field takes typing itself; a
  // key replaces a text with a space, else is appended; deleting from a text of fewer than
  // 2 characters or one with a space empties it.
  static void InputFieldKeyDown(engine::ui::InputField& field, const std::string& keyCode);
  static void InputFieldDelete(engine::ui::InputField& field);

  // The hidden codes and the names of the commands they run; empty unless the build is
  // configured for developers.
  static const std::map<std::string, std::pair<std::string, std::function<void()>>>& SpecialCodes();

  void Start() override;

 private:
  void OnResolved(bool success, const std::string& link);
  static engine::Routine SplashRoutine(std::weak_ptr<MagicCodePanelController> self, std::string link);
  void SetColor(engine::Color c);
  void GiveDialogBack();
  static bool InSplash();
  bool UsesInputField() const;
};

}  // namespace Varnok
