#pragma once
// A scroll bar: `value` 0..1 places the handle along the bar and `size` 0..1 is the share
// of the bar the handle covers (a scroll view's visible share). LeftToRight: value 0 puts
// the handle at the left end; BottomToTop: value 0 at the bottom, 1 at the top (as a scroll
// view's vertical position). A press or drag on the bar moves the handle's centre to the
// pointer. Setting the value clamps it and raises onValueChanged on a change;
// SetValueWithoutNotify does not. The handle's anchors follow every change. Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/ui/Button.h"

namespace engine::ui {

class RectTransform;

class Scrollbar : public Selectable, public IDragHandler {
 public:
  enum class Direction { LeftToRight = 0, BottomToTop = 2 };
  Direction direction = Direction::LeftToRight;
  // A child of the bar; its anchors are set along the bar's axis.
  std::shared_ptr<RectTransform> handleRect;
  Delegate<void(float)> onValueChanged;

  float value() const { return value_; }
  void SetValue(float v) { Set(v, true); }
  void SetValueWithoutNotify(float v) { Set(v, false); }
  float size() const { return size_; }
  void SetSize(float s);
  // The value that puts the handle's centre at the screen point.
  float ValueAt(glm::vec2 screenPoint) const;

  void Awake() override;
  void OnPointerDown(PointerEventData& eventData) override;
  void OnDrag(PointerEventData& eventData) override;

 private:
  void Set(float v, bool notify);
  void UpdateVisuals();
  float value_ = 0, size_ = 0.2f;
};

}  // namespace engine::ui
