#pragma once
// Named input states. Input events are not broadcast: they go to the current state, and a
// component hears them only in the states it subscribed in. "Default" exists and is
// current from the start; other states are made when first subscribed to or switched to
// and are never removed.
//
// A State keeps one slot per InputType. A slot holds nothing, no-argument callbacks, or
// callbacks taking one argument of a type T, called in subscription order. Subscribing a
// callback of another kind than the slot holds replaces the slot's callbacks by it alone;
// unsubscribing removes the last equal callback (engine::Bind callbacks compare equal
// when bound alike; a lambda is equal only to itself, by the key Add returned). Delivering
// an event calls the slot only when it holds callbacks of the event's kind. A callback
// that throws stops the rest and the error reaches the caller.
//
// StateManager::SetState runs, after making the state current, the callbacks for a change
// to that state, then those for the change from the old state to it; switching to the
// current state runs nothing. There is no unsubscribing from state changes: callbacks of
// components that can go away check their liveness. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <typeinfo>
#include <vector>

#include "engine/Delegate.h"
#include "input/InputManagement/InputType.h"

namespace Varnok {

class State {
 public:
  State();

  template <class T>
  void SubscribeToInputEvent(InputType input, engine::Callback<void(T)> callback) {
    auto& slot = Slot(input);
    auto list = slot.type == std::type_index(typeid(T)) ? std::static_pointer_cast<List<T>>(slot.list)
                                                        : std::make_shared<List<T>>();
    auto next = std::make_shared<List<T>>(*list);
    next->push_back(std::move(callback));
    slot.type = typeid(T);
    slot.list = next;
  }
  void SubscribeToInputEvent(InputType input, engine::Callback<void()> callback) {
    SubscribeToInputEvent<NoArgument>(input, engine::Callback<void(NoArgument)>(
                                                 [cb = callback](NoArgument) { cb(); }, callback.key()));
  }

  template <class T>
  void UnsubscribeFromInputEvent(InputType input, const engine::CallbackKey& key) {
    auto& slot = Slot(input);
    if (!slot.list) return;
    if (slot.type != std::type_index(typeid(T))) {
      slot.list.reset();
      slot.type = typeid(void);
      return;
    }
    auto next = std::make_shared<List<T>>(*std::static_pointer_cast<List<T>>(slot.list));
    for (auto i = next->size(); i-- > 0;) {
      if ((*next)[i].key() == key) {
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        break;
      }
    }
    if (next->empty()) {
      slot.list.reset();
      slot.type = typeid(void);
    } else {
      slot.list = next;
    }
  }
  template <class T>
  void UnsubscribeFromInputEvent(InputType input, const engine::Callback<void(T)>& callback) {
    UnsubscribeFromInputEvent<T>(input, callback.key());
  }
  void UnsubscribeFromInputEvent(InputType input, const engine::Callback<void()>& callback) {
    UnsubscribeFromInputEvent<NoArgument>(input, callback.key());
  }

  template <class T>
  void HandleInput(InputType input, const T& argument) {
    auto& slot = Slot(input);
    if (!slot.list || slot.type != std::type_index(typeid(T))) return;
    auto list = std::static_pointer_cast<List<T>>(slot.list);  // the list as it stood
    for (auto& cb : *list) cb(argument);
  }
  void HandleInput(InputType input) { HandleInput<NoArgument>(input, NoArgument{}); }

 private:
  struct NoArgument {};
  template <class T>
  using List = std::vector<engine::Callback<void(T)>>;
  struct SlotData {
    std::type_index type = typeid(void);
    std::shared_ptr<void> list;  // List<T> of `type`; none when empty
  };
  // Every InputType has a slot; another value is a missing key.
  SlotData& Slot(InputType input);
  std::map<InputType, SlotData> events;
};

class StateManager {
 public:
  static const std::string& CurrentStateName();
  static void SetState(const std::string& stateName);

  static void SubscribeToStateChangeEvent(const std::string& stateChangedTo, std::function<void()> callback);
  static void SubscribeToStateChangeEvent(const std::string& fromState, const std::string& toState,
                                          std::function<void()> callback);

  template <class T>
  static void SubscribeToStateInputEvent(InputType input, engine::Callback<void(T)> callback,
                                         std::initializer_list<std::string> stateNames) {
    for (auto& name : stateNames) GetOrCreate(name).SubscribeToInputEvent<T>(input, callback);
  }
  template <class T>
  static void UnsubscribeFromStateInputEvent(InputType input, const engine::CallbackKey& key,
                                             std::initializer_list<std::string> stateNames) {
    for (auto& name : stateNames) GetOrCreate(name).UnsubscribeFromInputEvent<T>(input, key);
  }
  template <class T>
  static void HandleInput(InputType input, const T& argument) {
    CurrentStateObject().HandleInput<T>(input, argument);
  }

  static bool HasState(const std::string& name);
  static State& CurrentStateObject();
  // Back to "Default" alone, without subscriptions (tests and a new viewer scene).
  static void Reset();

 private:
  static State& GetOrCreate(const std::string& name);
  static void EnsureChangeEntries(const std::string& from, const std::string& to);
};

}  // namespace Varnok
