/*
 * Tells whether a tap aimed at an object's centre would reach it and, if not, names the first
 * reason found. CheckTap goes from the object's click handler and canvas groups to its place on
 * screen and last to the input module's raycast. ScreenCentreOf supplies the point, reading it
 * from the rect for screen canvases and projecting it through cameras for world-space ones. Screen
 * points have y down, whereas Project answers in frame pixels with y up.
 */
#include "engine/ui/TapCheck.h"

#include <cmath>

#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {
namespace {

std::string PointText(glm::vec2 p) {
  return std::to_string(static_cast<int>(std::lround(p.x))) + "," + std::to_string(static_cast<int>(std::lround(p.y)));
}

bool OnScreen(glm::vec2 p) {
  return p.x >= 0 && p.y >= 0 && p.x < static_cast<float>(Screen::width()) && p.y < static_cast<float>(Screen::height());
}

// A world point on the frame as one camera draws it into one viewport (frame pixels, origin
// bottom left); none behind the camera.
std::optional<glm::vec2> Project(const render::Camera& camera, const Rect& viewport, const glm::vec3& world) {
  const glm::vec4 view = camera.worldToCameraMatrix() * glm::vec4(world, 1.0f);
  // Points ahead have positive z in this view space, so zero or less lies level with the camera or
  // behind it.
  if (view.z <= 0) return std::nullopt;
  const glm::vec4 clip = camera.ProjectionMatrix(camera.AspectFor(viewport)) * view;
  if (clip.w == 0.0f) return std::nullopt;
  const glm::vec3 ndc = glm::vec3(clip) / clip.w;
  // Normalized -1 to 1 becomes 0 to 1 across the viewport, so 0 lands in its middle.
  return glm::vec2{viewport.x + (ndc.x * 0.5f + 0.5f) * viewport.width,
                   viewport.y + (ndc.y * 0.5f + 0.5f) * viewport.height};
}

bool Inside(const Rect& r, glm::vec2 p) { return p.x >= r.x && p.y >= r.y && p.x < r.x + r.width && p.y < r.y + r.height; }

std::shared_ptr<Object> HandlerObject(const std::shared_ptr<IPointerClickHandler>& handler) {
  // Casts across from the interface to the component that implements it; a null handler gives
  // null.
  auto* component = dynamic_cast<Component*>(handler.get());
  return component ? component->gameObject() : nullptr;
}

}  // namespace

// Empty without a RectTransform, or when no camera considered has the centre in front of it. A
// point outside the views is still returned, which lets CheckTap report where it lies.
std::optional<glm::vec2> ScreenCentreOf(const std::shared_ptr<Object>& object) {
  auto rt = object ? object->GetComponent<RectTransform>() : nullptr;
  if (!rt) return std::nullopt;
  auto canvas = Canvas::Of(object);
  if (!canvas || !canvas->IsWorldSpace()) {
    const Rect r = rt->ScreenRect();
    return glm::vec2{r.x + r.width / 2, r.y + r.height / 2};
  }
  glm::vec3 corners[4];
  rt->WorldCorners(corners);
  const glm::vec3 centre = (corners[0] + corners[1] + corners[2] + corners[3]) * 0.25f;
  const float height = static_cast<float>(Screen::height());
  // Every view the cameras draw of it, the first eye first; a view that shows it wins.
  std::optional<glm::vec2> first;
  auto consider = [&](const render::Camera& camera, const Rect& viewport) -> bool {
    auto p = Project(camera, viewport, centre);
    if (!p) return false;
    const glm::vec2 top{p->x, height - p->y};
    // Kept as a fallback until a view really contains the point.
    if (!first) first = top;
    if (Inside(viewport, *p)) {
      first = top;
      return true;
    }
    return false;
  };
  if (XRSettings::enabled) {
    // Shifting by 32 or more is undefined, so a layer out of range gets no bit and matches no
    // camera.
    const uint32_t bit = object->layer >= 0 && object->layer < 32 ? 1u << object->layer : 0u;
    for (auto& camera : render::Camera::AllEnabled()) {
      if (!(camera->cullingMask & bit)) continue;
      for (const Rect& vp : camera->FrameViewports(Screen::width(), Screen::height()))
        if (consider(*camera, vp)) return first;
    }
    return first;
  }
  auto camera = canvas->worldCamera ? canvas->worldCamera : DefaultEventCamera();
  if (!camera) return std::nullopt;
  consider(*camera, camera->pixelRect());
  return first;
}

TapCheck CheckTap(const std::shared_ptr<Object>& object) {
  TapCheck check;
  auto handler = IsAlive(object) ? FindClickHandler(object) : nullptr;
  if (!handler) {
    check.why = "not clickable";
    return check;
  }
  // Filled in before the checks that follow, so a failed result can carry the point too.
  check.point = ScreenCentreOf(object);
  if (!handler->IsClickable() || !EffectiveGroupState(object).interactable) {
    check.why = "not interactable";
    return check;
  }
  if (!EffectiveGroupState(object).blocksRaycasts) {
    check.why = "not interactable (its canvas group lets taps through)";
    return check;
  }
  if (EffectiveGroupState(object).alpha <= 0.01f) {
    check.why = "transparent";
    return check;
  }
  if (!check.point) {
    check.why = "off the screen (no camera shows it)";
    return check;
  }
  if (!OnScreen(*check.point)) {
    check.why = "off the screen (its centre " + PointText(*check.point) + " lies outside the " +
                std::to_string(Screen::width()) + "x" + std::to_string(Screen::height()) + " screen)";
    return check;
  }
  auto es = EventSystem::current();
  auto module = es ? es->currentInputModule() : nullptr;
  if (!module) {
    check.why = "no event system takes taps";
    return check;
  }
  const RaycastResult hit = module->PressTargetAt(*check.point);
  // Handlers are compared by their objects, since the object hit may be a different one from the
  // object that handles the click.
  const auto mine = HandlerObject(handler);
  if (!module->PressesUnderTheFinger()) {
    // A touch anywhere presses what the head's pointer is on.
    const auto taker = hit.gameObject ? HandlerObject(FindClickHandler(hit.gameObject)) : nullptr;
    // taker is tested first because two nulls would compare equal.
    if (taker && taker == mine) {
      check.reachable = true;
    } else {
      // Names the handler's object if there is one, else the object hit, else nothing.
      check.why = "not under the head's pointer (it points at " +
                  (hit.gameObject ? (taker ? taker->name() : hit.gameObject->name()) : std::string("nothing")) + ")";
    }
    return check;
  }
  if (!hit.gameObject) {
    check.why = "not a raycast target (nothing takes the tap at " + PointText(*check.point) + ")";
    return check;
  }
  const auto taker = HandlerObject(FindClickHandler(hit.gameObject));
  if (taker != mine) {
    check.why = "covered by " + (taker ? taker->name() : hit.gameObject->name());
    // When the hit object is not the taker itself, both are named, as in "covered by Popup (its
    // Panel)".
    if (taker && taker != hit.gameObject) check.why += " (its " + hit.gameObject->name() + ")";
    return check;
  }
  check.reachable = true;
  return check;
}

}  // namespace engine::ui
