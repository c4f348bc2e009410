#pragma once
// Whether a finger on an object's centre reaches it, as a person tapping the screen would:
// the centre of its rectangle on the screen (a screen-space canvas's rect, or a world-space
// one's as the cameras draw it: in VR mode in the eye it is drawn in), and the press
// target the current input module's raycast finds there (for a gaze module, what its
// pointer is on). Main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>

#include "engine/Object.h"

namespace engine::ui {

struct TapCheck {
  bool reachable = false;
  // The screen point of the tap (pixels, origin top left); set whenever the object has a
  // place on the screen, also when the tap would not reach it.
  std::optional<glm::vec2> point;
  // Why not, when not: "not clickable", "not interactable", "transparent", "off the screen
  // (...)", "covered by NAME", "not a raycast target (...)", "not under the head's pointer
  // (...)" (a gaze module), "no event system takes taps".
  std::string why;
};

// The centre of the object's rectangle on the screen; none without a RectTransform or,
// for a world-space canvas, when no camera draws it in front of itself.
std::optional<glm::vec2> ScreenCentreOf(const std::shared_ptr<Object>& object);

// The checks in order: a click handler on the object or above it, which takes clicks and
// whose canvas groups are interactable; a visible group alpha; the centre on the screen;
// the press target there, whose click handler must be the object's.
TapCheck CheckTap(const std::shared_ptr<Object>& object);

}  // namespace engine::ui
