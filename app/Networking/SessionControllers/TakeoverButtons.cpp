#include "Networking/SessionControllers/TakeoverButtons.h"

#include "NetworkService/NetworkService.h"
#include "Networking/SessionControllers/LocalSessionState.h"
#include "Networking/SessionManager.h"
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "records/LoginPlugin/UserInfo.h"

namespace Networking {

namespace {
::FollowMode RoomMode() {
  auto room = NetworkService::CurrentRoom();
  return room ? SharedExperienceNetExtensions::GetFollowMode(*room) : ::FollowMode::Sticky;
}
}  // namespace

// ---- takeover panel ----

void TakeoverButton::Start() {
  if (!_instance.lock()) _instance = std::static_pointer_cast<TakeoverButton>(shared_from_this());
  std::weak_ptr<Component> weak = weak_from_this();
  _stateKey = NetStateManager::E_StateChanged.Add([this, weak](NetStateType s) {
    if (engine::IsAlive(weak.lock())) OnNetStateChanged(s);
  });
  if (SessionManager::_sessionController)
    _masterKey = SessionManager::_sessionController->E_OnMasterSwitched.Add([this, weak] {
      if (engine::IsAlive(weak.lock())) OnNetStateChanged(NetStateManager::CurrentStateType());
    });
  OnNetStateChanged(NetStateManager::CurrentStateType());
}

void TakeoverButton::OnDestroy() {
  NetStateManager::E_StateChanged.Remove(_stateKey);
  if (SessionManager::_sessionController) SessionManager::_sessionController->E_OnMasterSwitched.Remove(_masterKey);
}

void TakeoverButton::OnNetStateChanged(NetStateType state) {
  if (NetworkService::IsQuitting()) return;
  if (state != NetStateType::InRoom || !Varnok::UserInfo::HasInstance()) {
    alpha = 0;
    interactable = false;
    return;
  }
  alpha = 1;
  if (LocalSessionState::IsPresenter()) interactable = false;
  else if (NetworkService::IsMasterClient()) interactable = RoomMode() == ::FollowMode::FreeRoam;
  else interactable = true;
}

void TakeoverButton::Revalidate(bool capable) {
  if (capable && Varnok::UserInfo::HasInstance()) {
    alpha = 1;
    interactable = true;
  } else {
    interactable = false;
  }
}

void TakeoverButton::OnClick() { SessionManager::TakeoverSession(); }

void TakeoverButton::UpdateTakeoverCapableState(bool capable) {
  takeoverCapable = capable;
  if (auto b = _instance.lock(); engine::IsAlive(b)) b->gameObject()->SetActive(capable);
  if (RefreshRadialPresenterButton) RefreshRadialPresenterButton();
}

// ---- temporary takeover ----

std::shared_ptr<TempTakeoverButton> TempTakeoverButton::Find() {
  auto b = _instance.lock();
  return engine::IsAlive(b) ? b : nullptr;
}

void TempTakeoverButton::Awake() { _instance = std::static_pointer_cast<TempTakeoverButton>(shared_from_this()); }

void TempTakeoverButton::Start() {
  std::weak_ptr<Component> weak = weak_from_this();
  _stateKey = NetStateManager::E_StateChanged.Add([this, weak](NetStateType) {
    if (engine::IsAlive(weak.lock())) RefreshTempTakeoverButton();
  });
  RefreshTempTakeoverButton();
}

void TempTakeoverButton::OnDestroy() { NetStateManager::E_StateChanged.Remove(_stateKey); }

void TempTakeoverButton::RefreshVisibility() {
  visible = NetworkService::InRoom() && !NetworkService::IsMasterClient() && RoomMode() != ::FollowMode::FreeRoam;
}

void TempTakeoverButton::RefreshTempTakeoverButton() {
  RefreshVisibility();
  if (!visible) SetVisualState(false);
}

// ---- microphone ----

void VoIPButton::Start() {
  std::weak_ptr<Component> weak = weak_from_this();
  _stateKey = NetStateManager::E_StateChanged.Add([this, weak](NetStateType s) {
    if (engine::IsAlive(weak.lock()) && !NetworkService::IsQuitting()) shown = s == NetStateType::InRoom;
  });
  _voipKey = LocalSessionState::E_VoipStateChanged.Add([this, weak](bool on) {
    if (engine::IsAlive(weak.lock())) enabledSprite = on;
  });
  shown = NetStateManager::CurrentStateType() == NetStateType::InRoom;
}

void VoIPButton::OnDestroy() {
  NetStateManager::E_StateChanged.Remove(_stateKey);
  LocalSessionState::E_VoipStateChanged.Remove(_voipKey);
}

}  // namespace Networking
