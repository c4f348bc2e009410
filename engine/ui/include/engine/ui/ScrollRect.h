#pragma once
// A scroll view: its own object is the viewport, `content` (a child) the rectangle that
// moves inside it. The normalised position runs 0..1 along each axis: x 0 = content's left
// edge at the viewport's left, y 1 = content's top at the viewport's top (y 0 = bottom
// reached). The content's size is set by its owner (SetContentSize); positions are applied
// to the content's offsets at once. Setting a position raises onValueChanged.
// Scroll bars given with SetHorizontalScrollbar / SetVerticalScrollbar follow the position
// (their size the visible share of the content) and move it when they are moved.
// Children of the content outside the viewport are not clipped (the canvas does not mask).
// Main thread only.
#include <memory>

#include <glm/glm.hpp>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace engine::ui {

class Scrollbar;

class ScrollRect : public Component {
 public:
  std::shared_ptr<Object> content;
  bool horizontal = false;
  bool vertical = true;
  glm::vec2 velocity{0, 0};
  Delegate<void(glm::vec2)> onValueChanged;

  glm::vec2 normalizedPosition() const { return position_; }
  float horizontalNormalizedPosition() const { return position_.x; }
  float verticalNormalizedPosition() const { return position_.y; }
  void SetNormalizedPosition(glm::vec2 position);
  void SetHorizontalNormalizedPosition(float x) { SetNormalizedPosition({x, position_.y}); }
  void SetVerticalNormalizedPosition(float y) { SetNormalizedPosition({position_.x, y}); }
  void StopMovement() { velocity = {0, 0}; }

  // The viewport's size in canvas units (as the content's size).
  glm::vec2 ViewportSize() const;
  glm::vec2 ContentSize() const { return contentSize_; }
  void SetContentSize(glm::vec2 size);
  // Re-applies the position to the content (after a size change), without an event.
  void Apply();

  std::shared_ptr<Scrollbar> horizontalScrollbar() const { return horizontal_; }
  std::shared_ptr<Scrollbar> verticalScrollbar() const { return vertical_; }
  void SetHorizontalScrollbar(const std::shared_ptr<Scrollbar>& bar);
  void SetVerticalScrollbar(const std::shared_ptr<Scrollbar>& bar);

 private:
  glm::vec2 position_{0, 1};
  glm::vec2 contentSize_{0, 0};
  std::shared_ptr<Scrollbar> horizontal_, vertical_;
  CallbackKey horizontalKey_, verticalKey_;
  void Bind(std::shared_ptr<Scrollbar>& slot, CallbackKey& key, const std::shared_ptr<Scrollbar>& bar, bool vertical);
  void UpdateScrollbars();
};

}  // namespace engine::ui
