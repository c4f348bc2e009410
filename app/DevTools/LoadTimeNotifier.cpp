#include "DevTools/LoadTimeNotifier.h"

#include "DevMode/ValuePanelController.h"
#include "engine/Engine.h"
#include "ui/widgets/Toast.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace Varnok {

using Pano::ContentManager;

std::string LoadTimeNotifier::Message(float seconds) { return "Pano loading time: " + NumberText(seconds); }

void LoadTimeNotifier::EnableNotifications() {
  if (_enabledNotifications || !ContentManager::HasInstance()) return;
  _selectedKey = ContentManager::E_PanoSelected.Add(&LoadTimeNotifier::OnPanoSelected);
  _readyKey = ContentManager::E_ReadyToViewNewPano.Add(&LoadTimeNotifier::OnReadyToView);
  _enabledNotifications = true;
}

void LoadTimeNotifier::DisableNotifications() {
  if (!_enabledNotifications || !ContentManager::HasInstance()) return;
  ContentManager::E_PanoSelected.Remove(_selectedKey);
  ContentManager::E_ReadyToViewNewPano.Remove(_readyKey);
  _enabledNotifications = false;
}

void LoadTimeNotifier::OnPanoSelected(const std::shared_ptr<Pano::PanoramicContent>&) {
  _startTime = engine::Time::realtimeSinceStartup();
}

void LoadTimeNotifier::OnReadyToView(const std::shared_ptr<Pano::PanoramicContent>&) {
  const auto elapsed = static_cast<float>(engine::Time::realtimeSinceStartup() - _startTime);
  GlobalToastPoster::Post(Message(elapsed), 0);
}

void LoadTimeNotifier::Reset() {
  if (_enabledNotifications) {
    ContentManager::E_PanoSelected.Remove(_selectedKey);
    ContentManager::E_ReadyToViewNewPano.Remove(_readyKey);
  }
  _enabledNotifications = false;
  _startTime = 0;
  _selectedKey = _readyKey = {};
}

}  // namespace Varnok
