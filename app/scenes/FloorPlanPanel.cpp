#include "scenes/FloorPlanPanel.h"

#include <glm/gtc/quaternion.hpp>

#include "engine/Layers.h"
#include "engine/ui/Sprite.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/WorldRaycaster.h"
#include "viewer/SceneObject/FloorPlanViewer.h"

namespace scenes {

void BuildFloorPlanPanel(const std::shared_ptr<Object>& head, const std::shared_ptr<Varnok::HUDController>& hudController) {
  auto canvasObject = Object::Create("FloorplanCanvas");
  canvasObject->layer = engine::LayerMask::NameToLayer("UI");
  canvasObject->localScale = glm::vec3(0.001f);
  auto canvas = canvasObject->AddComponent<ui::Canvas>();
  canvas->renderMode = ui::RenderMode::WorldSpace;
  // Its markers take the pointer over the HUD's canvas (10), the burger menu (20),
  // whose button closes the plan, over them.
  canvasObject->AddComponent<Varnok::WorldRaycaster>()->SortOrder = 15;
  auto plan = Object::Create("Plan", canvasObject);
  plan->layer = canvasObject->layer;
  plan->localScale = glm::vec3(0.8f);
  // Not turned: the plan faces the head with its canvas; turned it is seen from behind, its
  // markers and names mirrored.
  ui::RectTransform::Of(plan)->SetRect({-400, -300}, {800, 600});
  auto planImage = plan->AddComponent<ui::SpriteImage>();
  planImage->raycastTarget = false;
  plan->AddComponent<ui::CanvasGroup>()->alpha = 0;
  auto floorPlanObject = Object::Create("FloorPlanViewer");
  floorPlanObject->SetActive(false);
  auto floorPlan = floorPlanObject->AddComponent<Varnok::Pano::FloorPlanViewer>();
  floorPlan->m_FloorplanCanvas = canvasObject;
  floorPlan->m_planImage = planImage;
  floorPlan->m_headTransform = head;
  floorPlan->m_hudController = hudController;
  floorPlan->m_nonVRPositionOffset = 1.2f;
  floorPlan->m_cbdPositionOffset = 1.2f;
  floorPlanObject->SetActive(true);
}

}  // namespace scenes
