/*
 * Turns pointer frames into calls on UI handlers. Dispatch chooses an input module, which raycasts
 * at the pointer position, takes the front hit and derives enter, exit, down, up, click and drag
 * from it. GraphicRaycaster produces hits by walking the object tree of its canvas, and
 * RaycastComparer orders the hits of all raycasters together. Each pointer id has one
 * PointerEventData that lives across frames, which is how a release finds the object pressed
 * earlier. UpdatePointer has to run first in a frame, since the press, move and drag steps read
 * the position and hit it stores.
 */
#include "engine/ui/EventSystem.h"

#include <algorithm>
#include <functional>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

namespace {

// Pointer pixels (top-left origin) to camera pixels (bottom-left origin).
glm::vec2 ToCameraPixels(glm::vec2 p) { return {p.x, static_cast<float>(Screen::height()) - p.y}; }

// Walks from the hit object up to and including the canvas root. One live, enabled filter that
// refuses the point is enough to reject the hit, so a filter on a parent also limits its children.
bool FiltersAccept(const std::shared_ptr<Object>& object, const std::shared_ptr<Object>& canvasRoot, glm::vec2 point,
                   const std::shared_ptr<render::Camera>& camera) {
  for (auto o = object; o; o = o->parent()) {
    for (auto& c : o->components()) {
      if (!c->alive() || !c->enabled()) continue;
      if (auto f = std::dynamic_pointer_cast<ICanvasRaycastFilter>(c))
        if (!f->IsRaycastLocationValid(point, camera)) return false;
    }
    if (o == canvasRoot) break;
  }
  return true;
}

// Distance along the ray to the quad (corners bl, br, tl, tr), or a negative value.
float IntersectQuad(const Ray& ray, const glm::vec3 c[4], glm::vec3* normal) {
  // Only three corners are read; the fourth is implied by the two edges from the bottom-left one.
  const glm::vec3 u = c[1] - c[0], v = c[2] - c[0];
  glm::vec3 n = glm::cross(u, v);
  const float nn = glm::dot(n, n);
  // A quad with no area has no normal to intersect with.
  if (nn <= 0) return -1;
  const float denom = glm::dot(n, ray.direction);
  // The ray runs parallel to the quad's plane.
  if (denom == 0) return -1;
  const float t = glm::dot(n, c[0] - ray.origin) / denom;
  if (t < 0) return -1;
  const glm::vec3 p = ray.GetPoint(t) - c[0];
  // Position along each edge as a fraction, exact while the edges are perpendicular. With an edge
  // of length 4 and dot(p, u) = 8, a is 8 / 16 = 0.5, the middle.
  const float a = glm::dot(p, u) / glm::dot(u, u), b = glm::dot(p, v) / glm::dot(v, v);
  if (a < 0 || a > 1 || b < 0 || b > 1) return -1;
  *normal = glm::normalize(n);
  return t;
}

}  // namespace

// Returns true when lhs is in front of rhs. Hits of different raycasters are first compared by
// camera depth and canvas priority; whatever is still equal falls through to layer, order, depth,
// distance and finally index.
bool RaycastComparer(const RaycastResult& lhs, const RaycastResult& rhs) {
  if (lhs.module != rhs.module) {
    auto lc = lhs.module ? lhs.module->eventCamera() : nullptr;
    auto rc = rhs.module ? rhs.module->eventCamera() : nullptr;
    // Camera depth decides only if both sides have a camera. A screen canvas reports none, so
    // against it the sort order below decides.
    if (lc && rc && lc->depth != rc->depth) return lc->depth > rc->depth;
    const int ls = lhs.module ? lhs.module->sortOrderPriority() : INT_MIN;
    const int rs = rhs.module ? rhs.module->sortOrderPriority() : INT_MIN;
    if (ls != rs) return ls > rs;
    const int lr = lhs.module ? lhs.module->renderOrderPriority() : INT_MIN;
    const int rr = rhs.module ? rhs.module->renderOrderPriority() : INT_MIN;
    if (lr != rr) return lr > rr;
  }
  if (lhs.sortingLayer != rhs.sortingLayer) return lhs.sortingLayer > rhs.sortingLayer;
  if (lhs.sortingOrder != rhs.sortingOrder) return lhs.sortingOrder > rhs.sortingOrder;
  // Depth is a count that each raycaster starts afresh, so it means nothing between two modules.
  if (lhs.depth != rhs.depth && lhs.module == rhs.module) return lhs.depth > rhs.depth;
  if (lhs.distance != rhs.distance) return lhs.distance < rhs.distance;
  return lhs.index < rhs.index;
}

// Prefers the main camera, then the first enabled one that draws to the screen with a non-empty
// viewport. Null if there is neither, which callers have to handle.
std::shared_ptr<render::Camera> DefaultEventCamera() {
  if (auto main = render::Camera::main()) return main;
  for (auto& c : render::Camera::AllEnabled())
    if (!c->targetTexture && !c->FrameViewports(Screen::width(), Screen::height()).empty()) return c;
  return nullptr;
}

// --- GraphicRaycaster ---

std::shared_ptr<render::Camera> GraphicRaycaster::eventCamera() const {
  // Null has two meanings here: the canvas is not in world space and needs no camera, or it is and
  // no camera was found.
  auto canvas = Canvas::Of(gameObject());
  if (!canvas || !canvas->IsWorldSpace()) return nullptr;
  return canvas->worldCamera ? canvas->worldCamera : DefaultEventCamera();
}

// World-space canvases report INT_MIN, so a screen canvas with any higher order sorts in front of
// them.
int GraphicRaycaster::sortOrderPriority() const {
  auto canvas = Canvas::Of(gameObject());
  return canvas && !canvas->IsWorldSpace() ? canvas->sortingOrder : INT_MIN;
}

int GraphicRaycaster::renderOrderPriority() const { return sortOrderPriority(); }

void GraphicRaycaster::Raycast(glm::vec2 point, std::vector<RaycastResult>& results) {
  PointerEventData data;
  data.position = point;
  Raycast(data, results);
}

// Appends this canvas's hits to results, topmost first. Screen canvases test the pixel position
// against each rect; world canvases cast a ray from the event camera.
void GraphicRaycaster::Raycast(const PointerEventData& eventData, std::vector<RaycastResult>& results) {
  auto root = gameObject();
  if (!root || !root->activeInHierarchy()) return;
  auto canvas = Canvas::Of(root);
  const bool world = canvas && canvas->IsWorldSpace();
  const int order = canvas ? canvas->sortingOrder : 0;
  const glm::vec2 point = eventData.position;
  std::shared_ptr<render::Camera> camera = world ? eventCamera() : nullptr;
  // Without a camera there is no ray, so a world canvas yields no hits.
  if (world && !camera) return;
  Ray ray;
  glm::vec3 cameraForward{0, 0, 1};
  if (world) {
    ray = camera->ScreenPointToRay(ToCameraPixels(point));
    cameraForward = camera->gameObject()->forward();
  }
  auto self = std::static_pointer_cast<BaseRaycaster>(shared_from_this());

  std::vector<RaycastResult> mine;
  // Counts graphics in walk order, parents before children. A root with one graphic and a child
  // with two get 1, 2 and 3, so the child's last graphic ends up first after the sort.
  int depth = 0;
  std::function<void(const std::shared_ptr<Object>&)> visit = [&](const std::shared_ptr<Object>& o) {
    // Skips the whole subtree, as children are reached only through this object.
    if (!o->activeSelf()) return;
    if (o != root && o->GetComponent<Canvas>()) return;  // a nested canvas answers for itself
    for (auto& g : o->GetComponents<Graphic>()) {
      // Counted before the checks below, so graphics that cannot be hit still take a number.
      ++depth;
      if (!g->enabled() || !g->raycastTarget) continue;
      auto rt = o->GetComponent<RectTransform>();
      if (!rt) continue;
      if (!EffectiveGroupState(o).blocksRaycasts) continue;
      RaycastResult r;
      r.gameObject = o;
      r.module = self;
      r.depth = depth;
      r.sortingOrder = order;
      r.screenPosition = point;
      if (world) {
        glm::vec3 corners[4];
        rt->WorldCorners(corners);
        glm::vec3 normal;
        const float t = IntersectQuad(ray, corners, &normal);
        if (t < 0) continue;
        // A dot product above zero means the object's forward points away from the camera, so its
        // front is seen. At zero or below it is edge-on or reversed.
        if (ignoreReversedGraphics && glm::dot(cameraForward, o->forward()) <= 0) continue;
        const glm::vec3 hit = ray.GetPoint(t);
        // The far plane is measured along the camera's forward axis, not along the slanted ray, so
        // t cannot be compared with it directly.
        const float along = glm::dot(hit - camera->gameObject()->position(), cameraForward);
        if (along > camera->farClipPlane) continue;
        r.distance = t;
        r.worldPosition = hit;
        r.worldNormal = -o->forward();
      } else {
        if (!rt->Contains(point)) continue;
        r.worldNormal = {0, 0, -1};
      }
      if (!FiltersAccept(o, root, point, camera)) continue;
      mine.push_back(r);
    }
    for (auto& ch : o->children()) visit(ch);
  };
  visit(root);
  // Drawn later first, as the standard graphic raycast sorts.
  std::stable_sort(mine.begin(), mine.end(), [](const RaycastResult& a, const RaycastResult& b) { return a.depth > b.depth; });
  for (auto& r : mine) {
    // The index is the position in the shared list, which lets RaycastComparer keep this order
    // when all else is equal.
    r.index = static_cast<float>(results.size());
    results.push_back(std::move(r));
  }
}

// --- BaseInputModule / PointerInputModule ---

std::vector<RaycastResult> BaseInputModule::RaycastAllFor(const PointerEventData& data) {
  return EventSystem::RaycastAll(data);
}

// Uses a throwaway PointerEventData, so probing a point leaves the tracked pointers unchanged.
RaycastResult BaseInputModule::PressTargetAt(glm::vec2 screenPoint) {
  PointerEventData data;
  data.position = screenPoint;
  return FindFirstRaycast(RaycastAllFor(data));
}

// Expects results sorted front to back. Gives an empty result if no entry has an object.
RaycastResult BaseInputModule::FindFirstRaycast(const std::vector<RaycastResult>& results) {
  for (auto& r : results)
    if (r.gameObject) return r;
  return {};
}

// Returns null only for an unknown id with create off. The created flag tells UpdatePointer that
// there is no earlier position to measure from.
std::shared_ptr<PointerEventData> PointerInputModule::GetPointerData(int id, bool create, bool* created) {
  if (created) *created = false;
  auto it = pointerData_.find(id);
  if (it != pointerData_.end()) return it->second;
  if (!create) return nullptr;
  auto data = std::make_shared<PointerEventData>();
  data->pointerId = id;
  pointerData_[id] = data;
  if (created) *created = true;
  return data;
}

std::shared_ptr<PointerEventData> PointerInputModule::FindPointerData(int id) const {
  auto it = pointerData_.find(id);
  return it == pointerData_.end() ? nullptr : it->second;
}

void PointerInputModule::RemovePointerData(const std::shared_ptr<PointerEventData>& data) {
  if (data) pointerData_.erase(data->pointerId);
}

void PointerInputModule::DeactivateModule() {
  // Leave every hovered object, as a lifted pointer does.
  for (auto& [id, data] : pointerData_) HandlePointerExitAndEnter(*data, nullptr);
  pointerData_.clear();
}

std::vector<RaycastResult> PointerInputModule::UpdatePointer(PointerEventData& data, glm::vec2 position, bool created) {
  data.Reset();
  // Has to be computed before the position is overwritten: from (10, 10) to (13, 14) gives (3, 4).
  // A new pointer gets zero instead of a jump from its initial position.
  data.delta = created ? glm::vec2(0.0f) : position - data.position;
  data.position = position;
  data.button = InputButton::Left;
  auto results = RaycastAllFor(data);
  data.pointerCurrentRaycast = FindFirstRaycast(results);
  return results;
}

// Clears the selection when the press lands outside the selected object. A press on nothing also
// clears it, since the parent walk then has no steps.
void PointerInputModule::DeselectIfSelectionChanged(const std::shared_ptr<Object>& currentOverGo) {
  auto es = EventSystem::current();
  if (!es) return;
  auto selected = es->currentSelectedGameObject();
  if (!selected) return;
  // Pressing the selected object (or inside it) keeps it selected.
  for (auto o = currentOverGo; o; o = o->parent())
    if (o == selected) return;
  es->SetSelectedGameObject(nullptr);
}

// Sends exits and enters for a change of hovered object, leaving shared ancestors alone. Going
// from Panel/A/Icon to Panel/B, Icon and A get exit, B gets enter, and Panel hears nothing. A null
// newEnter exits everything in hovered.
void PointerInputModule::HandlePointerExitAndEnter(PointerEventData& data, const std::shared_ptr<Object>& newEnter) {
  if (!newEnter || !data.pointerEnter) {
    // Iterates over a copy, because the handlers receive data and could alter its hovered list.
    auto hovered = data.hovered;
    for (auto& h : hovered)
      for (auto& handler : HandlersOn<IPointerExitHandler>(h)) handler->OnPointerExit(data);
    data.hovered.clear();
    if (!newEnter) {
      data.pointerEnter = nullptr;
      return;
    }
  }
  if (data.pointerEnter == newEnter && newEnter) return;

  // The first ancestor of both (objects from it upwards stay entered).
  std::shared_ptr<Object> commonRoot;
  for (auto a = data.pointerEnter; a && !commonRoot; a = a->parent())
    for (auto b = newEnter; b; b = b->parent())
      if (a == b) {
        commonRoot = a;
        break;
      }

  if (data.pointerEnter) {
    // Exits run from the deepest object upwards. With no common ancestor the walk goes on to the
    // top of the hierarchy.
    for (auto t = data.pointerEnter; t && t != commonRoot; t = t->parent()) {
      for (auto& handler : HandlersOn<IPointerExitHandler>(t)) handler->OnPointerExit(data);
      // Dropped from hovered so that a later full leave does not send this object a second exit.
      data.hovered.erase(std::remove(data.hovered.begin(), data.hovered.end(), t), data.hovered.end());
    }
  }
  data.pointerEnter = newEnter;
  for (auto t = newEnter; t && t != commonRoot; t = t->parent()) {
    for (auto& handler : HandlersOn<IPointerEnterHandler>(t)) handler->OnPointerEnter(data);
    // Objects without an enter handler are recorded too, since they may still handle exit.
    data.hovered.push_back(t);
  }
}

// Handles both edges of a press. The two flags are tested separately, so a tap that starts and
// ends within one frame runs the press part and then the release part.
void PointerInputModule::ProcessTouchPress(PointerEventData& data, bool pressed, bool released) {
  auto currentOverGo = data.pointerCurrentRaycast.gameObject;
  if (pressed) {
    data.eligibleForClick = true;
    data.delta = {0, 0};
    data.dragging = false;
    data.useDragThreshold = true;
    data.pressPosition = data.position;
    data.pointerPressRaycast = data.pointerCurrentRaycast;
    // Runs before OnPointerDown, so a selection made by a down handler is not cleared again.
    DeselectIfSelectionChanged(currentOverGo);
    if (data.pointerEnter != currentOverGo) HandlePointerExitAndEnter(data, currentOverGo);

    auto newPressed = GetEventHandler<IPointerDownHandler>(currentOverGo);
    if (newPressed) {
      HandlerOn<IPointerDownHandler>(newPressed)->OnPointerDown(data);
    } else {
      // With no down handler the click handler's object becomes the press target; otherwise the
      // release below would have nothing to click.
      newPressed = GetEventHandler<IPointerClickHandler>(currentOverGo);
    }
    const double now = Time::unscaledTime();
    if (newPressed && newPressed == data.pointerPress && now - data.clickTime < 0.3)
      ++data.clickCount;
    else
      data.clickCount = 1;
    data.clickTime = now;
    data.pointerPress = newPressed;
    data.rawPointerPress = currentOverGo;
    data.pointerDrag = GetEventHandler<IDragHandler>(currentOverGo);
  }
  if (released) {
    // Up goes to the object that was pressed, wherever the pointer is now.
    if (auto up = HandlerOn<IPointerUpHandler>(data.pointerPress)) up->OnPointerUp(data);
    auto clickHandlerObject = GetEventHandler<IPointerClickHandler>(currentOverGo);
    // A click needs press and release to resolve to the same object. Pressing A and releasing over
    // B gives A its up call and nobody a click.
    if (data.pointerPress && data.pointerPress == clickHandlerObject && data.eligibleForClick) {
      auto click = HandlerOn<IPointerClickHandler>(data.pointerPress);
      if (click && click->IsClickable()) click->OnPointerClick();
    }
    data.eligibleForClick = false;
    data.pointerPress = nullptr;
    data.rawPointerPress = nullptr;
    // End is sent only if the drag really began, and after up and click.
    if (data.pointerDrag && data.dragging)
      if (auto end = HandlerOn<IEndDragHandler>(data.pointerDrag)) end->OnEndDrag(data);
    data.dragging = false;
    data.pointerDrag = nullptr;
    // The lifted pointer leaves what it was over.
    HandlePointerExitAndEnter(data, nullptr);
  }
}

void PointerInputModule::ProcessMove(PointerEventData& data) {
  HandlePointerExitAndEnter(data, data.pointerCurrentRaycast.gameObject);
}

// Begins a drag once the pointer is far enough from the press position, then sends OnDrag in that
// same call and on each later move.
void PointerInputModule::ProcessDrag(PointerEventData& data) {
  if (!data.IsPointerMoving() || !data.pointerDrag) return;
  auto es = EventSystem::current();
  const float threshold = es ? static_cast<float>(es->pixelDragThreshold) : 10.0f;
  if (!data.dragging) {
    const glm::vec2 d = data.pressPosition - data.position;
    // Compares squared lengths to avoid a root. With a threshold of 10, an offset of (6, 8) gives
    // 100 and starts the drag; (6, 7) gives 85 and does not.
    if (!data.useDragThreshold || glm::dot(d, d) >= threshold * threshold) {
      if (auto begin = HandlerOn<IBeginDragHandler>(data.pointerDrag)) begin->OnBeginDrag(data);
      data.dragging = true;
    }
  }
  if (data.dragging) {
    // When another object takes the drag, such as a list scrolled by one of its buttons, the
    // pressed object gets its up call early and loses the click. If both are the same object, the
    // click stays possible.
    if (data.pointerPress != data.pointerDrag) {
      if (auto up = HandlerOn<IPointerUpHandler>(data.pointerPress)) up->OnPointerUp(data);
      data.eligibleForClick = false;
      data.pointerPress = nullptr;
      data.rawPointerPress = nullptr;
    }
    if (auto drag = HandlerOn<IDragHandler>(data.pointerDrag)) drag->OnDrag(data);
  }
}

void StandaloneInputModule::Process(const PointerFrame& pointer) {
  auto es = EventSystem::current();
  if (es && !es->isFocused()) return;
  bool created = false;
  auto data = GetPointerData(kMouseLeftId, true, &created);
  UpdatePointer(*data, pointer.position, created);
  ProcessTouchPress(*data, pointer.pressed, pointer.released);
  // A release has already emptied the hover state; ProcessMove would enter the object again.
  if (!pointer.released) {
    ProcessMove(*data);
    ProcessDrag(*data);
  }
}

// --- EventSystem ---

std::shared_ptr<EventSystem> EventSystem::current() { return FindObjectOfType<EventSystem>(); }

// Sorting comes after all active raycasters have appended, because index and canvas priority only
// compare properly across the full list.
std::vector<RaycastResult> EventSystem::RaycastAll(const PointerEventData& data) {
  std::vector<RaycastResult> results;
  for (auto& r : FindObjectsOfType<BaseRaycaster>())
    if (r->IsActive()) r->Raycast(data, results);
  std::stable_sort(results.begin(), results.end(), RaycastComparer);
  return results;
}

std::vector<RaycastResult> EventSystem::RaycastAll(glm::vec2 point) {
  PointerEventData data;
  data.position = point;
  return RaycastAll(data);
}

// The first enabled module that asks to be active wins, then the first enabled one. Null if none
// is enabled.
std::shared_ptr<BaseInputModule> EventSystem::currentInputModule() const {
  auto o = gameObject();
  if (!o) return nullptr;
  std::shared_ptr<BaseInputModule> firstEnabled;
  for (auto& m : o->GetComponents<BaseInputModule>()) {
    if (!m->enabled()) continue;
    if (!firstEnabled) firstEnabled = m;
    if (m->ShouldActivateModule()) return m;
  }
  return firstEnabled;
}

void EventSystem::Dispatch(const PointerFrame& pointer) {
  auto es = current();
  if (!es) return;
  auto module = es->currentInputModule();
  auto previous = es->active_.lock();
  // On a switch the old module leaves its hovered objects before the new one starts. active_ is
  // weak, so a module that has gone away is simply not called.
  if (module != previous) {
    if (previous && previous->alive()) previous->DeactivateModule();
    es->active_ = module;
    if (module) module->ActivateModule();
  }
  if (module) module->Process(pointer);
}

}  // namespace engine::ui
