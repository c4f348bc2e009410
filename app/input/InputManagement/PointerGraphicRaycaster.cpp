/*
 * Gates the standard graphic raycast behind the laser's hit, and brings the event system's
 * selection into line with the hovered objects before delegating to it. Awake has to find myCanvas
 * first, since ownership of a hit is judged by comparing canvases.
 */
#include "input/InputManagement/PointerGraphicRaycaster.h"

#include <algorithm>

#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"

namespace Varnok {

void PointerGraphicRaycaster::Awake() {
  myCanvas = engine::ui::Canvas::Of(gameObject());
  if (myCanvas && !myCanvas->worldCamera) myCanvas->worldCamera = engine::render::Camera::main();
}

void PointerGraphicRaycaster::Raycast(const engine::ui::PointerEventData& eventData,
                                      std::vector<engine::ui::RaycastResult>& results) {
  if (!LaserHit.IsOverObject) return;
  if (!isSceneElementCanvas && !isAnalyticsScreen) {
    auto hit = LaserHit.Object.lock();
    if (!hit || engine::ui::Canvas::Of(hit) != myCanvas) {
      pointingAtCanvas_ = false;
      return;
    }
  }
  pointingAtCanvas_ = true;
  auto es = engine::ui::EventSystem::current();
  if (es) {
    auto selected = es->currentSelectedGameObject();
    // objectsUnderPointer still holds the hovered list of the last call that got past the gate; a
    // selection outside it is dropped.
    if (selected && std::find(objectsUnderPointer.begin(), objectsUnderPointer.end(), selected) == objectsUnderPointer.end())
      es->SetSelectedGameObject(nullptr);
    for (auto& o : eventData.hovered) {
      auto graphic = o ? o->GetComponent<engine::ui::Graphic>() : nullptr;
      // The first qualifying object in hovered order becomes the selection.
      if (graphic && graphic->depth() != -1 && graphic->raycastTarget && o->GetComponent<engine::ui::Selectable>()) {
        es->SetSelectedGameObject(o);
        break;
      }
    }
  }
  engine::ui::PointerEventData copy = eventData;
  copy.hovered.clear();
  GraphicRaycaster::Raycast(copy, results);
  objectsUnderPointer = eventData.hovered;
}

}  // namespace Varnok
