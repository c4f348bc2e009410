#pragma once
// Canvases and canvas groups.
//
// A Canvas is the root of a UI tree. A screen-space canvas's rect is the screen; canvases
// with a higher sortingOrder are drawn, and hit, above lower ones. A world-space canvas
// lays its graphics out in the local planes of their objects (RectTransform::WorldCorners)
// and is drawn into every camera's view (each eye in VR), over the scene and, at the same
// sortingOrder, under the screen-space UI; world-space canvases drawn together hide each
// other by their distance from the eye. Its raycaster casts from worldCamera, else the
// default event camera. A CanvasGroup scales the alpha
// of everything under it and can make that subtree non-interactable or transparent to
// raycasts; groups multiply (alpha) and combine (flags) up to the first group that ignores
// its parents. Main thread only.
#include <memory>

#include "engine/Object.h"

namespace engine::render {
class Camera;
}

namespace engine::ui {

enum class RenderMode { ScreenSpaceOverlay = 0, WorldSpace = 2 };

class Canvas : public Component {
 public:
  int sortingOrder = 0;
  RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
  std::shared_ptr<render::Camera> worldCamera;
  bool IsWorldSpace() const { return renderMode == RenderMode::WorldSpace; }
  // The nearest Canvas on the object or an ancestor.
  static std::shared_ptr<Canvas> Of(const std::shared_ptr<Object>& object);
};

class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
  bool ignoreParentGroups = false;
};

// Kept for templates that set canvas scaling; layout does not read it.
class CanvasScaler : public Component {
 public:
  float referencePixelsPerUnit = 100;
  float dynamicPixelsPerUnit = 1;
};

// What the groups above (and on) an object say about it.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState EffectiveGroupState(const std::shared_ptr<Object>& object);

}  // namespace engine::ui
