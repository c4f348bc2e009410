#pragma once
// Binds a slider to the scroll view on its own object, along one axis (Navigation 1:
// horizontal, any other value vertical). The scroll view's moves set the slider's
// normalised value to the position on that axis while the content is longer than the view
// along it by more than 10 units (else to 1); moving the slider sets the scroll position on
// that axis. The slider follows without raising its own event, so the two do not echo.
// Binds at creation (its object's first activation), with `slider` set in the scene.
// Main thread only.
#include <memory>

#include "engine/Object.h"

namespace engine::ui {
class RectTransform;
class ScrollRect;
class Slider;
}  // namespace engine::ui

namespace Varnok {

class SliderScrollRectController : public engine::Component {
 public:
  int Navigation = 1;
  std::shared_ptr<engine::ui::Slider> slider;

  void Awake() override;

 private:
  bool Horizontal() const { return Navigation == 1; }
  bool ContentOverflows() const;
  float AxisPosition() const;
  void SetSliderNormalized(float t);
  void OnScrollChanged();
  void OnSliderChanged(float value);
  std::shared_ptr<engine::ui::ScrollRect> m_scrollRect;
  std::shared_ptr<engine::ui::RectTransform> m_rect;
};

}  // namespace Varnok
