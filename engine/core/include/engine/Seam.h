#pragma once
// A seam is a call that a lower library makes and a higher one answers: the higher library
// fills it when its scene is built. Every seam has a name and registers itself, so the app
// can list the ones still empty (a seam that only tests fill is a running viewer that does
// nothing where the tested one acts).
#include <cstddef>
#include <functional>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

class SeamBase {
 public:
  explicit SeamBase(const char* name);
  SeamBase(const SeamBase&) = delete;
  SeamBase& operator=(const SeamBase&) = delete;
  virtual ~SeamBase();

  const char* Name() const { return name_; }
  virtual bool Filled() const = 0;

 private:
  const char* name_;
};

// Every seam linked into the program, in the order they were made.
std::vector<const SeamBase*> AllSeams();
// The names of the seams nobody filled.
std::vector<std::string> EmptySeams();

template <class Signature>
class Seam;

template <class R, class... Args>
class Seam<R(Args...)> final : public SeamBase {
 public:
  using Function = std::function<R(Args...)>;

  explicit Seam(const char* name) : SeamBase(name) {}

  template <class F>
    requires(!std::is_same_v<std::remove_cvref_t<F>, Seam> && std::is_constructible_v<Function, F>)
  Seam& operator=(F&& f) {
    fn_ = Function(std::forward<F>(f));
    return *this;
  }
  // Takes the other seam's filling; each seam keeps its own name.
  Seam& operator=(const Seam& other) {
    fn_ = other.fn_;
    return *this;
  }
  Seam& operator=(std::nullptr_t) {
    fn_ = nullptr;
    return *this;
  }

  explicit operator bool() const { return static_cast<bool>(fn_); }
  bool operator==(std::nullptr_t) const { return !fn_; }
  R operator()(Args... args) const { return fn_(std::forward<Args>(args)...); }

  // The filling itself, for whoever keeps it to put it back later.
  const Function& Get() const { return fn_; }
  bool Filled() const override { return static_cast<bool>(fn_); }

 private:
  Function fn_;
};

}  // namespace engine
