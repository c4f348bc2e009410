#pragma once
// The spinner shown while any of its lock bits is held. Each waiting process owns a bit
// (RunForProcess adds it, RemoveLock clears it), so one process ending does not hide the
// spinner while another still waits. Run/Stop move the spinner directly and leave the bits.
// Fades run on the shared routine host: without a canvas group the image's alpha over
// fadingTime (unscaled time), with one the group's alpha over exactly 1 s. Main thread.
#include <cstdint>
#include <memory>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

class LoadingCircle : public engine::Component {
 public:
  enum LoadingLock : uint32_t {
    NotLoading = 0,
    Login = 1,
    ContentDownload = 2,
    ThumbnailsDownload = 4,
    MagicCodeResolution = 8,
    ContentSyncWasInit = 16,
  };

  std::shared_ptr<engine::ui::CanvasGroup> canvasGroup;
  float fadingTime = 1.0f;
  float rotationSpeed = 1.0f;  // degrees per second
  bool disableLogic = false;

  void RunForProcess(uint32_t locks);
  void RemoveLock(uint32_t locks);
  void Run();
  void Stop();
  bool IsVisible() const;
  bool isRunning() const { return isRunning_; }
  uint32_t loadingLock() const { return loadingLock_; }

  void Awake() override;
  void Update() override;

 private:
  float Alpha() const;
  void SetAlpha(float a);
  void FadeTo(float target);
  static engine::Routine FadeRoutine(std::weak_ptr<LoadingCircle> self, float target);

  std::shared_ptr<engine::ui::Image> circleImage_;
  engine::Coroutine fadingRoutine_;
  uint32_t loadingLock_ = NotLoading;
  bool isRunning_ = false;
};

}  // namespace Varnok
