/*
 * Keeps the named states and their change callbacks in one function-local registry, through which
 * the StateManager functions work. Input goes to whichever state currentStateName names, so
 * SetState redirects later events just by changing that name.
 */
#include "input/InputManagement/StateManager.h"

#include <stdexcept>

namespace Varnok {

State::State() {
  // Indexing creates an empty slot for each type, which lets Slot treat an absent key as an error
  // instead of adding it.
  for (auto type : kAllInputTypes) events[type];
}

State::SlotData& State::Slot(InputType input) {
  auto it = events.find(input);
  if (it == events.end()) throw std::out_of_range("no input slot for that input type");
  return it->second;
}

namespace {

struct Registry {
  std::map<std::string, State> states;
  std::map<std::string, std::vector<std::function<void()>>> onChangedToState;
  std::map<std::string, std::map<std::string, std::vector<std::function<void()>>>> onChangedFromStateToState;
  std::string currentStateName = "Default";
  Registry() { states["Default"]; }
};

Registry& R() {
  static Registry r;
  return r;
}

void Run(const std::vector<std::function<void()>>& callbacks) {
  // A copy: callbacks subscribed meanwhile run from the next change on.
  const auto copy = callbacks;
  for (auto& cb : copy)
    if (cb) cb();
}

}  // namespace

const std::string& StateManager::CurrentStateName() { return R().currentStateName; }

State& StateManager::CurrentStateObject() { return R().states[R().currentStateName]; }

bool StateManager::HasState(const std::string& name) { return R().states.count(name) > 0; }

// Creates the state when the name is new. References to states stay valid while others are added,
// because map nodes do not move, but Reset ends them.
State& StateManager::GetOrCreate(const std::string& name) { return R().states[name]; }

void StateManager::EnsureChangeEntries(const std::string& from, const std::string& to) {
  auto& r = R();
  r.onChangedToState[to];
  r.onChangedFromStateToState[from][to];
}

void StateManager::SetState(const std::string& stateName) {
  auto& r = R();
  if (stateName == r.currentStateName) return;
  // Copied because the next line overwrites the name, and the from-to lookup still needs the old
  // one.
  const std::string from = r.currentStateName;
  r.currentStateName = stateName;
  GetOrCreate(stateName);
  EnsureChangeEntries(from, stateName);
  // The new state is already current here, so input sent by a callback reaches it. If a callback
  // calls SetState, that change runs completely first, and then the remaining callbacks of this
  // one follow.
  Run(r.onChangedToState[stateName]);
  Run(r.onChangedFromStateToState[from][stateName]);
}

void StateManager::SubscribeToStateChangeEvent(const std::string& stateChangedTo, std::function<void()> callback) {
  R().onChangedToState[stateChangedTo].push_back(std::move(callback));
}

void StateManager::SubscribeToStateChangeEvent(const std::string& fromState, const std::string& toState,
                                               std::function<void()> callback) {
  EnsureChangeEntries(fromState, toState);
  R().onChangedFromStateToState[fromState][toState].push_back(std::move(callback));
}

void StateManager::Reset() { R() = Registry{}; }

}  // namespace Varnok
