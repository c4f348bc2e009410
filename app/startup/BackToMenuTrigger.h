#pragma once
// Returns to the viewer scene on a long press: a hold in the input state "Default" longer
// than HoldTimeToReturn starts the exit fade, once. ReturnToMenu loads the viewer scene
// (build index 1); nothing calls it by itself. Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"

struct InputEventArgs;

namespace Varnok {

class ImageTimedFader;

class BackToMenuTrigger : public engine::Component {
 public:
  std::shared_ptr<ImageTimedFader> ExitFade;
  float HoldTimeToReturn = 2.0f;
  bool isLoadingScene = false;

  void Start() override;
  void OnDestroy() override;
  void CountDownInputHoldTime(float time);
  void StartFadeToBlack();
  void ReturnToMenu();

 private:
  void OnHold(::InputEventArgs args);
  bool subscribed_ = false;
};

}  // namespace Varnok
