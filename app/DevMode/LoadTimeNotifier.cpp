#include "DevMode/LoadTimeNotifier.h"

#include "DevMode/DevToolsLink.h"
#include "DevMode/ValuePanelController.h"
#include "engine/Engine.h"
#include "ui/widgets/Toast.h"

namespace Varnok {

std::string LoadTimeNotifier::Message(float seconds) { return "Pano loading time: " + NumberText(seconds); }

void LoadTimeNotifier::EnableNotifications() {
  if (_enabledNotifications || !DevToolsLink::SelectedPanoramic || !DevToolsLink::SubscribePanoSelected ||
      !DevToolsLink::SubscribeReadyToViewNewPano)
    return;
  _selectedKey = DevToolsLink::SubscribePanoSelected(&LoadTimeNotifier::OnPanoSelected);
  _readyKey = DevToolsLink::SubscribeReadyToViewNewPano(&LoadTimeNotifier::OnReadyToView);
  _enabledNotifications = true;
}

void LoadTimeNotifier::DisableNotifications() {
  if (!_enabledNotifications || !DevToolsLink::SelectedPanoramic) return;
  if (DevToolsLink::UnsubscribePanoSelected) DevToolsLink::UnsubscribePanoSelected(_selectedKey);
  if (DevToolsLink::UnsubscribeReadyToViewNewPano) DevToolsLink::UnsubscribeReadyToViewNewPano(_readyKey);
  _enabledNotifications = false;
}

void LoadTimeNotifier::OnPanoSelected() { _startTime = engine::Time::realtimeSinceStartup(); }

void LoadTimeNotifier::OnReadyToView() {
  const auto elapsed = static_cast<float>(engine::Time::realtimeSinceStartup() - _startTime);
  GlobalToastPoster::Post(Message(elapsed), 0);
}

void LoadTimeNotifier::Reset() {
  _enabledNotifications = false;
  _startTime = 0;
  _selectedKey = _readyKey = {};
}

}  // namespace Varnok
