/*
 * Keeps a slider and a scroll view in step by subscribing to the change events of both. Scroll
 * moves are written to the slider without notification, while slider moves are written to the
 * scroll view, whose event may come back here but ends at that silent write.
 */
#include "ui/widgets/SliderScrollRectController.h"

#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Slider.h"

namespace Varnok {

namespace {
constexpr float kOverflowUnits = 10;
}

void SliderScrollRectController::Awake() {
  m_scrollRect = GetComponent<engine::ui::ScrollRect>();
  m_rect = engine::ui::RectTransform::Of(gameObject());
  // Nothing is subscribed unless both ends exist, which is why the methods below use them without
  // checks.
  if (!m_scrollRect || !slider) return;
  auto self = std::weak_ptr<SliderScrollRectController>(
      std::static_pointer_cast<SliderScrollRectController>(shared_from_this()));
  m_scrollRect->onValueChanged += [self](glm::vec2) {
    if (auto s = self.lock(); engine::IsAlive(s)) s->OnScrollChanged();
  };
  slider->onValueChanged += [self](float value) {
    if (auto s = self.lock(); engine::IsAlive(s)) s->OnSliderChanged(value);
  };
  // Content that fits leaves the slider at its scene value until the first scroll event sets it to
  // 1.
  if (ContentOverflows()) SetSliderNormalized(AxisPosition());
}

// Measured along the bound axis: a horizontal view whose content is only as high as the
// view still scrolls over its width.
bool SliderScrollRectController::ContentOverflows() const {
  const glm::vec2 content = m_scrollRect->ContentSize(), view = m_rect->Size();
  // The comparison is strict: a view of 1000 needs content longer than 1010.
  return Horizontal() ? content.x - view.x > kOverflowUnits : content.y - view.y > kOverflowUnits;
}

float SliderScrollRectController::AxisPosition() const {
  return Horizontal() ? m_scrollRect->horizontalNormalizedPosition() : m_scrollRect->verticalNormalizedPosition();
}

void SliderScrollRectController::SetSliderNormalized(float t) {
  slider->SetValueWithoutNotify(slider->minValue + t * (slider->maxValue - slider->minValue));
}

void SliderScrollRectController::OnScrollChanged() { SetSliderNormalized(ContentOverflows() ? AxisPosition() : 1.0f); }

void SliderScrollRectController::OnSliderChanged(float value) {
  const float range = slider->maxValue - slider->minValue;
  // The inverse of SetSliderNormalized: on a slider from 0 to 10, the value 2.5 gives 0.25. An
  // empty range gives 0 instead of dividing by zero.
  const float t = range != 0 ? (value - slider->minValue) / range : 0.0f;
  if (Horizontal())
    m_scrollRect->SetHorizontalNormalizedPosition(t);
  else
    m_scrollRect->SetVerticalNormalizedPosition(t);
}

}  // namespace Varnok
