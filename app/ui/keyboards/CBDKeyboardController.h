#pragma once
// The phone's magic-code field, typed with the system touch keyboard: opened when the
// component is enabled, its text mirrored into MagicCodeField each frame (grey while it
// changes; the placeholder shows while it is empty). HideKeyboard/ReopenKeyboard hide and
// re-show the open system keyboard. In the splash scene the panel replaces the dialog's
// add-magic-code and skip buttons while it is shown. Main thread only.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/platform/TouchScreenKeyboard.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

class CBDKeyboardController : public engine::Component {
 public:
  static inline std::shared_ptr<engine::platform::TouchScreenKeyboard> keyboard;

  std::shared_ptr<engine::ui::Text> MagicCodeField;
  std::shared_ptr<engine::Object> PlaceholderText;
  // The magic-code panel's object.
  std::shared_ptr<engine::Object> Controller;
  std::shared_ptr<engine::Object> LoginDialog;
  std::shared_ptr<engine::Component> LogInController;
  std::shared_ptr<engine::ui::Button> AddMagicCodeButton;
  std::shared_ptr<engine::ui::Button> SkipButton;
  bool isSplash = false;

  void OpenSystemKeyboard();
  void ShowMagicCodePanel();
  void Hide();
  static void HideKeyboard();
  static void ReopenKeyboard();
  static void Reset() { keyboard.reset(); }

  void Awake() override;
  void OnEnable() override;
  void Update() override;

 private:
  void ShowPlaceholder(bool show);
  std::string prevText;
};

// Marks the phone's main canvas.
class CBDMainUI : public engine::Component {};

}  // namespace Varnok
