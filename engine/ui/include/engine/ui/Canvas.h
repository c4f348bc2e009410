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

#include <glm/glm.hpp>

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

// How a screen-space canvas maps its units to screen pixels. The rects under the canvas
// lay out their offsets (and texts their font sizes) in canvas units, multiplied by
// ScaleFactor(); anchors stay fractions of the parent. ConstantPixelSize uses scaleFactor
// as given; ScaleWithScreenSize compares the screen with referenceResolution:
// MatchWidthOrHeight blends the width and height ratios logarithmically by
// matchWidthOrHeight (0 the width, 1 the height), Expand takes the smaller ratio (the
// whole reference fits on the screen), Shrink the larger. The factor is read on every
// layout, so a screen or reference change shows at once. World-space canvases are not
// scaled (their object's scale sizes them). Main thread only.
class CanvasScaler : public Component {
 public:
  enum class ScaleMode { ConstantPixelSize = 0, ScaleWithScreenSize = 1 };
  enum class ScreenMatchMode { MatchWidthOrHeight = 0, Expand = 1, Shrink = 2 };
  ScaleMode uiScaleMode = ScaleMode::ConstantPixelSize;
  float scaleFactor = 1;
  glm::vec2 referenceResolution{800, 600};
  ScreenMatchMode screenMatchMode = ScreenMatchMode::MatchWidthOrHeight;
  float matchWidthOrHeight = 0;
  float referencePixelsPerUnit = 100;
  float dynamicPixelsPerUnit = 1;

  // Screen pixels per canvas unit at the current screen size (1 when a size is not usable).
  float ScaleFactor() const;
  // The factor in force for rects on `object`: that of the nearest enabled scaler on a
  // screen-space canvas at or above it, else 1.
  static float For(const std::shared_ptr<Object>& object);
};

// What the groups above (and on) an object say about it.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState EffectiveGroupState(const std::shared_ptr<Object>& object);

}  // namespace engine::ui
