#pragma once
// A small state machine standing in for an animation controller: named states, transitions
// fired by named triggers (from one state, or from any state), and bool parameters.
//
// SetTrigger only marks the trigger. Each evaluation (every Update while the animator is
// active and enabled, or an explicit Evaluate) takes at most one transition: the first
// transition out of the current state whose trigger is set, else the first any-state
// transition whose trigger is set and whose target is not the current state; the trigger is
// consumed and the target entered. A trigger that no transition uses stays set until
// ResetTrigger. The first state added is the entry state. Main thread only.
#include <map>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace engine::ui {

class Animator : public Component {
 public:
  void AddState(const std::string& name);
  // from empty: from any state. Unknown states are added.
  void AddTransition(const std::string& from, const std::string& trigger, const std::string& to);

  void SetTrigger(const std::string& name);
  void ResetTrigger(const std::string& name);
  bool IsTriggerSet(const std::string& name) const;
  void SetBool(const std::string& name, bool value) { bools_[name] = value; }
  bool GetBool(const std::string& name) const;

  // Empty before any state was added.
  const std::string& currentState() const { return current_; }
  // Whether it has states to run (stands for an assigned controller).
  bool hasController() const { return !states_.empty(); }
  // True when a transition was taken.
  bool Evaluate();
  // Enters the state at once (adding it when unknown), also when it is the current one.
  void Play(const std::string& state);

  // Raised with the state's name after a transition entered it.
  Delegate<void(const std::string&)> onStateEntered;

  void Update() override { Evaluate(); }

 private:
  struct Transition {
    std::string from, trigger, to;
  };
  std::vector<std::string> states_;
  std::vector<Transition> transitions_;
  std::map<std::string, bool> triggers_;
  std::map<std::string, bool> bools_;
  std::string current_;
};

}  // namespace engine::ui
