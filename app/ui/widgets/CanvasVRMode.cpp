/*
 * Captures the canvas and its rects into one of two snapshots and writes a snapshot back, choosing
 * by the XR state at start. Save and Load do the walking, while RectTransformData reads or writes
 * a single element.
 */
#include "ui/widgets/CanvasVRMode.h"

#include "engine/Screen.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Utils/Utilities.h"

namespace Varnok {

RectTransformData RectTransformData::Of(const engine::ui::RectTransform& rect) {
  RectTransformData d;
  auto object = rect.gameObject();
  d.Parent = object->parent();
  d.Pivot = rect.pivot;
  d.AnchorMin = rect.anchorMin;
  d.AnchorMax = rect.anchorMax;
  d.Position = glm::vec3(rect.PivotPoint(), object->position().z);
  d.Rotation = object->rotation();
  d.Scale = object->localScale;
  d.Rect = rect.ScreenRect();
  return d;
}

void RectTransformData::ApplyTo(engine::ui::RectTransform& rect) const {
  auto object = rect.gameObject();
  // Reparenting comes first, because the values below are written relative to the new parent or
  // over it. If the saved parent is gone, the element stays where it is.
  if (auto parent = Parent.lock(); parent && parent != object->parent()) object->SetParent(parent, true);
  object->localScale = Scale;
  object->SetRotation(Rotation);
  rect.pivot = Pivot;
  rect.anchorMin = AnchorMin;
  rect.anchorMax = AnchorMax;
  rect.SetPivotPoint({Position.x, Position.y});
  glm::vec3 world = object->position();
  // The pivot point carries only x and y, so the depth is restored separately on the position just
  // placed.
  world.z = Position.z;
  object->SetPosition(world);
  rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Horizontal, Rect.width);
  rect.SetSizeWithCurrentAnchors(engine::ui::RectTransform::Axis::Vertical, Rect.height);
}

void CanvasVRMode::Save(RectTransformDataDict& dict, std::optional<RectTransformData>& canvas) {
  dict.Clear();
  RecursiveComponentFinder<engine::ui::RectTransform> finder(gameObject(), false);
  for (auto& rect : finder.GetResults()) dict.Add(rect, RectTransformData::Of(*rect));
  canvas = RectTransformData::Of(*engine::ui::RectTransform::Of(gameObject()));
}

void CanvasVRMode::Load(RectTransformDataDict& dict, const std::optional<RectTransformData>& canvas) {
  // Entries hold absolute positions, so the canvas must be in place before they are applied.
  if (canvas) canvas->ApplyTo(*engine::ui::RectTransform::Of(gameObject()));
  auto& entries = dict.Entries();
  for (auto it = entries.begin(); it != entries.end();) {
    auto rect = it->first.lock();
    if (!engine::IsAlive(rect) || !it->second) {
      // erase returns the following entry, so this path skips the increment.
      it = entries.erase(it);
      continue;
    }
    it->second->ApplyTo(*rect);
    ++it;
  }
}

void CanvasVRMode::Start() {
  if (engine::XRSettings::enabled)
    LoadVRSettings();
  else
    LoadNonVRSettings();
}

}  // namespace Varnok
