/*
 * Loads branding icons from disk and decides which sprite is current for each of the five cascade
 * icons. A table of member pointers ties an icon's record entry, level sprite and current sprite
 * together, so the loads and fallbacks share the same loops. OnGallerySelected raises selection_,
 * brings the project level up to date and then lets the gallery level write the current sprites.
 * Loads run across suspensions, so those of the gallery path compare selection_ with the number
 * they started with before they publish.
 */
#include "viewer/branding/CustomContentManager.h"

#include "records/LoginPlugin/UserInfo.h"
#include "accounts/links/DeepLink.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "engine/render/RenderTypes.h"
#include "engine/ui/Sprite.h"
#include "foundation/Directories.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/TextureLoading/TextureLoader.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Project.h"

namespace Varnok {

namespace {

using Sprite = std::shared_ptr<engine::ui::Sprite>;
using ContentInfoMember = std::optional<ContentInfo> RemoteCustomSettings::*;
using SpriteMember = Sprite CustomSettings::*;

// The five icons of the cascade: record element, sprite of a level, current sprite.
struct Icon {
  // Two keys find a row: IconOf searches by flag, ReloadProjectCustomSettingsElement by
  // contentType.
  CustomSettingsElements flag;
  ContentType contentType;
  ContentInfoMember element;
  SpriteMember level;
  // Address of the static member itself, so a write through it changes what the views read.
  Sprite* current;
};

const Icon* Icons() {
  static const Icon icons[] = {
      {CustomSettingsElements::WARP, ContentType::CustomWarp, &RemoteCustomSettings::Warp, &CustomSettings::Warp,
       &CustomContentManager::Warp},
      {CustomSettingsElements::INFOSPOT, ContentType::CustomInfospot, &RemoteCustomSettings::InfoSpot,
       &CustomSettings::InfoSpot, &CustomContentManager::InfoSpot},
      {CustomSettingsElements::IMAGESPOT, ContentType::CustomImagespot, &RemoteCustomSettings::ImageSpot,
       &CustomSettings::ImageSpot, &CustomContentManager::ImageSpot},
      {CustomSettingsElements::VIDEOSPOT, ContentType::CustomVideospot, &RemoteCustomSettings::VideoSpot,
       &CustomSettings::VideoSpot, &CustomContentManager::VideoSpot},
      {CustomSettingsElements::FLOORPLANSPOT, ContentType::CustomFloorplanspot, &RemoteCustomSettings::FloorplanSpot,
       &CustomSettings::FloorplanSpot, &CustomContentManager::FloorplanSpot},
  };
  return icons;
}
// Must equal the number of rows in Icons(): a smaller value skips icons, a larger one reads past
// the array.
constexpr int kIconCount = 5;

// Matches one exact flag, not a set: WARP | INFOSPOT is 32 + 64 = 96, which equals no row and
// gives null, as LOGO does.
const Icon* IconOf(CustomSettingsElements flag) {
  for (int i = 0; i < kIconCount; ++i)
    if (Icons()[i].flag == flag) return &Icons()[i];
  return nullptr;
}

// The project's sprite when set, else the profile's.
Sprite Inherited(const Icon& icon) {
  // A project level that exists but has no sprite for this icon falls through to the profile, icon
  // by icon.
  if (auto project = CustomContentManager::ProjectSettings; project && (*project).*icon.level)
    return (*project).*icon.level;
  auto global = CustomContentManager::GlobalSettings;
  return global ? (*global).*icon.level : nullptr;
}

}  // namespace

engine::Routine CustomContentManager::LoadSprite(std::string path, std::shared_ptr<Sprite> out) {
  // Cleared first, so the early return below leaves none instead of an older picture.
  out->reset();
  if (engine::paths::FileName(path).empty() || !engine::files::FileExists(path)) co_return;
  Varnok::Pano::TextureCallback done;
  // Captures the holder by value, which keeps it alive until the texture arrives.
  done += [out](const Varnok::Pano::Texture2DRef& texture) {
    auto sprite = texture ? engine::ui::Sprite::FromTexture(texture) : nullptr;
    if (!sprite) {
      out->reset();
      return;
    }
    // Shares the sprite; its last holder's release destroys the texture.
    *out = Sprite(sprite.get(), [sprite, texture](engine::ui::Sprite*) { texture->Destroy(); });
  };
  co_await Varnok::Pano::TextureLoader::LoadTextureFromFileCoroutine(path, false, false,
                                                                    engine::render::FilterMode::Trilinear, 0, done);
}

// DlinkSplashInfo survives a wipe; Reset clears it as well.
void CustomContentManager::Wipe() {
  WipeGlobalSettings();
  WipeProjectSettings();
  WipeGallerySettings();
  WipeLoadedCustomSettings();
}

void CustomContentManager::WipeGlobalSettings() {
  GlobalSettings = std::make_shared<CustomSettings>();
  GlobalSettingsInfo = std::make_shared<RemoteCustomSettings>();
}

void CustomContentManager::WipeProjectSettings() {
  // With the id cleared, the next gallery of the same project loads the project's icons again
  // instead of taking them as present.
  loadedProjectId = "";
  ProjectSettings = std::make_shared<CustomSettings>();
  ProjectSettingsInfo = std::make_shared<RemoteCustomSettings>();
}

void CustomContentManager::WipeGallerySettings() { GallerySettingsInfo = std::make_shared<RemoteCustomSettings>(); }

void CustomContentManager::WipeLoadedCustomSettings() {
  Logo.reset();
  SplashScreenPortrait.reset();
  LandingPano.reset();
  Watermark.reset();
  Warp.reset();
  ImageSpot.reset();
  InfoSpot.reset();
  VideoSpot.reset();
  FloorplanSpot.reset();
  Warp2.reset();
}

engine::Routine CustomContentManager::OnGallerySelected(std::shared_ptr<Varnok::Pano::Gallery> gallery) {
  if (!UserInfo::HasInstance() || !gallery) co_return;
  // Marks older runs as superseded: if this run holds 4 and another gallery is selected,
  // selection_ becomes 5 and this run stops at its next check.
  const uint64_t mine = ++selection_;
  const std::string parentId = gallery->ParentId;
  std::string galleryDir;
  std::string projectDir;
  bool named = true;
  // Both folders are resolved before any settings change, so an id that throws leaves the applied
  // icons in place.
  try {
    galleryDir = Varnok::Pano::Gallery::ContentFolder(gallery->Id());
    if (!parentId.empty()) projectDir = Varnok::Pano::Gallery::ContentFolder(parentId);
  } catch (...) {
    named = false;  // an id that names no folder has no branding files
  }
  if (!named) co_return;
  // No parent empties the project level, a new parent loads it, and the parent already loaded
  // keeps its sprites without reading the files again.
  if (parentId.empty()) {
    WipeProjectSettings();
  } else if (parentId != loadedProjectId) {
    auto project = Varnok::Pano::ContentManagerLink::GetProject ? Varnok::Pano::ContentManagerLink::GetProject(parentId)
                                                                : nullptr;
    if (project) {
      co_await LoadProjectCustomSettings(project->CustomSettingsInfo, projectDir, parentId);
    } else {
      // The project is not in the library (yet): no project level for this gallery.
      WipeProjectSettings();
    }
    // Needed although the project load checks for itself: LoadGalleryCustomSettings takes its own
    // copy of selection_, so a stale run going on from here would adopt the newer number and write
    // the wrong gallery's icons.
    if (mine != selection_) co_return;
  }
  co_await LoadGalleryCustomSettings(gallery->CustomSettingsInfo, galleryDir);
}

void CustomContentManager::ReloadGalleryIcons(const std::shared_ptr<Varnok::Pano::Gallery>& gallery) {
  if (!gallery) return;
  // Counts as a new selection and supersedes loads still running; the sprites of a project already
  // loaded are not read again.
  Coroutiner::RunCoroutine(OnGallerySelected(gallery));
}

engine::Routine CustomContentManager::LoadProjectCustomSettings(std::shared_ptr<RemoteCustomSettings> info,
                                                                std::string projectDir, std::string projectId) {
  const uint64_t mine = selection_;
  auto record = info ? info : std::make_shared<RemoteCustomSettings>();
  // Filled apart from the shared state, so a superseded load leaves the previous project level
  // untouched.
  auto settings = std::make_shared<CustomSettings>();
  for (int i = 0; i < kIconCount; ++i) {
    const Icon& icon = Icons()[i];
    const auto& element = (*record).*icon.element;
    if (!element) continue;
    auto sprite = std::make_shared<Sprite>();
    // An id that is not a plain safe name is not read; the level then stays none and Inherited
    // goes on to the profile's icon.
    if (engine::paths::IsSafeName(element->Id)) co_await LoadSprite(projectDir + element->Id, sprite);
    (*settings).*icon.level = *sprite;
  }
  // Nothing suspends after this check, so record, sprites and id change together and describe the
  // same project.
  if (mine != selection_) co_return;
  ProjectSettingsInfo = record;
  ProjectSettings = settings;
  loadedProjectId = projectId;
}

engine::Routine CustomContentManager::LoadGalleryCustomSettings(std::shared_ptr<RemoteCustomSettings> info,
                                                                std::string galleryDir) {
  const uint64_t mine = selection_;
  auto record = info ? info : std::make_shared<RemoteCustomSettings>();
  // Set before the files load, so a RevalidateIcons call in the meantime leaves the icons this
  // gallery defines alone.
  GallerySettingsInfo = record;
  for (int i = 0; i < kIconCount; ++i) {
    const Icon& icon = Icons()[i];
    const auto& element = (*record).*icon.element;
    // The record entry decides, not the load result: an entry whose file is missing sets the
    // current sprite to none and does not fall back to the project's.
    if (element) {
      auto sprite = std::make_shared<Sprite>();
      if (engine::paths::IsSafeName(element->Id)) co_await LoadSprite(galleryDir + element->Id, sprite);
      // Checked after each icon, since another gallery may be selected during any of these awaits.
      if (mine != selection_) co_return;
      *icon.current = *sprite;
    } else {
      *icon.current = Inherited(icon);
    }
  }
}

engine::Routine CustomContentManager::LoadGalleryIcon(std::string path, CustomSettingsElements element) {
  const Icon* icon = IconOf(element);
  if (!icon) co_return;
  // Copied, not raised: loading one icon does not supersede a gallery load, but its result is
  // dropped if the selection changes.
  const uint64_t mine = selection_;
  auto sprite = std::make_shared<Sprite>();
  co_await LoadSprite(path, sprite);
  if (mine == selection_) *icon->current = *sprite;
}

engine::Routine CustomContentManager::LoadProjectIcon(std::string path, CustomSettingsElements element) {
  const Icon* icon = IconOf(element);
  if (!icon) co_return;
  auto sprite = std::make_shared<Sprite>();
  co_await LoadSprite(path, sprite);
  // The pointer is null at start and after Reset, until a project load or wipe creates the object.
  if (!ProjectSettings) ProjectSettings = std::make_shared<CustomSettings>();
  (*ProjectSettings).*icon->level = *sprite;
}

engine::Routine CustomContentManager::ReloadProjectCustomSettingsElement(ContentType element, std::string path) {
  const Icon* icon = nullptr;
  for (int i = 0; i < kIconCount; ++i)
    if (Icons()[i].contentType == element) icon = &Icons()[i];
  if (!icon) co_return;
  // The project no longer defines this icon, so its old sprite is dropped and the next
  // RevalidateIcons can fall back to the profile's.
  if (!ProjectSettingsInfo || !((*ProjectSettingsInfo).*icon->element)) {
    if (ProjectSettings) (*ProjectSettings).*icon->level = nullptr;
    co_return;
  }
  co_await LoadProjectIcon(path, icon->flag);
}

void CustomContentManager::RevalidateIcons() {
  for (int i = 0; i < kIconCount; ++i) {
    const Icon& icon = Icons()[i];
    // Tests the record entry, as the gallery load does, so an icon whose file failed to load stays
    // none here too.
    if (GallerySettingsInfo && (*GallerySettingsInfo).*icon.element) continue;
    *icon.current = Inherited(icon);
  }
}

void CustomContentManager::DownloadGlobalSettings() {
  auto user = UserInfo::Instance();
  engine::json::Json profile = user ? user->ProfileInfo : engine::json::Json::object();
  // Counts calls, including those made without a user.
  ++downloadsStarted_;
  GlobalCustomContentDownloader::DownloadCustomContent(profile, DeepLink::DlinkCustomSettings);
}

void CustomContentManager::Reset() {
  downloadsStarted_ = 0;
  selection_ = 0;
  Wipe();
  loadedProjectId.clear();
  // Wipe leaves an empty object here, while the state at start is null.
  ProjectSettings.reset();
  DlinkSplashInfo = RemoteSplashCustomContentInfo{};
}

}  // namespace Varnok
