#include "viewer/ViewableObjects/ViewableObject.h"

#include "engine/Assets.h"
#include "engine/Log.h"
#include "viewer/ViewableObjects/GifAnimator.h"
#include "viewer/ViewableObjects/ViewableTemplates.h"
#include "viewer/content_model/IViewable.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

bool ViewableObject::s_templatesLoaded = false;

std::map<ViewableType, std::string>& ViewableObject::Templates() {
  static std::map<ViewableType, std::string> templates;
  return templates;
}

std::shared_ptr<ViewableObject> ViewableObject::CreateFromTemplate(ViewableType type) {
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
  if (m_thumbnailSprite && m_thumbnailSprite != sprite) m_thumbnailSprite->Destroy();
  m_thumbnailSprite = sprite;
  if (Thumbnail) Thumbnail->overrideSprite = m_thumbnailSprite;
  if (NameLabel) NameLabel->text = viewable.Name();
  if (auto source = viewable.SourceOfContent()) ContentSource = *source;
  SetRemovability(viewable.IsRemovable() && ContentSource != ViewableSource::RemoteWebPortal);

  if (thumbnail && thumbnail->Mime == "image/gif" && thumbnail->Textures && thumbnail->Textures->size() > 2 &&
      Thumbnail) {
    auto target = Thumbnail->gameObject();
    auto animator = target->GetComponent<GifAnimator>();
    if (!animator) animator = target->AddComponent<GifAnimator>();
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

void ViewableObject::Lock(ViewableLocks locks) {
  m_locks = m_locks | locks;
  SetActive(m_locks == ViewableLocks::Unlocked);
}

void ViewableObject::RemoveLock(ViewableLocks locks) {
  m_locks = m_locks & ~locks;
  SetActive(m_locks == ViewableLocks::Unlocked);
}

void ViewableObject::OnEnable() {
  if (m_wired) return;
  m_wired = true;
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

}  // namespace Varnok::Pano
