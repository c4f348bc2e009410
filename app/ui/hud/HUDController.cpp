/*
 * Opens and closes the HUD and lets the rest of the viewer follow through static events. ShowHUD
 * and CloseNow change the panel, the input state and the pointer, then set IsHUDOpen and raise
 * their event last, so handlers see the finished state. Awake adds handlers for render scale, XR
 * and orientation to those events, and OnDestroy removes them. Taps and closing run as coroutines
 * of this component, while the pano wait and the one-second event run on Coroutiner.
 */
#include "ui/hud/HUDController.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "foundation/Settings/DevSettings.h"
#include "foundation/singletons/Coroutiner.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/UiLinks.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/widgets/LoadingCircle.h"

namespace Varnok {

namespace {
// An unset link counts as no keyboard, so closing then goes ahead without a wait.
bool KeyboardVisible() { return UiLinks::IsKeyboardVisible && UiLinks::IsKeyboardVisible(); }
void HideKeyboard() {
  if (UiLinks::HideKeyboard) UiLinks::HideKeyboard();
}
}  // namespace

void HUDController::Awake() {
  MonoSingleton<HUDController>::Awake();
  // An instance that is not the registered one leaves before it adds handlers, which would
  // otherwise run twice on the static events.
  if (_instance.get() != this) return;
  if (!HeadTransform)
    if (auto camera = engine::FindObject("MainCamera")) HeadTransform = camera;
  // The render scale and the orientation follow the HUD (first handlers of its events).
  m_eventKeys.emplace_back(0, E_OnHudOpened.Add([] {
    engine::XRSettings::eyeTextureResolutionScale = SettingsManager::CurrentDevSettings()->RenderScaleHUD();
  }));
  m_eventKeys.emplace_back(1, E_OnHudClosed.Add([] {
    engine::XRSettings::eyeTextureResolutionScale = SettingsManager::CurrentDevSettings()->RenderScale();
  }));
  if (_downloadIndicator && ((IsLoadingContent && IsLoadingContent()) || (SyncInitDone && !SyncInitDone())))
    _downloadIndicator->RunForProcess(LoadingCircle::ContentDownload);
  auto weak = std::weak_ptr<HUDController>(std::static_pointer_cast<HUDController>(shared_from_this()));
  if (UiLinks::AddToggleHUDAction)
    m_toggleKey = UiLinks::AddToggleHUDAction([weak] {
      if (auto self = weak.lock(); engine::IsAlive(self)) self->ToggleHUD();
    });
  // XR runs only while the HUD is closed: leave it on open, start it in the chosen mode on close.
  m_eventKeys.emplace_back(0, E_OnHudOpened.Add([weak] {
    if (auto self = weak.lock(); engine::IsAlive(self) && engine::IsAlive(self->CBDVRController))
      self->CBDVRController->FlatMenuOpen();
  }));
  m_eventKeys.emplace_back(1, E_OnHudClosed.Add([weak] {
    if (auto self = weak.lock(); engine::IsAlive(self) && engine::IsAlive(self->CBDVRController))
      self->CBDVRController->FlatMenuClose();
  }));
  m_eventKeys.emplace_back(0, E_OnHudOpened.Add([] { engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait); }));
  m_eventKeys.emplace_back(1, E_OnHudClosed.Add([weak] {
    auto self = weak.lock();
    // Without VRon this handler leaves the orientation as it is.
    if (engine::IsAlive(self) && self->CBDVRController && self->CBDVRController->VRon)
      engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  }));
}

void HUDController::Start() {
  if (OpenOnStart) {
    ShowHUD(true);
    // Must follow ShowHUD, which sets the offset from the head's direction; the opening at start
    // uses +z instead.
    UpdateHUDPosition(glm::vec3(0, 0, 1));
  } else {
    if (HUDPanel) HUDPanel->SetActive(false);
    if (auto o = activePanelAnimator ? activePanelAnimator->gameObject() : nullptr) o->SetActive(false);
    // E_OnHudClosed is not raised on this path, so the handler from Awake does not run and the
    // controller is told directly.
    if (engine::IsAlive(CBDVRController)) CBDVRController->FlatMenuClose();
  }
  if (_downloadIndicator && SyncInitDone && !SyncInitDone())
    _downloadIndicator->RunForProcess(LoadingCircle::ContentSyncWasInit);
}

void HUDController::OnContentLoadingStarted() {
  if (_downloadIndicator) _downloadIndicator->RunForProcess(LoadingCircle::ContentDownload);
}

void HUDController::OnContentLoadingFinished() {
  if (_downloadIndicator) _downloadIndicator->RemoveLock(LoadingCircle::ContentDownload);
}

void HUDController::UnlockContentSyncWasInit() {
  if (_downloadIndicator) _downloadIndicator->RemoveLock(LoadingCircle::ContentSyncWasInit);
}

void HUDController::ShowHUD() {
  if (auto menu = _BurgerMenuCbd ? _BurgerMenuCbd : BurgerMenuCBD::Instance()) menu->Disable();
  ShowHUD(false);
}

void HUDController::ShowHUD(bool force) {
  // Forcing skips both tests, so the opening at start succeeds even under a lock.
  if (!force && (IsHUDOpen || IsLocked())) return;
  engine::Log::Debug("[HUD] open");
  if (UiLinks::SetCenterPointer) UiLinks::SetCenterPointer(false);
  if (HUDTransform) HUDTransform->SetActive(true);
  if (UiLinks::CloseFloorPlan) UiLinks::CloseFloorPlan();
  UpdateHUDPosition();
  if (UiLinks::SetInputState) UiLinks::SetInputState("HUD");
  if (activePanelAnimator) {
    // An earlier closing may have left the object inactive, so it is activated before its triggers
    // are set.
    if (auto o = activePanelAnimator->gameObject()) o->SetActive(true);
    activePanelAnimator->ResetTrigger(kCloseTrigger);
    activePanelAnimator->SetTrigger(kOpenTrigger);
  } else if (HUDPanel) {
    HUDPanel->SetActive(true);
  }
  IsHUDOpen = true;
  openTime = engine::Time::time();
  E_OnHudOpened();
  Coroutiner::RunCoroutine(OneSecAfterOpen());
}

// Runs on Coroutiner, so StopAllCoroutines on the HUD does not end it. It does not look at
// IsHUDOpen: the event comes even if the HUD was closed within the second.
engine::Routine HUDController::OneSecAfterOpen() {
  co_await engine::WaitSeconds{1};
  E_OnOneSecAfterOpen();
}

// Only a request: CloseNow follows once the keyboard is gone, and a StopAllCoroutines on this
// component during that wait leaves the HUD open.
void HUDController::HideHUD() { StartCoroutine(KeyboardThenClose()); }

engine::Routine HUDController::KeyboardThenClose() {
  int tries = 0;
  while (KeyboardVisible()) {
    // Seven requests go out at about 0, 0.2 and so on to 1.2 s; if the keyboard is still there at
    // about 1.4 s, the attempt ends and the HUD stays open.
    if (tries >= kKeyboardTries) co_return;
    ++tries;
    HideKeyboard();
    co_await engine::WaitSeconds{kKeyboardWait};
  }
  CloseNow();
}

void HUDController::CloseNow() {
  // Tested here and not in HideHUD, so a lock taken during the keyboard wait still refuses, and
  // the second of two pending closes finds nothing to do.
  if (!IsHUDOpen || IsLocked()) return;
  engine::Log::Debug("[HUD] close");
  if (UiLinks::SetCenterPointer) UiLinks::SetCenterPointer(true);
  if (auto menu = _BurgerMenuCbd ? _BurgerMenuCbd : BurgerMenuCBD::Instance()) menu->Enable();
  HideKeyboard();
  if (UiLinks::HidePointer) UiLinks::HidePointer();
  if (UiLinks::SetInputState) UiLinks::SetInputState("Default");
  Pano::Pointer::ForceVisible = false;
  if (activePanelAnimator) {
    activePanelAnimator->ResetTrigger(kOpenTrigger);
    activePanelAnimator->SetTrigger(kCloseTrigger);
  } else if (HUDPanel) {
    HUDPanel->SetActive(false);
  }
  IsHUDOpen = false;
  m_useTime += static_cast<float>(engine::Time::time() - openTime);
  E_OnHudClosed();
}

void HUDController::ToggleHUD() {
  if (IsHUDOpen) {
    HideHUD();
    return;
  }
  // Raised before ShowHUD tests the locks: it reports the request, E_OnHudOpened the opening.
  E_OnHudOpenedManually();
  ShowHUD();
}

void HUDController::OnTap() {
  if (Temp::_VRMode) return;
  if (tapped) {
    // Ends the tap timer, which could otherwise clear the flag of a later tap. It must come before
    // ToggleHUD, whose closing coroutine runs on this component and would be stopped too. Taps at
    // 0 and 0.3 s toggle; taps at 0 and 0.7 s each start a new wait.
    StopAllCoroutines();
    tapped = false;
    ToggleHUD();
    return;
  }
  tapped = true;
  StartCoroutine(TapTimer());
}

engine::Routine HUDController::TapTimer() {
  co_await engine::WaitSeconds{tapTreshold};
  tapped = false;
}

void HUDController::NulifyTap() {
  tapped = false;
  StopAllCoroutines();
}

void HUDController::UpdateHUDPosition(std::optional<glm::vec3> offset) {
  glm::vec3 direction = offset ? *offset : (HeadTransform ? HeadTransform->forward() : glm::vec3(0, 0, 1));
  // Only the heading counts: (3, 5, 4) becomes (0.6, 0, 0.8). A direction straight up or down has
  // no heading and gives a zero vector instead of a division by zero.
  direction.y = 0;
  const float length = glm::length(direction);
  offsetVector = length > 0.00001f ? direction / length : glm::vec3(0);
}

void HUDController::StartHideWithWaitForPano(const std::string& targetPanoId) {
  // A later selection replaces the wait for an earlier one: its pano is the one to see.
  Coroutiner::HaltCoroutine(m_hideWait);
  m_hideWait = Coroutiner::RunCoroutine(
      WaitForPanoThenHide(std::static_pointer_cast<HUDController>(shared_from_this()), targetPanoId));
}

// Static, with a weak pointer and its own copy of the id, so the wait neither keeps the HUD alive
// nor depends on the caller's string. It gives up when the HUD closes some other way.
engine::Routine HUDController::WaitForPanoThenHide(std::weak_ptr<HUDController> weak, std::string target) {
  if (!ViewedPanoId) co_return;
  auto viewed = [&] { return ViewedPanoId && ViewedPanoId() == target; };
  while (!viewed()) {
    if (!IsHUDOpen) co_return;
    co_await engine::NextFrame{};
  }
  while (true) {
    auto self = weak.lock();
    if (!engine::IsAlive(self) || !IsHUDOpen) co_return;
    if (!self->IsLocked()) break;
    // Dropped before suspending, so no strong reference is held from one frame to the next.
    self.reset();
    co_await engine::NextFrame{};
  }
  if (auto self = weak.lock(); engine::IsAlive(self)) self->HideHUD();
}

engine::Routine HUDController::ShowHUDAfterPortrait() {
  auto portrait = [] {
    auto o = engine::Screen::orientation();
    return o == engine::ScreenOrientation::Portrait;
  };
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  // The request is repeated every 0.5 s until the screen reports portrait; there is no limit on
  // the tries.
  while (!portrait()) {
    engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
    co_await engine::WaitSeconds{0.5f};
  }
  ShowHUD(false);
}

void HUDController::OnDestroy() {
  // The number stored with each key names its event, 0 for opened and 1 for closed. The events are
  // static and outlive this object, so its handlers have to be taken off here.
  for (auto& [which, key] : m_eventKeys) (which == 0 ? E_OnHudOpened : E_OnHudClosed).Remove(key);
  m_eventKeys.clear();
  if (UiLinks::RemoveToggleHUDAction && m_toggleKey.serial != 0) UiLinks::RemoveToggleHUDAction(m_toggleKey);
  // Another instance being destroyed must not mark the registered one's HUD as closed.
  if (_instance.get() == this) IsHUDOpen = false;
}

void HUDController::ResetStatics() {
  IsHUDOpen = false;
  ViewedPanoId = nullptr;
  E_OnHudOpened = {};
  E_OnHudClosed = {};
  E_OnHudOpenedManually = {};
  E_OnOneSecAfterOpen = {};
  _instance.reset();
}

}  // namespace Varnok
