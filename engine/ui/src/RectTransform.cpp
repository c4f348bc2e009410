/*
 * Works out UI rectangles from anchors, which are fractions of the parent's rectangle, and offsets
 * added to them. ScreenRect does so in screen pixels with y down, climbing through the ancestors
 * on each call and multiplying offsets by the canvas scale. LocalRect leaves that scale out and
 * feeds WorldCorners. The setters write just anchors and offsets, and the next query works from
 * those.
 */
#include "engine/ui/RectTransform.h"

#include "engine/Screen.h"
#include "engine/ui/Canvas.h"

namespace engine::ui {

namespace {
Rect ParentRect(const std::shared_ptr<Object>& object) {
  // Ancestors without a RectTransform are skipped; with none left, the whole screen is the parent.
  for (auto p = object ? object->parent() : nullptr; p; p = p->parent())
    if (auto rt = p->GetComponent<RectTransform>()) return rt->ScreenRect();
  return Rect{0, 0, static_cast<float>(Screen::width()), static_cast<float>(Screen::height())};
}
}  // namespace

Rect RectTransform::ScreenRect() const {
  Rect p = ParentRect(gameObject());
  const float s = ScaleFactor();
  // With a parent 800 wide at x 0, anchors at 0.5, offsets -50 and 50 and a scale of 2, x runs
  // from 300 to 500.
  float x0 = p.x + p.width * anchorMin.x + offsetMin.x * s;
  float y0 = p.y + p.height * anchorMin.y + offsetMin.y * s;
  float x1 = p.x + p.width * anchorMax.x + offsetMax.x * s;
  float y1 = p.y + p.height * anchorMax.y + offsetMax.y * s;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

float RectTransform::ScaleFactor() const { return CanvasScaler::For(gameObject()); }

glm::vec2 RectTransform::Size() const {
  const Rect r = ScreenRect();
  const float s = ScaleFactor();
  return {r.width / s, r.height / s};
}

Rect RectTransform::LocalRect() const {
  Rect p{0, 0, 0, 0};
  auto o = gameObject();
  // Only the direct parent counts here; without a rect on it, the offsets alone give the result.
  if (auto parent = o ? o->parent() : nullptr)
    if (auto prt = parent->GetComponent<RectTransform>()) p = prt->LocalRect();
  float x0 = p.x + p.width * anchorMin.x + offsetMin.x;
  float y0 = p.y + p.height * anchorMin.y + offsetMin.y;
  float x1 = p.x + p.width * anchorMax.x + offsetMax.x;
  float y1 = p.y + p.height * anchorMax.y + offsetMax.y;
  return Rect{x0, y0, x1 - x0, y1 - y0};
}

void RectTransform::WorldCorners(glm::vec3 corners[4]) const {
  const Rect r = LocalRect();
  auto o = gameObject();
  const glm::mat4 m = o ? o->LocalToWorld() : glm::mat4(1.0f);
  const float xs[2] = {r.x, r.x + r.width};
  const float ys[2] = {-(r.y + r.height), -r.y};  // bottom, top
  // Bit 0 of i picks right over left and bit 1 top over bottom: bottom left, bottom right, top
  // left, top right.
  for (int i = 0; i < 4; ++i) corners[i] = glm::vec3(m * glm::vec4(xs[i & 1], ys[i >> 1], 0.0f, 1.0f));
}

bool RectTransform::Contains(glm::vec2 point) const {
  Rect r = ScreenRect();
  // Right and bottom edges are excluded, so two rects that touch do not both claim a point on
  // their border.
  return point.x >= r.x && point.y >= r.y && point.x < r.x + r.width && point.y < r.y + r.height;
}

void RectTransform::SetRect(glm::vec2 position, glm::vec2 size) {
  anchorMin = anchorMax = {0.0f, 0.0f};
  offsetMin = position;
  offsetMax = position + size;
}

void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size) {
  const glm::vec2 current = Size();
  const Rect r{0, 0, current.x, current.y};
  if (axis == Axis::Horizontal) {
    // Growth is split around the pivot so that it stays put: from 100 to 140 with pivot.x 0.25,
    // the left edge moves by -10 and the right by 30.
    const float delta = size - r.width;
    offsetMin.x -= delta * pivot.x;
    offsetMax.x += delta * (1 - pivot.x);
  } else {
    // y runs down the screen while the pivot counts from the bottom.
    const float delta = size - r.height;
    offsetMin.y -= delta * (1 - pivot.y);
    offsetMax.y += delta * pivot.y;
  }
}

glm::vec2 RectTransform::PivotPoint() const {
  const Rect r = ScreenRect();
  return {r.x + r.width * pivot.x, r.y + r.height * (1 - pivot.y)};
}

void RectTransform::SetPivotPoint(glm::vec2 point) {
  // Offsets are unscaled, so the pixel distance is divided by the scale; shifting both alike keeps
  // the size.
  const glm::vec2 shift = (point - PivotPoint()) / ScaleFactor();
  offsetMin += shift;
  offsetMax += shift;
}

void RectTransform::Stretch() {
  anchorMin = {0.0f, 0.0f};
  anchorMax = {1.0f, 1.0f};
  offsetMin = offsetMax = {0.0f, 0.0f};
}

std::shared_ptr<RectTransform> RectTransform::Of(const std::shared_ptr<Object>& object) {
  if (!object) return nullptr;
  if (auto rt = object->GetComponent<RectTransform>()) return rt;
  return object->AddComponent<RectTransform>();
}

}  // namespace engine::ui
