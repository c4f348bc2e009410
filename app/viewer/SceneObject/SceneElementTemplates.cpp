#include "viewer/SceneObject/SceneElementTemplates.h"

#include "engine/Assets.h"
#include "engine/Layers.h"
#include "engine/render/Material.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Physics.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Sprite.h"
#include "viewer/SceneObject/TransparentSpotManager.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "viewer/SceneObject/SpotManagers.h"
#include "engine/Engine.h"
#include "engine/video/VideoPlayer.h"
#include <algorithm>
#include "viewer/SceneObject/WarpManager.h"
#include "viewer/SceneObject/WarpViewObject.h"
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

// An animator with these states, each entered by the trigger of its name.
std::shared_ptr<engine::ui::Animator> AddAnimator(const std::shared_ptr<Object>& o, std::initializer_list<const char*> states) {
  auto animator = o->AddComponent<engine::ui::Animator>();
  for (auto* state : states) animator->AddState(state);
  for (auto* state : states) animator->AddTransition("", state, state);
  return animator;
}

std::shared_ptr<Object> ViewRoot(const std::string& name) {
  auto root = Object::Create(name);
  root->layer = engine::LayerMask::NameToLayer("UI");
  root->localScale = glm::vec3(kRootScale);
  auto viewObject = Object::Create("View", root);
  viewObject->layer = root->layer;
  viewObject->localRotation = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
  return root;
}

std::shared_ptr<engine::ui::Image> AddImage(const std::shared_ptr<Object>& o, engine::Color color, bool target) {
  auto image = o->AddComponent<engine::ui::Image>();
  image->color = color;
  image->raycastTarget = target;
  return image;
}

constexpr engine::Color kLabelColor{0.05f, 0.06f, 0.08f, 0.75f};

// The transparent spot's label: text at twice its size drawn at half, over a background.
// Nothing of it catches the pointer; the spot's collider does.
std::shared_ptr<Object> BuildTransparentSpotView() {
  auto root = ViewRoot("TransparentSpotView");
  auto viewObject = root->children().front();
  AddAnimator(viewObject, {"Normal", "Highlighted", "Removal"});
  auto fill = viewObject->AddComponent<ImageFillProgressor>();
  auto view = viewObject->AddComponent<TransparentSpotView>();
  auto panel = Object::Create("LabelPanel", viewObject);
  panel->layer = root->layer;
  auto label = Node("Label", panel, {-kNameWidth / 4 - 6, -kLabelHeight / 2}, {kNameWidth / 2 + 12, kLabelHeight});
  view->labelBackground = AddImage(label, kLabelColor, false);
  auto fillObject = Node("Fill", label, {0, 0}, {kNameWidth / 2 + 12, kLabelHeight});
  fill->progressImage = AddImage(fillObject, {1, 1, 1, 0}, false);
  auto name = Object::Create("Name", panel);
  name->layer = root->layer;
  name->localScale = glm::vec3(0.5f);
  engine::ui::RectTransform::Of(name)->SetRect({-kNameWidth / 2, -kLabelHeight}, {kNameWidth, kLabelHeight * 2});
  auto text = name->AddComponent<engine::ui::Text>();
  text->fontSize = kNameFontSize;
  text->color = {1, 1, 1, 1};
  text->raycastTarget = false;
  text->wrap = false;
  view->Label = text;
  view->LabelObject = panel;
  return root;
}

// Fades a canvas group in while the animator is in one of the shown states, out in any
// other (the opening and closing of a spot's box, picture or screen).
class ShownStateFade : public engine::Component {
 public:
  std::shared_ptr<engine::ui::CanvasGroup> group;
  std::vector<std::string> shownStates;
  bool shownWhilePointerOnImage = false;
  float duration = 0.3f;

  void Bind(const std::shared_ptr<engine::ui::Animator>& animator) {
    std::weak_ptr<engine::Component> weak = weak_from_this();
    animator->onStateEntered += [weak](const std::string& state) {
      auto self = std::static_pointer_cast<ShownStateFade>(weak.lock());
      if (!engine::IsAlive(self)) return;
      self->target_ = std::find(self->shownStates.begin(), self->shownStates.end(), state) != self->shownStates.end() ? 1.0f : 0.0f;
    };
  }
  void Update() override {
    if (!group) return;
    const float step = duration > 0 ? engine::Time::unscaledDeltaTime() / duration : 1.0f;
    group->alpha = group->alpha < target_ ? std::min(target_, group->alpha + step) : std::max(target_, group->alpha - step);
    const bool blocks = group->alpha > 0;
    if (blocks != group->blocksRaycasts || !collidersSet_) SetColliders(group->gameObject(), blocks);
    group->blocksRaycasts = blocks;
  }

 private:
  // The head's physics ray ignores canvas groups: a hidden box or picture would still take it
  // (and the VR reticle would sit on it), so its colliders go with the group's raycasts.
  void SetColliders(const std::shared_ptr<Object>& o, bool on) {
    collidersSet_ = true;
    if (!o) return;
    for (auto& c : o->GetComponents<engine::ui::RectCollider>()) c->SetEnabled(on);
    for (auto& child : o->children()) SetColliders(child, on);
  }
  float target_ = 0;
  bool collidersSet_ = false;
};

std::shared_ptr<ShownStateFade> AddFade(const std::shared_ptr<Object>& view, const std::shared_ptr<engine::ui::Animator>& animator,
                                        const std::shared_ptr<Object>& shown, std::vector<std::string> states) {
  auto group = shown->AddComponent<engine::ui::CanvasGroup>();
  group->alpha = 0;
  group->blocksRaycasts = false;
  auto fade = view->AddComponent<ShownStateFade>();
  fade->group = group;
  fade->shownStates = std::move(states);
  fade->Bind(animator);
  return fade;
}

std::shared_ptr<engine::ui::SpriteImage> AddIcon(const std::shared_ptr<Object>& view, const char* sprite) {
  auto icon = Node("Icon", view, {-kIcon / 2, -kIcon / 2}, {kIcon, kIcon});
  auto image = icon->AddComponent<engine::ui::SpriteImage>();
  image->sprite = sprite;
  icon->AddComponent<engine::ui::RectCollider>();
  return image;
}

constexpr int kInfoFontSize = 30;
constexpr float kBoxBottom = -kIcon / 2 - 20;

// The info spot: its icon, and above it the box (background, text laid out at twice its
// size and drawn at half) and the picture of an HTML description.
std::shared_ptr<Object> BuildInfoSpotView() {
  auto root = ViewRoot("InfoSpotView");
  auto viewObject = root->children().front();
  auto animator = AddAnimator(viewObject, {"Normal", "ManualHighlight", "Removal"});
  auto view = viewObject->AddComponent<InfoSpotView>();
  view->SpotIcon = AddIcon(viewObject, "Icons/info");
  auto box = Object::Create("InfoBox", viewObject);
  box->layer = root->layer;
  auto fade = AddFade(viewObject, animator, box, {"ManualHighlight"});
  view->CanvasGroupAlpha = fade->group;
  auto background = Node("Background", box, {-200, kBoxBottom - 120}, {400, 120});
  AddImage(background, {0.05f, 0.06f, 0.08f, 0.85f}, true)->raycastTarget = true;
  background->AddComponent<engine::ui::RectCollider>();
  auto textObject = Object::Create("Text", box);
  textObject->layer = root->layer;
  textObject->localScale = glm::vec3(0.5f);
  textObject->localPosition = {0, -(kBoxBottom - 60) , 0};
  engine::ui::RectTransform::Of(textObject)->SetRect({-400, -120}, {800, 240});
  auto text = textObject->AddComponent<engine::ui::Text>();
  text->fontSize = kInfoFontSize;
  text->color = {1, 1, 1, 1};
  text->raycastTarget = false;
  text->richText = true;
  view->textGraphicRaycaster = textObject->AddComponent<engine::ui::GraphicRaycaster>();
  view->textGraphicRaycaster->SetEnabled(false);
  auto picture = Node("HtmlImage", box, {-100, kBoxBottom - 200}, {200, 200});
  picture->AddComponent<engine::ui::SpriteImage>();
  picture->AddComponent<InfoSpotHtmlImage>();
  picture->AddComponent<engine::ui::RectCollider>();
  view->graphicRaycaster = picture->AddComponent<engine::ui::GraphicRaycaster>();
  view->graphicRaycaster->SetEnabled(false);
  return root;
}

// The image spot: its icon, and above it the picture, faded in while highlighted.
std::shared_ptr<Object> BuildImageSpotView() {
  auto root = ViewRoot("ImageSpotView");
  auto viewObject = root->children().front();
  auto animator = AddAnimator(viewObject, {"Normal", "ManualHighlight", "Removal"});
  auto view = viewObject->AddComponent<ImageSpotView>();
  view->spotIcon = AddIcon(viewObject, "Icons/image");
  auto picture = Node("Picture", viewObject, {-300, kBoxBottom - 400}, {600, 400});
  // A tap on the open picture is the view's own special input: it reaches the view's tap
  // handler, where the UI layer would keep the tap from starting at all.
  picture->layer = engine::LayerMask::NameToLayer("SpecialUIDragAndTap");
  AddFade(viewObject, animator, picture, {"ManualHighlight"});
  view->SpotImage = picture->AddComponent<engine::ui::SpriteImage>();
  picture->AddComponent<ImageSpotClickHandler>();
  picture->AddComponent<engine::ui::RectCollider>();
  view->graphicRaycaster = picture->AddComponent<engine::ui::GraphicRaycaster>();
  view->graphicRaycaster->SetEnabled(false);
  return root;
}

// The video spot: its icon, its player and above it the screen, shown while highlighted.
std::shared_ptr<Object> BuildVideoSpotView() {
  auto root = ViewRoot("VideoSpotView");
  auto viewObject = root->children().front();
  auto animator = AddAnimator(viewObject, {"Normal", "Highlighted", "Hide", "Removal"});
  viewObject->AddComponent<engine::video::VideoPlayer>();
  auto view = viewObject->AddComponent<VideoSpotView>();
  view->spotImage = AddIcon(viewObject, "Icons/video");
  // 640 x 360 above the icon, laid out at a hundred times that and shown at 0.01.
  auto screen = Object::Create("Screen", viewObject);
  screen->layer = root->layer;
  screen->localScale = glm::vec3(VideoSpotView::kScreenScale);
  screen->localPosition = {0, -(kBoxBottom - 180), 0};
  engine::ui::RectTransform::Of(screen)->SetRect({-32000, -18000}, {64000, 36000});
  AddFade(viewObject, animator, screen, {"Highlighted"});
  view->_image = screen->AddComponent<engine::ui::SpriteImage>();
  view->_image->material = std::make_shared<engine::render::Material>("Unlit/Texture");
  screen->AddComponent<VideoSpotClickHandler>();
  screen->AddComponent<engine::ui::RectCollider>();
  return root;
}

// A warp marker of the floor plan: a dot with its dwell fill, and the name above it.
std::shared_ptr<Object> BuildFloorPlanWarp() {
  constexpr float kDot = 36, kNameWidth = 240;
  auto root = Object::Create("FloorPlanWarp");
  root->layer = engine::LayerMask::NameToLayer("UI");
  engine::ui::RectTransform::Of(root)->SetRect({-kDot / 2, -kDot / 2}, {kDot, kDot});
  root->AddComponent<engine::ui::Button>();
  auto catcher = AddImage(root, {1, 1, 1, 0}, true);
  (void)catcher;
  root->AddComponent<engine::ui::RectCollider>();
  auto marker = root->AddComponent<FloorPlanWarp>();
  auto dot = Node("Dot", root, {0, 0}, {kDot, kDot});
  marker->m_floorplanWarpImage = dot->AddComponent<engine::ui::SpriteImage>();
  marker->m_floorplanWarpImage->color = {0.0f, 0.67f, 1.0f, 1.0f};
  marker->m_floorplanWarpImage->raycastTarget = false;
  marker->m_centralPoint = dot;
  auto fill = root->AddComponent<ImageFillProgressor>();
  fill->progressImage = AddImage(Node("Fill", root, {0, 0}, {kDot, kDot}), {1, 1, 1, 0}, false);
  marker->m_pointFillProgressor = fill;
  auto labelPanel = Node("LabelPanel", root, {kDot / 2 - kNameWidth / 2, -30}, {kNameWidth, 26});
  marker->m_labelCanvasGroup = labelPanel->AddComponent<engine::ui::CanvasGroup>();
  marker->m_labelCanvasGroup->alpha = 0;
  marker->m_labelBackground = AddImage(labelPanel, kLabelColor, false);
  auto name = Node("Name", labelPanel, {0, 0}, {kNameWidth, 26});
  marker->m_nameLabel = name->AddComponent<engine::ui::Text>();
  marker->m_nameLabel->fontSize = 18;
  marker->m_nameLabel->wrap = false;
  marker->m_nameLabel->raycastTarget = false;
  return root;
}

}  // namespace

void RegisterSceneElementTemplates() {
  const std::pair<const char*, engine::Resources::Template> templates[] = {
      {InfoSpotManager::templatePath, BuildInfoSpotView},
      {ImageSpotManager::templatePath, BuildImageSpotView},
      {VideoSpotManager::templatePath, BuildVideoSpotView},
      {FloorPlanWarp::templatePath, BuildFloorPlanWarp},
  };
  for (auto& [path, builder] : templates)
    if (!engine::Resources::HasTemplate(path)) engine::Resources::RegisterTemplate(path, builder);
  if (!engine::Resources::HasTemplate(WarpManager::templatePath))
    engine::Resources::RegisterTemplate(WarpManager::templatePath, BuildWarpView);
  if (!engine::Resources::HasTemplate(TransparentSpotManager::templatePath))
    engine::Resources::RegisterTemplate(TransparentSpotManager::templatePath, BuildTransparentSpotView);
}

}  // namespace Varnok::Pano
