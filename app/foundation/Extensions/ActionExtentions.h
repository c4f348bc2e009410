#pragma once
// The standard way to raise events (E_...) and callbacks. The delegate is passed by
// value, so a raise works on the subscriptions as they stood when it began.
#include <utility>

#include "engine/Delegate.h"

namespace Varnok {

struct ActionExtentions {
  template <class... A, class... V>
  static void InvokeIfNotNull(engine::Delegate<void(A...)> callback, V&&... args) {
    if (callback) callback(std::forward<V>(args)...);
  }

  // Calls the callback read from `variable`, then clears the variable, dropping also what
  // subscribers added to it meanwhile. When a subscriber throws, the variable is kept.
  template <class... A, class... V>
  static void InvokeAndClear(engine::Delegate<void(A...)> callback, engine::Delegate<void(A...)>& variable,
                             V&&... args) {
    if (!callback) return;
    callback(std::forward<V>(args)...);
    variable = nullptr;
  }
};

// A callback taking its argument by read-only reference.
template <class T>
using InAction = engine::Delegate<void(const T&)>;

struct InActionExtensions {
  template <class T>
  static void InvokeIfNotNull(InAction<T> callback, const T& argument) {
    if (callback) callback(argument);
  }
};

}  // namespace Varnok
