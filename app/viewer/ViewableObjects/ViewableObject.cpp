/*
 * Makes content tiles and keeps their look and clickability up to date. CreateFromTemplate
 * registers the templates on first use, looks up the path for the type and instantiates the tree
 * that BuildTile makes. Enabling that tree runs OnEnable, which connects the buttons to the tile's
 * events. Configure then fills the tile from a viewable and can be called again, while the lock
 * methods decide whether the main button responds.
 */
#include "viewer/ViewableObjects/ViewableObject.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "ui/gaze/GazeDwell.h"
#include "viewer/ViewableObjects/GifAnimator.h"
#include "viewer/content_model/IViewable.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

bool ViewableObject::s_templatesLoaded = false;

// A function-local static is built on first use, so the map does not depend on the initialisation
// order of other globals.
std::map<ViewableType, std::string>& ViewableObject::Templates() {
  static std::map<ViewableType, std::string> templates;
  return templates;
}

std::shared_ptr<ViewableObject> ViewableObject::CreateFromTemplate(ViewableType type) {
  // The flag is shared by all tiles, so the paths are set up once and later calls go straight to
  // the lookup.
  if (!s_templatesLoaded) {
    // The templates are this build's own assets, registered unless registered before.
    RegisterMissingViewableTemplates();
    Templates()[ViewableType::Pano] = nonVR_PANO_VIEWABLE_RESOURCE;
    Templates()[ViewableType::Gallery] = nonVR_GALLERY_VIEWABLE_RESOURCE;
    Templates()[ViewableType::Project] = PROJECT_VIEWABLE_RESOURCE;
    s_templatesLoaded = true;
  }
  auto it = Templates().find(type);
  if (it == Templates().end()) return nullptr;
  auto object = engine::Resources::Instantiate(it->second);
  if (!object) {
    engine::Log::Error("Tile template missing: " + it->second);
    return nullptr;
  }
  return object->GetComponent<ViewableObject>();
}

void ViewableObject::Configure(const IViewable& viewable) {
  auto thumbnail = viewable.Thumbnail();
  auto sprite = thumbnail ? engine::ui::Sprite::FromTexture(thumbnail->Texture()) : nullptr;
  // The old sprite is destroyed only if it is a different one; otherwise the sprite about to be
  // shown would be lost.
  if (m_thumbnailSprite && m_thumbnailSprite != sprite) m_thumbnailSprite->Destroy();
  m_thumbnailSprite = sprite;
  if (Thumbnail) Thumbnail->overrideSprite = m_thumbnailSprite;
  if (NameLabel) NameLabel->text = viewable.Name();
  // A viewable that gives no source leaves the earlier ContentSource in place. This has to precede
  // the next line, which decides on the updated value.
  if (auto source = viewable.SourceOfContent()) ContentSource = *source;
  SetRemovability(viewable.IsRemovable() && ContentSource != ViewableSource::RemoteWebPortal);

  // Stricter than Animate's own test: a GIF with two textures would pass there but stays a still
  // image here, while one with three is animated.
  if (thumbnail && thumbnail->Mime == "image/gif" && thumbnail->Textures && thumbnail->Textures->size() > 2 &&
      Thumbnail) {
    auto target = Thumbnail->gameObject();
    auto animator = target->GetComponent<GifAnimator>();
    // Reuses the animator from an earlier Configure, so two of them do not compete for the same
    // image.
    if (!animator) animator = target->AddComponent<GifAnimator>();
    // Animate enables it again only if the picture has matching frame times.
    animator->SetEnabled(false);
    animator->Animate(thumbnail, Thumbnail);
  }
}

void ViewableObject::SetRemovability(bool isRemovable) {
  if (RemovalButton)
    if (auto object = RemovalButton->gameObject()) object->SetActive(isRemovable);
}

void ViewableObject::SetActive(bool active) {
  if (Button) Button->interactable = active;
}

// Locks are bits, so different holders can lock independently. With bits 1 and 2 both set,
// removing 1 leaves 2 and the button stays off until that is removed too.
void ViewableObject::Lock(ViewableLocks locks) {
  m_locks = m_locks | locks;
  SetActive(m_locks == ViewableLocks::Unlocked);
}

void ViewableObject::RemoveLock(ViewableLocks locks) {
  m_locks = m_locks & ~locks;
  SetActive(m_locks == ViewableLocks::Unlocked);
}

void ViewableObject::OnEnable() {
  // A tile can be enabled many times; without this flag each time would add handlers, and one
  // click would raise the event repeatedly.
  if (m_wired) return;
  m_wired = true;
  // The handlers hold a weak reference, so the buttons do not keep the tile alive, and a click
  // after it is gone does nothing.
  auto self = engine::WeakSelf(this);
  if (Button)
    Button->onClick += [self] {
      if (auto tile = engine::Live(self)) tile->E_OnSelected();
    };
  if (RemovalButton)
    RemovalButton->onClick += [self] {
      if (auto tile = engine::Live(self)) tile->E_Remove();
    };
}

void ViewableObject::OnDestroy() {
  if (m_thumbnailSprite) m_thumbnailSprite->Destroy();
}

// ---- tile templates ----

namespace {

constexpr glm::vec2 kTileSize{240.0f, 180.0f};

std::shared_ptr<engine::Object> Child(const std::string& name, const std::shared_ptr<engine::Object>& parent) {
  auto object = engine::Object::Create(name, parent);
  engine::ui::RectTransform::Of(object);
  return object;
}

// Tile tree: root (tile, animator) > Button (background) > Thumbnail, NameLabel; and
// root > RemovalButton, outside the main button so its clicks stay its own.
std::shared_ptr<engine::Object> BuildTile(const std::string& name, bool removable) {
  auto root = engine::Object::Create(name);
  // Built inactive, so the tile is first enabled with its fields set.
  root->SetActive(false);
  engine::ui::RectTransform::Of(root)->SetRect({0.0f, 0.0f}, kTileSize);
  auto tile = root->AddComponent<ViewableObject>();

  auto animator = root->AddComponent<engine::ui::Animator>();
  for (const char* state : {"Normal", "Highlighted", "Pressed", "Disabled"}) animator->AddTransition("", state, state);
  tile->Animator = animator;

  auto button = Child("Button", root);
  button->AddComponent<engine::ui::Image>()->color = engine::Color{0.16f, 0.17f, 0.2f, 1.0f};
  tile->Button = button->AddComponent<engine::ui::Button>();
  // In phone VR mode a look resting on the tile clicks it.
  button->AddComponent<GazeUIControl>()->RequireVRMode = true;

  auto thumbnail = Child("Thumbnail", button);
  auto rect = engine::ui::RectTransform::Of(thumbnail);
  rect->anchorMin = {0.0f, 0.0f};
  // The thumbnail takes anchors 0 to 0.8 of the height and the label 0.8 to 1, so the two meet
  // without overlapping.
  rect->anchorMax = {1.0f, 0.8f};
  tile->Thumbnail = thumbnail->AddComponent<engine::ui::SpriteImage>();
  // Takes no pointer hits itself, leaving them to the button it lies on.
  tile->Thumbnail->raycastTarget = false;

  auto label = Child("NameLabel", button);
  rect = engine::ui::RectTransform::Of(label);
  rect->anchorMin = {0.0f, 0.8f};
  rect->anchorMax = {1.0f, 1.0f};
  tile->NameLabel = label->AddComponent<engine::ui::Text>();
  tile->NameLabel->fontSize = 20;
  tile->NameLabel->raycastTarget = false;

  auto removal = Child("RemovalButton", root);
  // 240 - 40 = 200, so the 40-wide button spans 200 to 240 and ends flush with the tile's edge.
  engine::ui::RectTransform::Of(removal)->SetRect({kTileSize.x - 40.0f, 0.0f}, {40.0f, 40.0f});
  removal->AddComponent<engine::ui::Image>();
  tile->RemovalButton = removal->AddComponent<engine::ui::Button>();
  // Only the starting state, which Configure later sets from the viewable. An inactive button is
  // still wired, as OnEnable tests just the pointer.
  removal->SetActive(removable);
  // Comes last because OnEnable wires the buttons it finds and does so once: a button assigned
  // after that would never raise its event.
  root->SetActive(true);
  return root;
}

}  // namespace

namespace {
struct TemplateEntry {
  const char* path;
  const char* name;
  bool removable;
};
constexpr TemplateEntry kTemplates[] = {
    {ViewableObject::nonVR_PANO_VIEWABLE_RESOURCE, "PanoViewObjectNonVR", true},
    {ViewableObject::nonVR_GALLERY_VIEWABLE_RESOURCE, "GalleryViewObjectNonVR", true},
    {ViewableObject::PROJECT_VIEWABLE_RESOURCE, "ProjectViewObject", false},
};
void Register(const TemplateEntry& entry) {
  // The entry is captured by value, so the builder does not depend on the reference passed in.
  engine::Resources::RegisterTemplate(entry.path, [entry] { return BuildTile(entry.name, entry.removable); });
}
}  // namespace

void RegisterViewableTemplates() {
  for (auto& entry : kTemplates) Register(entry);
}

// Leaves a template alone if its path is already taken, so one registered earlier under the same
// path stays in use.
void RegisterMissingViewableTemplates() {
  for (auto& entry : kTemplates)
    if (!engine::Resources::HasTemplate(entry.path)) Register(entry);
}

}  // namespace Varnok::Pano
