#pragma once
// Canvases and canvas groups.
//
// A Canvas is the root of a screen-space UI tree (its rect is the screen); canvases with a
// higher sortingOrder are drawn, and hit, above lower ones. A CanvasGroup scales the alpha
// of everything under it and can make that subtree non-interactable or transparent to
// raycasts; groups multiply (alpha) and combine (flags) up to the first group that ignores
// its parents. Main thread only.
#include <memory>

#include "engine/Object.h"

namespace engine::ui {

class Canvas : public Component {
 public:
  int sortingOrder = 0;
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

// What the groups above (and on) an object say about it.
struct GroupState {
  float alpha = 1.0f;
  bool interactable = true;
  bool blocksRaycasts = true;
};
GroupState EffectiveGroupState(const std::shared_ptr<Object>& object);

}  // namespace engine::ui
