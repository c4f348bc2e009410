#pragma once
// Rect layout in screen pixels, origin at the top-left corner, y growing downwards.
//
// A RectTransform places its object inside the rect of the nearest ancestor that has one
// (the screen, Screen::width() x Screen::height(), when none does): the anchors are
// fractions of the parent rect (0,0 top-left, 1,1 bottom-right) and the offsets move the
// anchored corners in units of the canvas: pixels, times the factor of the canvas's
// CanvasScaler when it has one (engine/ui/Canvas.h). Anchors (0,0)-(1,1) with zero offsets
// fill the parent.
// Main thread only; the rect is computed on every read, so parents and the screen size
// may change at any time.
#include <glm/glm.hpp>
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {

class RectTransform : public Component {
 public:
  glm::vec2 anchorMin{0.0f, 0.0f};
  glm::vec2 anchorMax{1.0f, 1.0f};
  glm::vec2 offsetMin{0.0f, 0.0f};  // top-left corner, canvas units
  glm::vec2 offsetMax{0.0f, 0.0f};  // bottom-right corner, canvas units
  // The rect's own reference point, as fractions of its size from the bottom-left corner
  // (as layouts are authored): the point a size change keeps in place and PivotPoint()
  // reports. Layout does not read it otherwise.
  glm::vec2 pivot{0.5f, 0.5f};

  enum class Axis { Horizontal = 0, Vertical = 1 };
  // Screen pixels per canvas unit for this rect (CanvasScaler::For).
  float ScaleFactor() const;
  // The rect's size in canvas units.
  glm::vec2 Size() const;

  // Makes the rect `size` canvas units along the axis by moving the offsets around the pivot;
  // the anchors stay.
  void SetSizeWithCurrentAnchors(Axis axis, float size);
  // The pivot's point on the screen (pixels, y down); setting it moves the offsets.
  glm::vec2 PivotPoint() const;
  void SetPivotPoint(glm::vec2 point);

  // Screen rect of this object.
  Rect ScreenRect() const;
  // Under a world-space canvas: the rect in the object's local plane (x right, y down,
  // units of the object's space), laid out in the parent's rect when the parent has a
  // RectTransform, else around the local origin (a zero rect there).
  Rect LocalRect() const;
  // The local rect's corners in world space: bottom-left, bottom-right, top-left, top-right
  // (local y up is the rect's y down).
  void WorldCorners(glm::vec3 corners[4]) const;
  bool Contains(glm::vec2 screenPoint) const;

  // A fixed rect of `size` canvas units at `position` (its top-left) in the parent rect.
  void SetRect(glm::vec2 position, glm::vec2 size);
  // Fills the parent rect.
  void Stretch();

  // The object's RectTransform, added when missing.
  static std::shared_ptr<RectTransform> Of(const std::shared_ptr<Object>& object);
};

}  // namespace engine::ui
