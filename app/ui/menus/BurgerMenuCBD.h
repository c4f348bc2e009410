#pragma once
// The phone's flat-mode overlay menu: a burger button opening a vertical stack of command
// buttons. Other subsystems bind a command string to an action (RegisterAction), say
// whether its button shows (ConditionMet) and set its icon state. Bindings and conditions
// given before the menu exists are kept and applied when it is created. A double tap on
// the pano fades the whole overlay out or back in (0.8 s). Hidden while the HUD is open and
// in the phone's VR mode. Its canvas is laid out for 520 x 960 in portrait and 960 x 520
// in landscape; each frame it checks the screen's orientation and rescales on a change.
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Screen.h"

namespace engine::ui {
class CanvasGroup;
class CanvasScaler;
class Image;
class Button;
}  // namespace engine::ui

namespace Varnok {

class CustomToggle;

class CBDBurgerMenuButton : public engine::Component {
 public:
  std::string command;
  std::shared_ptr<engine::ui::Image> ButtonImage;
  std::string EnableIcon, DisableIcon;
  bool IconShowsEnableState = true;
  bool MakeUninteractiveOnDisable = false;
  bool VisibilityCondition = false;

  bool Visible() const { return _visible; }
  void SetVisible(bool visible);
  void SetIconState(bool state);
  void RefreshIcon() { SetIconState(IconShowsEnableState); }
  // Places the button `offset` pixels above its resting place (the burger button).
  void SetPositionOffset(float offset);
  float AnchoredY() const { return m_anchoredY; }

  void Awake() override;

 private:
  bool _visible = true;
  float m_anchoredY = 0;
  glm::vec2 m_rest{0, 0};
  bool m_restKnown = false;
};

class CBDBurgerMenuToggle : public CBDBurgerMenuButton {};

class BurgerMenuCBD : public engine::Component {
 public:
  static std::shared_ptr<BurgerMenuCBD> Instance();

  static void RegisterAction(const std::string& command, std::function<void()> action);
  static void ConditionMet(const std::string& command, bool conditionIsMet);
  static void CallAction(const std::string& command, CBDBurgerMenuButton* button);

  // Scene references.
  std::vector<std::shared_ptr<CBDBurgerMenuButton>> _buttons;
  std::shared_ptr<CBDBurgerMenuButton> _menuToggle;
  std::shared_ptr<engine::ui::CanvasGroup> _canvasGroup;
  std::shared_ptr<engine::ui::CanvasScaler> _canvasScaler;
  std::shared_ptr<engine::Object> ButtonStack;
  std::shared_ptr<CustomToggle> _bgmToggle;
  float offset = 60;

  bool SideMenuOpen = false;
  bool isFadingIn = false, isFadingOut = false;
  bool FadedOut = false, FadedIn = true;
  float m_tapTreshold = 1;
  static constexpr float kFadeSeconds = 0.8f;
  static constexpr float kTapDistance = 30;

  void SetButtonIconState(const std::string& command, bool state);
  // The same for the menu to come when none exists yet: kept, and shown when it wakes.
  static void ShowIconState(const std::string& command, bool state);
  void Enable();
  void Disable();
  void ToggleMenu();
  void HideMenu();
  void FadeIn();
  void FadeOut();
  void RefreshAllButtons();
  void RecalculatePositions();
  // The canvas's reference resolution for that orientation.
  void RescaleUI(engine::ScreenOrientation orientation);
  void RefreshButton(CBDBurgerMenuButton& button);
  // Re-reads the music switch from the settings.
  void RefreshMusicToggle();
  // A touch that just ended at `position` (pixels): the double-tap check.
  void OnTouchEnded(glm::vec2 position);
  bool HasAction(const std::string& command) const { return _actions.count(command) > 0; }

  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDisable() override;
  void OnDestroy() override;

  static void Reset();

 private:
  engine::Routine Fade(bool in);
  std::map<std::string, std::function<void()>> _actions;
  bool m_hasTapped = false;
  double m_lastTapTime = 0;
  glm::vec2 tapPosition{0, 0};
  engine::ScreenOrientation _screenOrientation = engine::ScreenOrientation::Unknown;
  engine::Coroutine m_fade;
  static inline std::weak_ptr<BurgerMenuCBD> s_instance;
  // Given before the menu existed; applied at its creation.
  static inline std::map<std::string, std::function<void()>> s_pendingActions;
  static inline std::vector<std::pair<std::string, bool>> s_pendingConditions;
  static inline std::map<std::string, bool> s_pendingIconStates;
};

}  // namespace Varnok
