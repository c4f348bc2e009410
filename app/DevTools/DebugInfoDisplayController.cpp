#include "DevTools/DebugInfoDisplayController.h"

#include "DevMode/DebugCredentials.h"
#include "records/LoginPlugin/UserInfo.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/Settings/SettingsManager.h"

namespace Varnok {

engine::Color DebugInfoDisplayController::StatusColor(ConnectionStatus status) {
  switch (status) {
    case ConnectionStatus::Ok:
      return {0, 1, 0, 1};
    case ConnectionStatus::Warning:
      return {1, 0.92156863f, 0.015686275f, 1};
    case ConnectionStatus::NoConnection:
      return {1, 0, 0, 1};
    default:
      return {0, 0, 1, 1};
  }
}

void DebugInfoDisplayController::SetConnectionStatusDisplay(ConnectionStatus status) {
  if (engine::IsAlive(_connectionStatusLED)) _connectionStatusLED->color = StatusColor(status);
}

void DebugInfoDisplayController::SetConnectionStatusLEDActive(bool active) {
  if (engine::IsAlive(_connectionStatusLED)) _connectionStatusLED->gameObject()->SetActive(active);
}

void DebugInfoDisplayController::RefreshDevUserInfoStatus() {
  if (engine::IsAlive(_devUserWarningIcon)) _devUserWarningIcon->gameObject()->SetActive(UserInfo::IsDevUser);
}

void DebugInfoDisplayController::Start() {
  if (DebugCredentials::Exists && engine::IsAlive(_gatewayLabel)) {
    _gatewayLabel->text = AppSettings::Gateway::Url();
    _gatewayLabel->gameObject()->SetActive(true);
  }
  if (SettingsManager::CurrentDevSettings()->ConnectionStatusDisplay() && engine::IsAlive(_connectionStatusLED))
    _connectionStatusLED->gameObject()->SetActive(true);
  SetConnectionStatusDisplay(NetworkConnectionTester::CurrentStatus());
  std::weak_ptr<engine::Component> self = weak_from_this();
  auto alive = [self] {
    auto c = self.lock();
    return c && c->alive() ? std::static_pointer_cast<DebugInfoDisplayController>(c) : nullptr;
  };
  _statusKey = NetworkConnectionTester::E_StatusChanged.Add([alive](ConnectionStatus s) {
    if (auto me = alive()) me->SetConnectionStatusDisplay(s);
  });
  _userKey = UserInfo::E_Set.Add([alive] {
    if (auto me = alive()) me->RefreshDevUserInfoStatus();
  });
  _subscribed = true;
  RefreshDevUserInfoStatus();
}

void DebugInfoDisplayController::OnDestroy() {
  if (!_subscribed) return;
  NetworkConnectionTester::E_StatusChanged.Remove(_statusKey);
  UserInfo::E_Set.Remove(_userKey);
  _subscribed = false;
}

}  // namespace Varnok
