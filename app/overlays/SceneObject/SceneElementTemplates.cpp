#include "overlays/SceneObject/SceneElementTemplates.h"

#include "engine/Assets.h"
#include "engine/Layers.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Physics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "overlays/SceneObject/WarpManager.h"
#include "overlays/SceneObject/WarpViewObject.h"
#include "ui/widgets/ImageFillProgressor.h"

namespace Varnok::Pano {

namespace {

using engine::Object;

// The warp's local units: its icon is 200 across; the root scale makes that about 0.35 at
// the base radius.
constexpr float kRootScale = 0.00175f;
constexpr float kIcon = 200, kCatcher = 230;
constexpr float kLabelTop = 112, kLabelHeight = 44;
constexpr float kNameWidth = 560;  // the name's rect, in its own (half-size) units
constexpr int kNameFontSize = 56;

std::shared_ptr<Object> Node(const std::string& name, const std::shared_ptr<Object>& parent, glm::vec2 position,
                             glm::vec2 size) {
  auto o = Object::Create(name, parent);
  o->layer = engine::LayerMask::NameToLayer("UI");
  engine::ui::RectTransform::Of(o)->SetRect(position, size);
  return o;
}

std::shared_ptr<Object> BuildWarpView() {
  auto root = Object::Create("WarpViewObject");
  root->layer = engine::LayerMask::NameToLayer("UI");
  root->localScale = glm::vec3(kRootScale);
  // The root looks at the sphere's centre; the view turns back so its face is seen.
  auto viewObject = Object::Create("View", root);
  viewObject->layer = root->layer;
  viewObject->localRotation = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));

  auto animator = viewObject->AddComponent<engine::ui::Animator>();
  animator->AddState("Normal");
  animator->AddState("Removal");
  animator->AddTransition("", "Normal", "Normal");
  animator->AddTransition("", "Removal", "Removal");
  viewObject->AddComponent<engine::ui::CanvasGroup>();
  viewObject->AddComponent<engine::ui::Button>();
  auto fill = viewObject->AddComponent<ImageFillProgressor>();
  auto view = viewObject->AddComponent<WarpViewObject>();

  auto catcher = Node("CursorCatcher", viewObject, {-kCatcher / 2, -kCatcher / 2}, {kCatcher, kCatcher});
  auto catcherImage = catcher->AddComponent<engine::ui::Image>();
  catcherImage->color = {1, 1, 1, 0};
  // What the VR laser pointer's ray hits.
  catcher->AddComponent<engine::ui::RectCollider>();
  view->cursorCatcherTransform = catcher;

  auto icon = Node("Icon", viewObject, {-kIcon / 2, -kIcon / 2}, {kIcon, kIcon});
  view->WarpImage = icon->AddComponent<engine::ui::SpriteImage>();
  view->WarpImage->sprite = "Icons/warp";

  auto fillObject = Node("Fill", viewObject, {-kIcon / 2, -kIcon / 2}, {kIcon, kIcon});
  auto fillImage = fillObject->AddComponent<engine::ui::Image>();
  fillImage->color = {1, 1, 1, 0};
  fillImage->raycastTarget = false;
  fill->progressImage = fillImage;

  // The name panel: background with its cone, and the name, shown and hidden together.
  auto panel = Object::Create("LabelPanel", viewObject);
  panel->layer = root->layer;
  auto label = Node("Label", panel, {-kNameWidth / 4 - 6, kLabelTop}, {kNameWidth / 2 + 12, kLabelHeight});
  auto background = label->AddComponent<engine::ui::Image>();
  background->color = {0.05f, 0.06f, 0.08f, 0.75f};
  background->raycastTarget = false;
  auto cone = Node("Cone", label, {0, -10}, {0, 10});
  auto& coneRect = *engine::ui::RectTransform::Of(cone);
  coneRect.anchorMin = {0.5f, 0};
  coneRect.anchorMax = {0.5f, 0};
  coneRect.offsetMin = {-8, -10};
  coneRect.offsetMax = {8, 0};
  auto coneImage = cone->AddComponent<engine::ui::Image>();
  coneImage->color = background->color;
  coneImage->raycastTarget = false;

  // The name is laid out at twice its size and drawn at half (a sharper text).
  auto name = Object::Create("Name", panel);
  name->layer = root->layer;
  name->localPosition = {0, -(kLabelTop + kLabelHeight / 2), 0};
  name->localScale = glm::vec3(0.5f);
  engine::ui::RectTransform::Of(name)->SetRect({-kNameWidth / 2, -kLabelHeight}, {kNameWidth, kLabelHeight * 2});
  auto text = name->AddComponent<engine::ui::Text>();
  text->fontSize = kNameFontSize;
  text->color = {1, 1, 1, 1};
  text->raycastTarget = false;
  text->wrap = false;  // a long name is cut to fit, not broken over lines
  return root;
}

}  // namespace

void RegisterSceneElementTemplates() {
  if (!engine::Resources::HasTemplate(WarpManager::templatePath))
    engine::Resources::RegisterTemplate(WarpManager::templatePath, BuildWarpView);
}

}  // namespace Varnok::Pano
