#pragma once
// Two complete layouts on one canvas, one for VR mode and one for flat mode.
//
// SaveAsVRMode / SaveAsNonVRMode snapshot every rect under the canvas (depth first, the
// canvas itself apart) and the canvas's own rect; LoadVRSettings / LoadNonVRSettings put a
// snapshot back: the canvas first, then each entry in the order saved. An entry whose
// element is gone is dropped from the snapshot; the others still apply. At start the
// snapshot of the current mode (the XR display on or off) is applied.
//
// A snapshot of an element holds its parent, pivot, anchors, position (the pivot's point
// on the screen, and the object's world depth), world rotation, local scale and rect; of
// the rect only the width and height are applied, around the pivot with the anchors kept.
// Main thread only.
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class RectTransform;
}

namespace Varnok {

struct RectTransformData {
  std::weak_ptr<engine::Object> Parent;
  glm::vec2 Pivot{0.5f, 0.5f};
  glm::vec2 AnchorMin{0, 0}, AnchorMax{1, 1};
  glm::vec3 Position{0, 0, 0};
  glm::quat Rotation{1, 0, 0, 0};
  glm::vec3 Scale{1, 1, 1};
  engine::Rect Rect{0, 0, 0, 0};

  static RectTransformData Of(const engine::ui::RectTransform& rect);
  void ApplyTo(engine::ui::RectTransform& rect) const;
};

// Rect to snapshot, in the order saved; a missing snapshot counts as none.
class RectTransformDataDict {
 public:
  using Entry = std::pair<std::weak_ptr<engine::ui::RectTransform>, std::optional<RectTransformData>>;
  void Clear() { entries_.clear(); }
  void Add(const std::shared_ptr<engine::ui::RectTransform>& rect, std::optional<RectTransformData> data) {
    entries_.emplace_back(rect, std::move(data));
  }
  size_t Count() const { return entries_.size(); }
  std::vector<Entry>& Entries() { return entries_; }

 private:
  std::vector<Entry> entries_;
};

class CanvasVRMode : public engine::Component {
 public:
  RectTransformDataDict vrRectTransforms, nonVRRectTransforms;
  std::optional<RectTransformData> canvasDataVRMode, canvasDataNonVRMode;

  void SaveAsVRMode() { Save(vrRectTransforms, canvasDataVRMode); }
  void SaveAsNonVRMode() { Save(nonVRRectTransforms, canvasDataNonVRMode); }
  void LoadVRSettings() { Load(vrRectTransforms, canvasDataVRMode); }
  void LoadNonVRSettings() { Load(nonVRRectTransforms, canvasDataNonVRMode); }

  void Start() override;

 private:
  void Save(RectTransformDataDict& dict, std::optional<RectTransformData>& canvas);
  void Load(RectTransformDataDict& dict, const std::optional<RectTransformData>& canvas);
};

}  // namespace Varnok
