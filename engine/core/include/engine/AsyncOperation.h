#pragma once
// An engine operation that completes later (scene load, asset release, ...). "Done" is
// settled, not necessarily succeeded; `Tick`, when set, advances the operation when it
// is waited on synchronously.
#include <functional>

namespace engine {

class AsyncOperation {
 public:
  bool isDone() const { return done_; }
  float progress() const { return done_ ? 1.0f : progress_; }
  void SetProgress(float p) { progress_ = p; }
  void SetDone() {
    done_ = true;
    if (completed) {
      auto cb = std::move(completed);
      completed = nullptr;
      cb();
    }
  }
  std::function<void()> completed;
  std::function<void()> tick;

 private:
  bool done_ = false;
  float progress_ = 0;
};

}  // namespace engine
