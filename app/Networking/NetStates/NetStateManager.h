#pragma once
// Where this device stands with the networking service. Builds its four states once per
// process when it starts, enters NotConnected, and carries out the transitions the active
// state asks for, announcing each.
#include <map>
#include <memory>

#include "Networking/NetStates/NetState.h"
#include "engine/Delegate.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Networking {

class NetStateManager : public Varnok::MonoSingleton<NetStateManager> {
 public:
  static inline engine::Delegate<void(NetStateType)> E_StateChanged;
  static inline engine::Delegate<void(NetStateType)> E_StateExited;

  static NetStateType CurrentStateType();
  void Start() override;
  void ChangeState(NetStateType nextStateType);

  // Forgets the states, the flags and the events' subscribers (tests).
  static void Reset();

 private:
  static inline std::map<NetStateType, std::shared_ptr<NetState>> _netStatesByType;
  static inline std::shared_ptr<NetState> _state;
  static inline bool _isInitialized = false;
};

}  // namespace Networking
