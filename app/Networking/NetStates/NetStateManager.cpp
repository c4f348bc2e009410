/*
 * Keeps one network state active and swaps it on request: Start builds one child object per
 * registered factory, and each state's change request comes back into ChangeState. The map, the
 * current state and the flag are static, so a second manager's Start finds the flag set and
 * returns at once.
 */
#include "Networking/NetStates/NetStateManager.h"

namespace Networking {

NetStateType NetStateManager::CurrentStateType() {
  return engine::IsAlive(_state) ? _state->Type() : NetStateType::NotInitialized;
}

void NetStateManager::Start() {
  if (_isInitialized) return;
  _isInitialized = true;
  _netStatesByType.clear();
  auto self = gameObject();
  // The states live once per process, with their manager.
  if (self && !self->parent()) engine::DontDestroyOnLoad(self);
  for (auto& [type, factory] : NetState::NetStatesByType()) {
    auto object = engine::Object::Create(ToString(type), self);
    auto state = factory(*object);
    state->Initialize();
    state->E_StateChangeRequested.Add(engine::Bind(this, &NetStateManager::ChangeState));
    object->SetActive(false);
    _netStatesByType[state->Type()] = state;
  }
  _state = _netStatesByType[NetStateType::NotConnected];
  _state->Enter();
}

void NetStateManager::ChangeState(NetStateType next) {
  if (NetworkService::IsQuitting()) return;
  auto it = _netStatesByType.find(next);
  if (it == _netStatesByType.end()) return;
  auto previous = _state;
  // Exit and E_StateExited run while CurrentStateType still gives the old type; E_StateChanged
  // listeners already read the new one, though its Enter has not run yet.
  if (previous) previous->Exit();
  if (previous) E_StateExited(previous->Type());
  _state = it->second;
  E_StateChanged(next);
  _state->Enter();
}

void NetStateManager::Reset() {
  for (auto& [type, state] : _netStatesByType) NetworkService::RemoveCallbackTarget(state.get());
  _netStatesByType.clear();
  _state.reset();
  _isInitialized = false;
  E_StateChanged.Clear();
  E_StateExited.Clear();
}

}  // namespace Networking
