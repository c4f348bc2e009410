/*
 * Keeps a project tile in step with its portal record. The constructor and Update copy the
 * record's fields and hold on to it as projectDTO, the base for the next gallery comparison.
 * Thumbnails are taken from the first gallery's cached file when it exists; Setup shows a built-in
 * picture first. ViewObject may be null, so its use is guarded.
 */
#include "viewer/content_model/Project.h"

#include "foundation/Directories.h"
#include "records/Remote/RemoteProject.h"
#include "engine/Files.h"
#include "engine/Paths.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/content_model/Picture.h"

namespace Varnok::Pano {

namespace {

// USER_GALLERIES + gallery id + "/" + file id, when both ids are plain names.
std::optional<std::string> CachedGalleryFile(const std::string& galleryId, const std::string& fileId) {
  auto folder = engine::paths::Join(Directories::USER_GALLERIES(), galleryId);
  if (!folder) return std::nullopt;
  return engine::paths::Join(*folder, fileId);
}

}  // namespace

// The parameter is empty after the move, so the body reads projectDTO, which must not be null.
Project::Project(std::shared_ptr<RemoteProject> remoteProject, std::shared_ptr<Picture> thumbnail)
    : projectDTO(std::move(remoteProject)) {
  SetId(projectDTO->Id);
  ParentId = projectDTO->ParentId;
  SetName(projectDTO->Name);
  SetIsPredefined(true);
  ThumbnailTimestamp = projectDTO->ThumbnailTimestamp;
  SetThumbnail(std::move(thumbnail));
  CustomSettingsInfo = projectDTO->CustomSettings;
}

void Project::Setup() {
  AssignViewObject();
  SetThumbnail(std::make_shared<Picture>(kDefaultThumbnail, FileSource::Resources, "image/jpeg", 1, 1));
  LoadThumbnail();
  if (ViewObject) ViewObject->Configure(*this);
}

// Starts with each old gallery marked as lost, then strikes out those still present. Old A, B and
// new B, C give A false and C true.
std::map<std::string, bool> Project::RefreshGalleries(const RemoteProject& updated) const {
  std::map<std::string, bool> changes;
  if (projectDTO)
    for (auto& gallery : Items(projectDTO->Galleries()))
      if (gallery) changes[gallery->Id] = false;
  for (auto& gallery : Items(updated.Galleries())) {
    if (!gallery) continue;
    auto it = changes.find(gallery->Id);
    if (it != changes.end())
      changes.erase(it);
    else
      changes[gallery->Id] = true;
  }
  return changes;
}

std::map<std::string, bool> Project::Update(std::shared_ptr<RemoteProject> remoteProject) {
  // Must be read before SetName, or the names would always be equal.
  const bool nameChanged = Name() != remoteProject->Name;
  SetName(remoteProject->Name);
  ParentId = remoteProject->ParentId;
  CustomSettingsInfo = remoteProject->CustomSettings;

  // Compares against the old projectDTO, so it has to run before the new record is moved in at the
  // end.
  auto changes = RefreshGalleries(*remoteProject);

  const auto& galleries = Items(remoteProject->Galleries());
  const auto first = galleries.empty() ? nullptr : galleries.front();
  const std::string galleryId = first ? first->Id : std::string();
  // An empty list and a null first entry both leave galleryId empty, so first is not dereferenced
  // in either case.
  const std::string thumbnailId = galleryId.empty() ? std::string() : first->ThumbnailContent.Id;
  bool swapped = false;
  if (!thumbnailId.empty()) {
    auto path = CachedGalleryFile(galleryId, thumbnailId);
    if (path && engine::files::FileExists(*path) &&
        (!Thumbnail() || Thumbnail()->Id != thumbnailId || ThumbnailTimestamp != remoteProject->ThumbnailTimestamp)) {
      SwapThumbnail(std::make_shared<Picture>(*path, FileSource::Local, first->ThumbnailContent.Mime, 1, 1), nullptr);
      // Moves forward only with a swap. If the file is not cached yet, a later Update with the
      // same record still sees the difference and can pick it up.
      ThumbnailTimestamp = remoteProject->ThumbnailTimestamp;
      swapped = true;
    }
  }
  if (!swapped && nameChanged && ViewObject) ViewObject->Configure(*this);
  if (ViewObject) {
    ViewObject->SetActive(false);
    ViewObject->SetActive(true);
  }

  projectDTO = std::move(remoteProject);
  return changes;
}

// Swaps in the cached file without comparing id or timestamp, unlike Update, and leaves
// ThumbnailTimestamp as it was.
void Project::ForceRefreshThumbnail() {
  std::shared_ptr<RemoteGallery> first;
  if (projectDTO && !Items(projectDTO->Galleries()).empty()) first = Items(projectDTO->Galleries()).front();
  if (first && !first->Id.empty() && !first->ThumbnailContent.Id.empty()) {
    auto path = CachedGalleryFile(first->Id, first->ThumbnailContent.Id);
    if (path && engine::files::FileExists(*path))
      SwapThumbnail(std::make_shared<Picture>(*path, FileSource::Local, first->ThumbnailContent.Mime, 1, 1), nullptr);
  }
  if (ViewObject) {
    ViewObject->SetActive(false);
    ViewObject->SetActive(true);
  }
}

}  // namespace Varnok::Pano
