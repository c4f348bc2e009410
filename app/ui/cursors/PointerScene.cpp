/*
 * Builds the viewer's cursor objects in code and hands back their components. Each cursor is a
 * world-space canvas 100 units wide, shrunk by its object's scale, or by the cursor component at
 * run time. Start reads scales and references, so the centre cursor and the reticle are filled in
 * while inactive and activated last. The gaze controls are attached at the end and are not part of
 * the returned scene.
 */
#include "ui/cursors/PointerScene.h"

#include "engine/Layers.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/gaze/GazeDwell.h"

namespace Varnok {

namespace {
namespace ui = engine::ui;

// A small world-space canvas with one round image.
std::shared_ptr<engine::Object> WorldImage(const std::string& name, const std::shared_ptr<engine::Object>& parent,
                                           std::shared_ptr<ui::Image>* image) {
  auto o = engine::Object::Create(name, parent);
  o->layer = engine::LayerMask::NameToLayer("UI");
  o->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
  // The rectangle runs from -50 to 50 on both axes, which centres the canvas on the object's
  // origin, the point the cursors are positioned by.
  ui::RectTransform::Of(o)->SetRect({-50, -50}, {100, 100});
  // The image sits on a child that fills the canvas, and it is no raycast target, so the cursor
  // does not catch the UI rays meant for what lies behind it.
  auto child = engine::Object::Create(name + "Image", o);
  child->layer = o->layer;
  ui::RectTransform::Of(child)->Stretch();
  *image = child->AddComponent<ui::Image>();
  (*image)->raycastTarget = false;
  return o;
}
}  // namespace

PointerScene PointerScene::Build(const std::shared_ptr<engine::render::Camera>& centerEye,
                                 const std::shared_ptr<engine::Object>& head,
                                 const std::vector<std::shared_ptr<engine::Object>>& dwellControls) {
  PointerScene scene;
  std::shared_ptr<ui::Image> image;

  // Built inactive so their Start sees every reference set.
  auto cursor = WorldImage("NonVRCenterCursor", centerEye->gameObject(), &image);
  cursor->SetActive(false);
  // One unit ahead of the centre eye. As a child of the camera's object it follows the view
  // without code of its own.
  cursor->localPosition = {0, 0, 1};
  scene.centerCursor = cursor->AddComponent<NonVRCenterCursor>();
  scene.centerCursor->mainCamera = centerEye;
  // The component's default mask is 0, which selects no layer, so the ray needs these names to
  // find anything.
  scene.centerCursor->_raycastLayers =
      engine::LayerMask::GetMask({"UI", "SpecialUIDrag", "SpecialUIDragAndTap", "TransparentSpot"});
  cursor->SetActive(true);

  // Has no parent because Pano::Pointer sets its world position and rotation itself. The image
  // returned here is not passed on, as Start looks it up among the children.
  auto reticle = WorldImage("PanoPointer", nullptr, &image);
  reticle->SetActive(false);
  // Must be set before activation: Start stores it as the base that Update multiplies by distance.
  // At this scale the canvas is 0.05 units wide.
  reticle->localScale = glm::vec3(0.0005f);
  scene.reticle = reticle->AddComponent<Pano::Pointer>();
  // With a group present, showing and hiding go through the tween and the image's own fade runs
  // just once.
  scene.reticle->_canvasGroup = reticle->AddComponent<ui::CanvasGroup>();
  scene.reticle->mainCamera = centerEye;
  scene.reticle->head = head;
  reticle->SetActive(true);

  // The ring is the fill image on the cursor's own object.
  auto ring = engine::Object::Create("GazeLoadingCursor", head);
  ring->layer = engine::LayerMask::NameToLayer("UI");
  ring->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
  ui::RectTransform::Of(ring)->SetRect({-50, -50}, {100, 100});
  ring->localPosition = {0, 0, 1};
  // Makes the ring 0.06 units wide, at a fixed distance and size under the head.
  ring->localScale = glm::vec3(0.0006f);
  auto ringImage = ring->AddComponent<ui::Image>();
  ringImage->raycastTarget = false;
  ringImage->fillAmount = 0;
  // Left active so it registers as the one ring; it hides itself then.
  scene.loadingCursor = ring->AddComponent<GazeLoadingCursor>();

  // Null entries are skipped, so callers may pass controls that were not created.
  for (const auto& control : dwellControls)
    if (control) control->AddComponent<GazeUIControl>()->RequireVRMode = true;
  return scene;
}

}  // namespace Varnok
