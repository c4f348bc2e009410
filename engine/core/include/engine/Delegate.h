#pragma once
// Multicast callback with value semantics. Copying a delegate copies its subscription
// list, so a raise works on the subscriptions as they stood when it began. Subscriptions
// are called in the order they were added; removing takes off the last matching one and
// does nothing when none matches; a throwing subscriber stops the raise and the error
// reaches the raiser.
//
// Identity: a subscription made with Bind(obj, &Class::Method) or a plain function pointer
// compares equal to another made the same way; a lambda gets a fresh key, returned by Add,
// which Remove accepts.
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace engine {

struct CallbackKey {
  const void* object = nullptr;
  unsigned char method[16] = {};
  uint64_t serial = 0;
  bool operator==(const CallbackKey& o) const {
    return object == o.object && serial == o.serial && std::memcmp(method, o.method, sizeof method) == 0;
  }
  static CallbackKey Fresh();
};

template <class Sig>
class Callback;

template <class R, class... A>
class Callback<R(A...)> {
 public:
  Callback() = default;
  template <class F, class = std::enable_if_t<std::is_invocable_r_v<R, F, A...> &&
                                              !std::is_same_v<std::decay_t<F>, Callback>>>
  Callback(F f) : key_(KeyFor(f)), fn_(std::move(f)) {}
  Callback(std::function<R(A...)> f, CallbackKey key) : key_(key), fn_(std::move(f)) {}

  R operator()(A... a) const { return fn_(std::forward<A>(a)...); }
  explicit operator bool() const { return static_cast<bool>(fn_); }
  const CallbackKey& key() const { return key_; }
  bool operator==(const Callback& o) const { return key_ == o.key_; }

 private:
  // Only a plain function pointer, bare or in a std::function, keys by itself. The callable's
  // type settles the rest: target() on a std::function just built from a lambda draws GCC 12's
  // false -Wmaybe-uninitialized about its _Any_data.
  template <class F>
  static CallbackKey KeyFor(const F& f) {
    using Fn = R (*)(A...);
    const Fn* p = nullptr;
    if constexpr (std::is_same_v<F, Fn>) {
      p = f ? &f : nullptr;
    } else if constexpr (std::is_same_v<F, std::function<R(A...)>>) {
      p = f.template target<Fn>();
    }
    if (!p) return CallbackKey::Fresh();
    CallbackKey k;
    static_assert(sizeof(*p) <= sizeof k.method);
    std::memcpy(k.method, p, sizeof(*p));
    return k;
  }
  CallbackKey key_;
  std::function<R(A...)> fn_;
};

// A callback bound to an object and member function, comparable with another bound the same way.
template <class C, class R, class... A>
Callback<R(A...)> Bind(C* obj, R (C::*method)(A...)) {
  CallbackKey k;
  k.object = obj;
  static_assert(sizeof(method) <= sizeof k.method);
  std::memcpy(k.method, &method, sizeof(method));
  return Callback<R(A...)>([obj, method](A... a) -> R { return (obj->*method)(std::forward<A>(a)...); }, k);
}

template <class Sig>
class Delegate;

template <class... A>
class Delegate<void(A...)> {
 public:
  using CallbackType = Callback<void(A...)>;
  Delegate() = default;
  Delegate(std::nullptr_t) {}

  CallbackKey Add(CallbackType cb) {
    auto next = std::make_shared<List>(list_ ? *list_ : List{});
    next->push_back(cb);
    list_ = std::move(next);
    return cb.key();
  }
  void Remove(const CallbackKey& key) {
    if (!list_) return;
    for (auto i = list_->size(); i-- > 0;) {
      if ((*list_)[i].key() == key) {
        auto next = std::make_shared<List>(*list_);
        next->erase(next->begin() + static_cast<std::ptrdiff_t>(i));
        list_ = next->empty() ? nullptr : std::move(next);
        return;
      }
    }
  }
  void Remove(const CallbackType& cb) { Remove(cb.key()); }
  Delegate& operator+=(CallbackType cb) { Add(std::move(cb)); return *this; }
  Delegate& operator-=(const CallbackType& cb) { Remove(cb.key()); return *this; }
  Delegate& operator=(std::nullptr_t) { list_.reset(); return *this; }

  void operator()(A... a) const {
    auto snapshot = list_;
    if (!snapshot) return;
    for (auto& cb : *snapshot) cb(a...);
  }
  explicit operator bool() const { return list_ && !list_->empty(); }
  bool operator==(std::nullptr_t) const { return !static_cast<bool>(*this); }
  size_t Count() const { return list_ ? list_->size() : 0; }
  void Clear() { list_.reset(); }

 private:
  using List = std::vector<CallbackType>;
  std::shared_ptr<const List> list_;
};

}  // namespace engine
