#pragma once
// A tile of the content list: thumbnail, name label, main button and removal button, made
// from the tile template of its content's kind and owned by that content record.
//
// The template's builder sets the fields below. Once the tile is first enabled, the main
// button raises E_OnSelected and the removal button E_Remove. The main button is clickable
// exactly while no lock bit is set (Lock / RemoveLock) and SetActive allows it. The tile
// owns the sprite it shows: configuring again replaces it, destroying the tile destroys
// it. Main thread only.
//
// The tile templates are loaded by path ("Viewables/PanoViewObjectNonVR",
// "Viewables/GalleryViewObjectNonVR", "Viewables/ProjectViewObject"), as builders of
// object trees registered with engine::Resources. The first tile made registers those not
// registered yet.
#include <map>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Sprite.h"
#include "viewer/content_model/ContentEnums.h"

namespace Varnok::Pano {

class IViewable;

class ViewableObject : public engine::Component {
 public:
  static constexpr const char* nonVR_PANO_VIEWABLE_RESOURCE = "Viewables/PanoViewObjectNonVR";
  static constexpr const char* nonVR_GALLERY_VIEWABLE_RESOURCE = "Viewables/GalleryViewObjectNonVR";
  static constexpr const char* PROJECT_VIEWABLE_RESOURCE = "Viewables/ProjectViewObject";
  static constexpr const char* PANO_VIEWABLE_RESOURCE = "Viewables/PanoViewObject";        // declared, not loaded
  static constexpr const char* GALLERY_VIEWABLE_RESOURCE = "Viewables/GalleryViewObject";  // declared, not loaded

  // A new tile from the template of `type`; none for VideoPano (no template) or when the
  // template is not registered.
  static std::shared_ptr<ViewableObject> CreateFromTemplate(ViewableType type);

  engine::Delegate<void()> E_OnSelected;
  engine::Delegate<void()> E_Remove;

  std::shared_ptr<engine::ui::SpriteImage> Thumbnail;
  std::shared_ptr<engine::ui::Button> Button;
  std::shared_ptr<engine::ui::Button> RemovalButton;
  std::shared_ptr<engine::ui::Animator> Animator;
  std::shared_ptr<engine::ui::Text> NameLabel;

  ViewableSource ContentSource = ViewableSource::Unknown;
  ViewableLocks Locks() const { return m_locks; }
  void SetLocks(ViewableLocks locks) { m_locks = locks; }

  // Thumbnail sprite, name, source and removal button from the viewable; a GIF thumbnail
  // with more than two textures gets a GifAnimator on the thumbnail image.
  void Configure(const IViewable& viewable);
  void SetRemovability(bool isRemovable);
  // Makes the main button clickable or not.
  virtual void SetActive(bool active);
  void Lock(ViewableLocks locks);
  void RemoveLock(ViewableLocks locks);

  const std::shared_ptr<engine::ui::Sprite>& thumbnailSprite() const { return m_thumbnailSprite; }

  void OnEnable() override;
  void OnDestroy() override;

 private:
  static std::map<ViewableType, std::string>& Templates();
  static bool s_templatesLoaded;

  ViewableLocks m_locks = ViewableLocks::Unlocked;
  std::shared_ptr<engine::ui::Sprite> m_thumbnailSprite;
  bool m_wired = false;
};

// Registers (or replaces) all three tile templates.
void RegisterViewableTemplates();
void RegisterMissingViewableTemplates();

}  // namespace Varnok::Pano
