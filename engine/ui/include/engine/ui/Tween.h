#pragma once
// A float moved to a target over a duration of scaled time (linearly unless eased), one
// step per frame in the routine phase; the completion callback runs in the frame the
// target is reached.
// The first step is taken in the frame after To(). A tween tied to an owner stops silently
// once the owner is no longer alive. Kill() stops it without completing. Main thread only.
//
//   engine::ui::Tween::To(group, [g] { return g->alpha; }, [g](float a) { g->alpha = a; }, 1.0f, 0.5f)
//       ->OnComplete([] { ... });
#include <functional>
#include <memory>

#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::ui {

// How a tween's progress k (0 to 1) maps onto the way from start to target.
enum class Ease { Linear, InBack };
float Eased(Ease ease, float k);

class Tween : public std::enable_shared_from_this<Tween> {
 public:
  static std::shared_ptr<Tween> To(std::weak_ptr<Component> owner, std::function<float()> getter,
                                   std::function<void(float)> setter, float target, float duration);
  Tween& OnComplete(std::function<void()> callback);
  Tween& SetEase(Ease ease);
  void Kill();
  bool isActive() const { return active_; }

 private:
  static Routine Run(std::shared_ptr<Tween> self);
  std::weak_ptr<Component> owner_;
  bool hasOwner_ = false;
  std::function<float()> getter_;
  std::function<void(float)> setter_;
  std::function<void()> onComplete_;
  float target_ = 0, duration_ = 0;
  Ease ease_ = Ease::Linear;
  bool active_ = true;
  Coroutine routine_;
};

}  // namespace engine::ui
