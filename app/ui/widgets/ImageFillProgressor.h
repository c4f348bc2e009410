#pragma once
// The dwell fill on a warp, spot or marker: while it is on and the pointer stays over its
// object, it waits its activation delay (scaled time), then fills over fillDuration
// (unscaled time) and raises E_OnProgressFilled once when full. Leaving empties the fill.
// fillImage, when set, shows the fill as its alpha. Main thread only.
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
  float activationDelay = 0.5f;
  float fillDuration = 1.5f;
  std::shared_ptr<engine::ui::Image> fillImage;
  engine::Delegate<void()> E_OnProgressFilled;

  // On or off (restarting the activation delay; off also forgets the pointer); unsetFill
  // clears the filled state and empties the fill.
  void SetActive(bool active, bool unsetFill);
  void ClearProgress();
  void OnPointerExitBounds();

  bool isActive() const { return active_; }
  bool isFilled() const { return filled_; }
  float fillAmount() const { return fill_; }

  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData&) override { OnPointerExitBounds(); }
  void Update() override;

 private:
  void Show();
  bool active_ = true;
  bool pointerOver_ = false;
  bool filled_ = false;
  float delay_ = 0;
  float fill_ = 0;
};

}  // namespace Varnok
