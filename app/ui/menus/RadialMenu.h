#pragma once
// The headset radial menu: seven commands (music, voice chat, voice assistant, drawing,
// presenter takeover, floor plan, screenshot) on the ring control of engine/ui.
//
// The controller builds one button object per command at start, in the order of
// ButtonKeys(), each given the ring's button of the same key (none when the ring has no
// such button: its enable and disable then do nothing). The button classes belong to the
// subsystems they drive, above this library; each registers how its object is built
// (SetButtonFactory), and a command without a registered factory gets no object, so its key
// is ignored. A press runs the command, closes the ring and clears MenuActive. The R key
// going down presses the screenshot command, whether the ring is open or not.
//
// MenuActive is true while the ring is open (the pointers hide meanwhile). The hand poses
// open and close the ring through CustomRadialMenuInputManager on the ring's object. Main
// thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/ui/RadialMenu.h"

namespace engine::render {
class Camera;
}
namespace engine::ui {
class Image;
}

namespace Varnok {

// One command of the ring: its icon, its two sprites and the ring's button.
class RadialMenuButton {
 public:
  using ControlButton = std::shared_ptr<engine::ui::RadialMenu::Button>;

  int targetId = -1;
  std::shared_ptr<engine::ui::Image> m_iconImage;
  std::string m_OnIcon, m_OffIcon;
  ControlButton button;

  RadialMenuButton() = default;
  RadialMenuButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                   ControlButton controlButton);
  virtual ~RadialMenuButton() = default;
  RadialMenuButton(const RadialMenuButton&) = delete;
  RadialMenuButton& operator=(const RadialMenuButton&) = delete;

  virtual void PressButton() = 0;
  virtual void SetIcon(bool isOn) { (void)isOn; }
  virtual void RefreshIcon() {}
  // Enable or disable the ring's button; nothing without one.
  virtual void EnableButton();
  virtual void DisableButton();

  bool IsRegistered() const { return button != nullptr; }
  // The ring button's id, -1 without one.
  int GetButtonIndex() const { return button ? button->id : -1; }

 protected:
  // Shows a sprite on the icon, when there is one.
  void ShowSprite(const std::string& sprite);
};

class RadialMenuController;

// Whether the menu is in use (RadialMenuController::MenuActive). Setting it true first
// disables the laser pointer; every value is copied to the input manager's forceDisable, so
// the ordinary input is off while the menu is in use.
class RadialMenuActiveProperty {
 public:
  RadialMenuActiveProperty& operator=(bool active);
  operator bool() const { return value_; }

 private:
  friend class RadialMenuController;
  bool value_ = false;
};

class RadialMenuController : public engine::Component {
 public:
  static constexpr const char* AudioButton = "AudioButton";
  static constexpr const char* VoipButton = "VoipButton";
  static constexpr const char* VAButton = "VAButton";
  static constexpr const char* DrawButton = "DrawButton";
  static constexpr const char* PresButton = "PresButton";
  static constexpr const char* FloorplanButton = "FloorplanButton";
  static constexpr const char* ScreenshotButton = "ScreenshotButton";
  // The commands in build order.
  static const std::vector<std::string>& ButtonKeys();

  using MenuActiveProperty = RadialMenuActiveProperty;
  static inline MenuActiveProperty MenuActive;

  // What a command's button object is built from.
  struct ButtonParts {
    std::shared_ptr<engine::ui::Image> icon;
    std::string onIcon, offIcon;
    RadialMenuButton::ControlButton button;
    std::shared_ptr<engine::render::Camera> camera;  // the screenshot command's
  };
  using ButtonFactory = std::function<std::unique_ptr<RadialMenuButton>(const ButtonParts&)>;
  // Registers (or, with none, removes) how the command of `key` is built.
  static void SetButtonFactory(const std::string& key, ButtonFactory factory);

  // ---- set in the scene ----
  std::shared_ptr<engine::ui::RadialMenu> RadialMenu;
  struct Icons {
    std::shared_ptr<engine::ui::Image> image;
    std::string on, off;
  };
  std::map<std::string, Icons> ButtonIcons;  // by command key
  std::shared_ptr<engine::render::Camera> ScreenShotCamera;

  // Unknown keys do nothing in all of these.
  void PressButton(const std::string& key);
  // Adds the command to the end of the ring when it has no ring button yet.
  void RegisterButton(const std::string& key);
  // Takes the command's button off the ring.
  void RemoveButton(const std::string& key);
  void EnableButton(const std::string& key);
  void DisableButton(const std::string& key);
  // The command's button object, or none.
  RadialMenuButton* Button(const std::string& key) const;

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  static void Reset();

 private:
  std::map<std::string, std::unique_ptr<RadialMenuButton>> _radialMenuButtons;
  engine::CallbackKey _openKey{};
  static inline std::map<std::string, ButtonFactory> s_factories;
};

// The ring's input manager. The hand poses raise the two manual signals; the next frame's
// input opens (show) or closes (hide) the ring and clears them.
class CustomRadialMenuInputManager : public engine::ui::RadialMenuInputManager {
 public:
  // ---- set in the scene ----
  std::shared_ptr<engine::ui::RadialMenu> RadialMenu;
  std::shared_ptr<engine::Object> rightController, leftController, radialPointer;

  bool ManualShowRadialMenuSignal = false;
  bool ManualHideRadialMenuSignal = false;

  void ManualShowRadialMenu() { ManualShowRadialMenuSignal = true; }
  void ManualHideRadialMenu() { ManualHideRadialMenuSignal = true; }
  void CustomInput(Input& input) override;
};

}  // namespace Varnok
