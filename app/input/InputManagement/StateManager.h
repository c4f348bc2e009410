#pragma once
// Named input states ("Default", "HUD", ...) and the callbacks run when one becomes the
// current state. Only the state switch is here; input events per state come with the input
// subsystem. Main thread only.
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace Varnok {

class StateManager {
 public:
  // Adds callback to those run each time stateName becomes current; unknown names are
  // added as states.
  static void SubscribeToStateChangeEvent(const std::string& stateName, std::function<void()> callback);
  // Makes stateName current and runs its callbacks in subscription order.
  static void SetState(const std::string& stateName);
  static const std::string& CurrentState();
  // Forgets every state and subscription (tests).
  static void Reset();

 private:
  static inline std::map<std::string, std::vector<std::function<void()>>> _stateChangeCallbacks;
  static inline std::string _currentState = "Default";
};

}  // namespace Varnok
