/*
 * Keeps the session's buttons in step with the network state: each component subscribes to
 * NetStateManager::E_StateChanged, works out what to show from the state, the local role and the
 * follow mode, then stores it and writes it to the scene look if there is one. The subscriptions
 * capture a bare this beside a weak pointer, which must be found alive before this is used.
 * OnDestroy removes the stored keys.
 */
#include "Networking/SessionControllers/TakeoverButtons.h"

#include "NetworkService/NetworkService.h"
#include "Networking/SessionControllers/LocalSessionState.h"
#include "Networking/SessionManager.h"
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "engine/ui/Button.h"
#include "records/LoginPlugin/UserInfo.h"
#include "ui/widgets/MultiTransitionButton.h"

namespace Networking {

namespace {
::FollowMode RoomMode() {
  // Outside a room this answers Sticky, so a test against FreeRoam alone does not show that there
  // is a room.
  auto room = NetworkService::CurrentRoom();
  return room ? SharedExperienceNetExtensions::GetFollowMode(*room) : ::FollowMode::Sticky;
}

// ---- takeover panel ----

// A click of the button on `o` raises `raise`, while `self` lives.
void OnClickOf(const std::shared_ptr<engine::Object>& o, const std::shared_ptr<engine::Component>& self, std::function<void()> raise) {
  auto button = o ? o->GetComponent<engine::ui::Button>() : nullptr;
  if (!button) return;
  // The weak pointer keeps the button from holding the component alive. It is tested first because
  // `raise` may use a bare this.
  button->onClick += [weak = std::weak_ptr<engine::Component>(self), raise = std::move(raise)] {
    if (engine::IsAlive(weak.lock())) raise();
  };
}
}  // namespace

void TakeoverButton::Start() {
  // The first living panel keeps the static slot; a later one does not replace it.
  if (!_instance.lock()) _instance = std::static_pointer_cast<TakeoverButton>(shared_from_this());
  if (_sePanelCanvasGroup)
    if (auto b = _sePanelCanvasGroup->gameObject()->GetComponentInChildren<Varnok::MultiTransitionButton>(true)) _takeoverButton = b->gameObject();
  std::weak_ptr<Component> weak = weak_from_this();
  _stateKey = NetStateManager::E_StateChanged.Add([this, weak](NetStateType s) {
    if (engine::IsAlive(weak.lock())) OnNetStateChanged(s);
  });
  // A change of master can happen without a change of net state, so it has its own subscription
  // and runs the current state through the same handler.
  if (SessionManager::_sessionController)
    _masterKey = SessionManager::_sessionController->E_OnMasterSwitched.Add([this, weak] {
      if (engine::IsAlive(weak.lock())) OnNetStateChanged(NetStateManager::CurrentStateType());
    });
  // The events report changes only, so the present state is applied once here.
  OnNetStateChanged(NetStateManager::CurrentStateType());
}

void TakeoverButton::OnDestroy() {
  NetStateManager::E_StateChanged.Remove(_stateKey);
  if (SessionManager::_sessionController) SessionManager::_sessionController->E_OnMasterSwitched.Remove(_masterKey);
}

void TakeoverButton::OnNetStateChanged(NetStateType state) {
  if (NetworkService::IsQuitting()) return;
  if (state != NetStateType::InRoom || !Varnok::UserInfo::HasInstance()) {
    Apply(0, false);
    return;
  }
  // The presenter sees the panel but cannot press it, having the role already. A master who is not
  // the presenter can press it only in FreeRoam, and a follower always can.
  if (LocalSessionState::IsPresenter()) Apply(1, false);
  else if (NetworkService::IsMasterClient()) Apply(1, RoomMode() == ::FollowMode::FreeRoam);
  else Apply(1, true);
}

// When not capable, only the interaction is switched off: alpha keeps its value, so a hidden panel
// stays hidden and a shown one stays in view.
void TakeoverButton::Revalidate(bool capable) {
  if (capable && Varnok::UserInfo::HasInstance()) Apply(1, true);
  else Apply(alpha, false);
}

void TakeoverButton::Apply(float a, bool canInteract) {
  alpha = a;
  interactable = canInteract;
  if (!_sePanelCanvasGroup) return;
  _sePanelCanvasGroup->alpha = a;
  _sePanelCanvasGroup->interactable = canInteract;
}

void TakeoverButton::OnClick() { SessionManager::TakeoverSession(); }

void TakeoverButton::UpdateTakeoverCapableState(bool capable) {
  // Stored before the refresh below, so a menu that reads the flag finds the new value, even when
  // no panel is registered.
  takeoverCapable = capable;
  if (auto b = _instance.lock(); engine::IsAlive(b) && b->_takeoverButton) b->_takeoverButton->SetActive(capable);
  if (RefreshRadialPresenterButton) RefreshRadialPresenterButton();
}

// ---- temporary takeover ----

std::shared_ptr<TempTakeoverButton> TempTakeoverButton::Find() {
  auto b = _instance.lock();
  return engine::IsAlive(b) ? b : nullptr;
}

void TempTakeoverButton::Awake() {
  // Unlike the takeover panel, the newest button takes the slot.
  _instance = std::static_pointer_cast<TempTakeoverButton>(shared_from_this());
  // Hidden it never starts, so it listens from its creation on.
  OnClickOf(gameObject(), shared_from_this(), [this] { E_OnButtonClicked(); });
  std::weak_ptr<Component> weak = weak_from_this();
  _stateKey = NetStateManager::E_StateChanged.Add([this, weak](NetStateType) {
    if (engine::IsAlive(weak.lock())) RefreshTempTakeoverButton();
  });
}

void TempTakeoverButton::Start() { RefreshTempTakeoverButton(); }

void TempTakeoverButton::OnDestroy() { NetStateManager::E_StateChanged.Remove(_stateKey); }

void TempTakeoverButton::RefreshVisibility() {
  // Offered only to a follower in a led room: the master leads already, and in FreeRoam there is
  // no one to take over from.
  Show(NetworkService::InRoom() && !NetworkService::IsMasterClient() && RoomMode() != ::FollowMode::FreeRoam);
}

void TempTakeoverButton::Show(bool on) {
  visible = on;
  gameObject()->SetActive(on);
}

void TempTakeoverButton::SetVisualState(bool state) {
  enabledState = state;
  if (_icon) _icon->sprite = state ? _enabledSprite : _disabledSprite;
}

void TempTakeoverButton::RefreshTempTakeoverButton() {
  RefreshVisibility();
  // Hiding also turns the icon off. While the button stays visible the icon is left alone, so a
  // state event does not wipe the sign of a running takeover.
  if (!visible) SetVisualState(false);
}

// ---- microphone ----

void VoIPButton::Start() {
  SetVisualState(false);
  OnClickOf(gameObject(), shared_from_this(), [] { E_OnButtonClicked(); });
  std::weak_ptr<Component> weak = weak_from_this();
  _stateKey = NetStateManager::E_StateChanged.Add([this, weak](NetStateType s) {
    if (engine::IsAlive(weak.lock())) OnNetStateChanged(s);
  });
  _voipKey = LocalSessionState::E_VoipStateChanged.Add([this, weak](bool on) {
    if (engine::IsAlive(weak.lock())) SetVisualState(on);
  });
  // Comes after the subscriptions, so a button hidden right here still receives the event that
  // shows it on entering a room.
  OnNetStateChanged(NetStateManager::CurrentStateType());
}

void VoIPButton::OnNetStateChanged(NetStateType state) {
  if (NetworkService::IsQuitting()) return;
  shown = state == NetStateType::InRoom;
  gameObject()->SetActive(shown);
}

void VoIPButton::SetVisualState(bool on) {
  enabledSprite = on;
  if (_icon) _icon->sprite = on ? _enabledSprite : _disabledSprite;
}

void VoIPButton::OnDestroy() {
  NetStateManager::E_StateChanged.Remove(_stateKey);
  LocalSessionState::E_VoipStateChanged.Remove(_voipKey);
}

}  // namespace Networking
