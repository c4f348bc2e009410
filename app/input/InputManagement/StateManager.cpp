#include "input/InputManagement/StateManager.h"

namespace Varnok {

void StateManager::SubscribeToStateChangeEvent(const std::string& stateName, std::function<void()> callback) {
  _stateChangeCallbacks[stateName].push_back(std::move(callback));
}

void StateManager::SetState(const std::string& stateName) {
  _currentState = stateName;
  // A copy: a callback that subscribes changes only later switches.
  const auto callbacks = _stateChangeCallbacks[stateName];
  for (const auto& callback : callbacks)
    if (callback) callback();
}

const std::string& StateManager::CurrentState() { return _currentState; }

void StateManager::Reset() {
  _stateChangeCallbacks.clear();
  _currentState = "Default";
}

}  // namespace Varnok
