#pragma once
// The gaze-dwell ring of a warp, floor-plan marker or spot. Dwell counts only from
// activationDelay seconds after activation; the ring starts filling after loadingDelay
// seconds of dwell and is full loadingTime later; E_OnProgressFilled is raised once, on the
// frame after the ring is full, and nothing changes until SetActive(.., true) or
// ClearProgress. Pointing away drains the dwell at unloadingFactor times the rate it grew.
// No dwell fires while the developer gyro test mode is on. IsLoading: a progressor has the
// pointer. All times are scaled frame times. Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

class ImageFillProgressor : public engine::Component,
                            public engine::ui::IPointerEnterHandler,
                            public engine::ui::IPointerExitHandler {
 public:
  engine::Delegate<void()> E_OnProgressFilled;
  std::shared_ptr<engine::Object> _pointer;
  std::shared_ptr<engine::ui::Image> progressImage;
  float activationDelay = 1.0f;
  float loadingDelay = 0.8f;
  float loadingTime = 0.5f;
  float unloadingFactor = 1.0f;

  void SetActive(bool active, bool unsetFill);
  void ClearProgress();
  void OnPointerEnterBounds();
  void OnPointerExitBounds();
  static bool IsLoading() { return !_lastFocused.expired(); }
  static void Reset() { _lastFocused.reset(); }

  bool isActive() const { return isActive_; }
  bool isFilled() const { return isFilled_; }
  bool isPointerOver() const { return isPointerOver_; }
  float progress() const { return progress_; }
  float fillAmount() const { return progressImage ? progressImage->fillAmount : 0.0f; }

  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData&) override;
  void Start() override { SetFill(0); }
  void Update() override;
  void OnDestroy() override;

 private:
  void SetFill(float amount);
  void Drain();
  static inline std::weak_ptr<ImageFillProgressor> _lastFocused;
  float progress_ = 0;
  float activationCounter_ = 0;
  bool isPointerOver_ = false, isActive_ = false, isFilled_ = false, followPointer_ = false;
};

}  // namespace Varnok
