#pragma once
// The toasts: short messages at the bottom of a canvas, and the viewer's pair of them.
#include <memory>
#include <string>

#include "scenes/SceneParts.h"

namespace scenes {

// The toast: a panel at the bottom of `canvas` (around its origin when `centred`, as a
// world-space canvas places it) that grows with its text, hidden (alpha 0) between
// messages and never in the way of clicks.
template <class T>
std::shared_ptr<T> AddToast(const std::string& name, const std::shared_ptr<Object>& canvas, bool centred = false) {
  auto toast = centred ? Node(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, -35}, {150, 35})
                       : Node(name, canvas, {0.5f, 1}, {0.5f, 1}, {-150, -180}, {150, -110});
  auto group = toast->AddComponent<ui::CanvasGroup>();
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
  AddImage(toast, kPanel, false);
  auto label = Node(name + "Text", toast, {0, 0}, {1, 1}, {16, 8}, {-16, -8});
  auto text = label->AddComponent<ui::Text>();
  text->fontSize = 24;
  text->color = kWhite;
  text->raycastTarget = false;
  return toast->AddComponent<T>();
}

// The viewer's toasts: on the screen, and in VR mode in the world in front of `head`.
void BuildViewerToasts(const std::shared_ptr<Object>& head);

}  // namespace scenes
