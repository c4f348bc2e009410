/*
 * Runs the phone's side menu, whose buttons are tied to actions by command strings. A click goes
 * through CallAction to the bound action, and then the button's visibility is brought in line with
 * its condition. Actions, conditions and icon states that arrive while no menu is live wait in
 * static tables until Awake takes them over. Apart from opening and closing the button stack, a
 * double tap on free screen fades the whole menu out or back in, tracked by the fading and faded
 * flags.
 */
#include "ui/menus/BurgerMenuCBD.h"

#include <algorithm>
#include <utility>

#include "engine/Engine.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/startup/Temp.h"
#include "ui/UiLinks.h"
#include "ui/hud/HudOpenState.h"
#include "ui/hud/CustomToggle.h"

namespace Varnok {

void CBDBurgerMenuButton::Awake() {
  if (auto button = GetComponent<engine::ui::Button>()) {
    // Held weakly, so the click handler does not keep its own component alive. The command is read
    // at click time, so a later change to it takes effect.
    auto weak = std::weak_ptr<CBDBurgerMenuButton>(std::static_pointer_cast<CBDBurgerMenuButton>(shared_from_this()));
    button->onClick += [weak] {
      if (auto self = weak.lock(); engine::IsAlive(self)) BurgerMenuCBD::CallAction(self->command, self.get());
    };
  }
}

void CBDBurgerMenuButton::SetVisible(bool visible) {
  _visible = visible;
  if (auto o = gameObject()) o->SetActive(visible);
}

// Besides swapping the sprite, a button marked MakeUninteractiveOnDisable turns grey and stops
// taking clicks while its state is off.
void CBDBurgerMenuButton::SetIconState(bool state) {
  IconShowsEnableState = state;
  if (MakeUninteractiveOnDisable) {
    if (auto button = GetComponent<engine::ui::Button>()) button->interactable = state;
    if (ButtonImage) ButtonImage->color = state ? engine::Color{1, 1, 1, 1} : engine::Color{0.5f, 0.5f, 0.5f, 1};
  }
  if (ButtonImage) ButtonImage->sprite = state ? EnableIcon : DisableIcon;
}

void CBDBurgerMenuButton::SetPositionOffset(float offset) {
  auto rect = engine::ui::RectTransform::Of(gameObject());
  // The rest position is taken on the first call and each offset counts from it, so calls do not
  // add up: 60 and then 120 leaves the button 120 above rest, not 180. The size is kept.
  if (!m_restKnown) {
    m_rest = rect->offsetMin;
    m_restKnown = true;
  }
  const glm::vec2 size = rect->offsetMax - rect->offsetMin;
  m_anchoredY = offset;
  // Screen y grows downwards: up by `offset`.
  rect->offsetMin = m_rest - glm::vec2(0, offset);
  rect->offsetMax = rect->offsetMin + size;
}

std::shared_ptr<BurgerMenuCBD> BurgerMenuCBD::Instance() {
  auto menu = s_instance.lock();
  return engine::IsAlive(menu) ? menu : nullptr;
}

// Registering a command again replaces its action, both in the live menu and among the waiting
// ones.
void BurgerMenuCBD::RegisterAction(const std::string& command, std::function<void()> action) {
  if (auto menu = Instance())
    menu->_actions[command] = std::move(action);
  else
    s_pendingActions[command] = std::move(action);
}

void BurgerMenuCBD::ConditionMet(const std::string& command, bool conditionIsMet) {
  auto menu = Instance();
  if (!menu) {
    // Drops an earlier entry first, so each command waits at most once and the latest condition
    // counts.
    std::erase_if(s_pendingConditions, [&](auto& c) { return c.first == command; });
    s_pendingConditions.emplace_back(command, conditionIsMet);
    return;
  }
  for (auto& button : menu->_buttons) {
    if (button && button->command == command) {
      // Only the first button with this command is changed, and it is refreshed at once.
      button->VisibilityCondition = conditionIsMet;
      menu->RefreshButton(*button);
      return;
    }
  }
}

void BurgerMenuCBD::CallAction(const std::string& command, CBDBurgerMenuButton* button) {
  auto menu = Instance();
  if (!menu) return;
  auto it = menu->_actions.find(command);
  if (it != menu->_actions.end() && it->second) {
    auto action = it->second;  // the action may rebind its command
    action();
  }
  // Runs even when no action is bound, and picks up a condition the action may have changed.
  if (button) menu->RefreshButton(*button);
}

void BurgerMenuCBD::SetButtonIconState(const std::string& command, bool state) {
  for (auto& button : _buttons)
    if (button && button->command == command) {
      button->SetIconState(state);
      return;
    }
}

void BurgerMenuCBD::ShowIconState(const std::string& command, bool state) {
  if (auto menu = Instance())
    menu->SetButtonIconState(command, state);
  else
    s_pendingIconStates[command] = state;
}

void BurgerMenuCBD::Awake() {
  s_instance = std::static_pointer_cast<BurgerMenuCBD>(shared_from_this());
  _actions.clear();
  if (_menuToggle) _menuToggle->VisibilityCondition = true;
  // Bound before the waiting actions are added, so one of them registered for "menutoggle"
  // replaces it. The captured this sits in the menu's own map, and CallAction holds the menu while
  // an action runs.
  _actions["menutoggle"] = [this] { ToggleMenu(); };
  // std::exchange empties each static table as it is taken, so a later menu does not receive the
  // same entries again.
  for (auto& [command, action] : std::exchange(s_pendingActions, {})) _actions[command] = std::move(action);
  for (auto& [command, met] : std::exchange(s_pendingConditions, {}))
    for (auto& button : _buttons)
      if (button && button->command == command) {
        // Only stored here; Start's RefreshAllButtons then shows or hides the button.
        button->VisibilityCondition = met;
        break;
      }
  for (auto& [command, state] : std::exchange(s_pendingIconStates, {})) SetButtonIconState(command, state);
  HideMenu();
  if (auto o = gameObject()) o->SetActive(false);
  if (_canvasGroup) {
    _canvasGroup->alpha = 1;
    _canvasGroup->interactable = false;
  }
  isFadingIn = isFadingOut = FadedOut = false;
  // Counts as faded in although the object is inactive; Enable makes it active and interactable.
  FadedIn = true;
  _screenOrientation = engine::Screen::orientation();
  RescaleUI(_screenOrientation);
}

void BurgerMenuCBD::RescaleUI(engine::ScreenOrientation orientation) {
  if (!_canvasScaler) return;
  const bool portrait =
      orientation == engine::ScreenOrientation::Portrait || orientation == engine::ScreenOrientation::PortraitUpsideDown;
  // The reference size swaps its sides with the orientation; any value other than the two portrait
  // ones counts as landscape.
  _canvasScaler->referenceResolution = portrait ? glm::vec2(520, 960) : glm::vec2(960, 520);
}

void BurgerMenuCBD::Start() { RefreshAllButtons(); }

void BurgerMenuCBD::RefreshAllButtons() {
  for (auto& button : _buttons)
    if (button) RefreshButton(*button);
}

void BurgerMenuCBD::RefreshButton(CBDBurgerMenuButton& button) {
  // Positions are worked out again only when a button really appears or disappears.
  if (button.VisibilityCondition == button.Visible()) return;
  button.SetVisible(button.VisibilityCondition);
  RecalculatePositions();
}

// Stacks the visible buttons without holes, since k skips hidden ones: with an offset of 60 and
// the second of three hidden, the first sits at 60 and the third at 120.
void BurgerMenuCBD::RecalculatePositions() {
  int k = 0;
  for (auto& button : _buttons)
    if (button && button->Visible()) button->SetPositionOffset(static_cast<float>(++k) * offset);
}

void BurgerMenuCBD::RefreshMusicToggle() {
  if (_bgmToggle) _bgmToggle->OnEnable();
}

// In VR mode this hides the menu instead. Otherwise the menu comes up closed and fully visible,
// however the last fade ended.
void BurgerMenuCBD::Enable() {
  if (Temp::_VRMode) {
    Disable();
    return;
  }
  HideMenu();
  if (auto o = gameObject()) o->SetActive(true);
  if (_canvasGroup) {
    _canvasGroup->alpha = 1;
    _canvasGroup->interactable = true;
  }
  isFadingIn = isFadingOut = FadedOut = false;
  FadedIn = true;
}

void BurgerMenuCBD::Disable() {
  HideMenu();
  if (auto o = gameObject()) o->SetActive(false);
}

void BurgerMenuCBD::ToggleMenu() {
  const bool open = !SideMenuOpen;
  if (ButtonStack) ButtonStack->SetActive(open);
  SideMenuOpen = open;
  // The toggle's icon is the inverse of the menu: the enable icon while closed, the disable icon
  // while open.
  if (_menuToggle) _menuToggle->SetIconState(!open);
}

void BurgerMenuCBD::HideMenu() {
  if (ButtonStack) ButtonStack->SetActive(false);
  SideMenuOpen = false;
  if (_menuToggle) _menuToggle->SetIconState(true);
}

void BurgerMenuCBD::FadeIn() {
  // A request made during either fade is dropped, not queued.
  if (isFadingIn || isFadingOut) return;
  m_fade = StartCoroutine(Fade(true));
}

void BurgerMenuCBD::FadeOut() {
  if (isFadingIn || isFadingOut) return;
  m_fade = StartCoroutine(Fade(false));
}

// Input goes off before a fade-out starts and comes back only after a fade-in ends, so the group
// is not interactable while partly transparent.
engine::Routine BurgerMenuCBD::Fade(bool in) {
  if (in)
    isFadingIn = true;
  else {
    isFadingOut = true;
    if (_canvasGroup) _canvasGroup->interactable = false;
  }
  const double start = engine::Time::time();
  while (true) {
    co_await engine::EndOfFrame{};
    // Taken from elapsed time, not from a frame count, and clamped so that the last step sets
    // alpha to exactly 0 or 1.
    const float t = std::clamp(static_cast<float>((engine::Time::time() - start) / kFadeSeconds), 0.0f, 1.0f);
    if (_canvasGroup) _canvasGroup->alpha = in ? t : 1 - t;
    if (t >= 1) break;
  }
  if (in) {
    FadedIn = true;
    FadedOut = false;
    if (_canvasGroup) _canvasGroup->interactable = true;
  } else {
    FadedOut = true;
    FadedIn = false;
  }
  isFadingIn = isFadingOut = false;
}

// A tap pairs with the one before it only if it is both soon and near enough; otherwise it becomes
// the first tap of a new pair.
void BurgerMenuCBD::OnTouchEnded(glm::vec2 position) {
  const double now = engine::Time::time();
  if (m_hasTapped && now - m_lastTapTime < m_tapTreshold && glm::distance(position, tapPosition) < kTapDistance) {
    const bool over = UiLinks::IsPointerOverSomething && UiLinks::IsPointerOverSomething();
    if (!over && !HudOpenState::IsOpen) {
      if (FadedIn)
        FadeOut();
      else
        FadeIn();
    }
    // Cleared even when no fade was started, so a third quick tap begins a new pair.
    m_hasTapped = false;
    m_lastTapTime = now;
    return;
  }
  m_hasTapped = true;
  m_lastTapTime = now;
  tapPosition = position;
}

void BurgerMenuCBD::Update() {
  if (const auto orientation = engine::Screen::orientation(); orientation != _screenOrientation) {
    _screenOrientation = orientation;
    RescaleUI(orientation);
  }
  if (engine::Input::touchCount() > 0) {
    auto touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Ended) OnTouchEnded(touch.position);
  }
}

void BurgerMenuCBD::OnDisable() {
  StopCoroutine(m_fade);
  m_fade.reset();
  // Settles a fade that was cut short. FadedIn stays true until a fade-out completes, so an
  // interrupted fade of either kind ends at full alpha; only a menu already faded out stays at 0.
  if (isFadingIn || FadedIn) {
    if (_canvasGroup) _canvasGroup->alpha = 1;
    FadedIn = true;
  } else {
    if (_canvasGroup) _canvasGroup->alpha = 0;
    FadedOut = true;
  }
  isFadingIn = isFadingOut = false;
}

void BurgerMenuCBD::OnDestroy() {
  // A menu destroyed after a newer one has registered must not clear the newer one's entry.
  if (s_instance.lock().get() == this) s_instance.reset();
}

// Clears the waiting entries too, so they do not reach the next menu.
void BurgerMenuCBD::Reset() {
  s_instance.reset();
  s_pendingActions.clear();
  s_pendingIconStates.clear();
  s_pendingConditions.clear();
}

}  // namespace Varnok
