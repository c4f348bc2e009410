/*
 * Keeps a state machine whose states and triggers are plain strings. SetTrigger only marks a name;
 * the state changes when Evaluate finds a matching transition, or at once through Play. Both raise
 * onStateEntered after the new state is stored.
 */
#include "engine/ui/Animator.h"

#include <algorithm>

namespace engine::ui {

void Animator::AddState(const std::string& name) {
  if (std::find(states_.begin(), states_.end(), name) != states_.end()) return;
  states_.push_back(name);
  if (current_.empty()) current_ = name;
}

void Animator::AddTransition(const std::string& from, const std::string& trigger, const std::string& to) {
  if (!from.empty()) AddState(from);
  AddState(to);
  transitions_.push_back({from, trigger, to});
}

void Animator::SetTrigger(const std::string& name) { triggers_[name] = true; }
void Animator::ResetTrigger(const std::string& name) { triggers_.erase(name); }

bool Animator::IsTriggerSet(const std::string& name) const {
  auto it = triggers_.find(name);
  return it != triggers_.end() && it->second;
}

bool Animator::GetBool(const std::string& name) const {
  auto it = bools_.find(name);
  return it != bools_.end() && it->second;
}

// Takes at most one transition per call, the earliest added that matches; those from the current
// state go before those with an empty from. A trigger that no transition takes stays set for later
// calls.
bool Animator::Evaluate() {
  const Transition* taken = nullptr;
  for (auto& t : transitions_)
    if (t.from == current_ && !current_.empty() && IsTriggerSet(t.trigger)) {
      taken = &t;
      break;
    }
  if (!taken)
    for (auto& t : transitions_)
      if (t.from.empty() && t.to != current_ && IsTriggerSet(t.trigger)) {
        taken = &t;
        break;
      }
  if (!taken) return false;
  ResetTrigger(taken->trigger);
  current_ = taken->to;
  // The copy keeps the entered name even when a handler calls Play and changes current_.
  const std::string entered = current_;
  onStateEntered(entered);
  return true;
}

void Animator::Play(const std::string& state) {
  AddState(state);
  current_ = state;
  const std::string entered = current_;
  onStateEntered(entered);
}

}  // namespace engine::ui
