#pragma once
// Null tests on references. IsNull is a plain reference test: a destroyed scene object or
// component is not null under it (engine::IsAlive answers liveness).
#include <memory>
#include <stdexcept>

#include "engine/Log.h"

namespace Varnok {

class NullReferenceError : public std::runtime_error {
 public:
  NullReferenceError() : std::runtime_error("Object reference not set to an instance of an object.") {}
};

struct ObjectExtensions {
  template <class T>
  static bool IsNull(const std::shared_ptr<T>& obj) { return obj == nullptr; }
  template <class T>
  static bool IsNull(const T* obj) { return obj == nullptr; }

  template <class T>
  static void ThrowExceptionIfNull(const std::shared_ptr<T>& obj) {
    if (!obj) throw NullReferenceError();
  }
  template <class T>
  static void LogErrorIfNull(const std::shared_ptr<T>& obj) {
    if (!obj) engine::Log::Error("Element is null");
  }
  template <class T, class U>
  static std::shared_ptr<T> ThisOrDefault(const std::shared_ptr<U>& obj, const std::shared_ptr<T>& defaultObj) {
    if (!obj) return defaultObj;
    return std::dynamic_pointer_cast<T>(obj);
  }
};

}  // namespace Varnok
