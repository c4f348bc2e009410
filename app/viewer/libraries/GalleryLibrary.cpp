/*
 * Holds the loaded galleries and refreshes them from incoming records. Lookups by id take the
 * first match in insertion order, so of two galleries with the same id only the earlier one is
 * found or updated.
 */
#include "viewer/libraries/GalleryLibrary.h"

#include "records/Remote/RemoteGallery.h"

namespace Varnok::Pano {

void GalleryLibrary::Add(const Typed& gallery) {
  content.push_back(gallery);
  CallOnElementAddedEvents(gallery);
}

bool GalleryLibrary::Remove(const Typed& gallery) {
  CallOnElementRemovalEvents(gallery);
  const bool removed = Erase(gallery);
  // Dismissal waits until the removal handlers have run with the gallery still intact, and comes
  // before the removed event. It also happens for a gallery that was not in the list.
  if (gallery) gallery->Dismiss();
  CallOnElementRemovedEvents();
  return removed;
}

bool GalleryLibrary::Update(const RemoteGallery& remoteGallery, bool allContentAvailable) {
  for (auto& gallery : content) {
    if (!gallery || gallery->Id() != remoteGallery.Id) continue;
    // Set before Update and the event, so both already see the new status.
    gallery->DownloadStatus = allContentAvailable ? DownloadStatus::Downloaded : DownloadStatus::Incomplete;
    gallery->Update(remoteGallery);
    ActionExtentions::InvokeIfNotNull(E_OnGalleryUpdated, gallery);
    return true;
  }
  return false;
}

bool GalleryLibrary::TryGetGallery(const std::string& galleryId, std::shared_ptr<Gallery>& gallery) const {
  for (auto& item : content)
    if (item && item->Id() == galleryId) {
      gallery = item;
      return true;
    }
  gallery = nullptr;
  return false;
}

std::vector<std::shared_ptr<Gallery>> GalleryLibrary::GetBySpaceType(SpaceType spaceType) const {
  std::vector<std::shared_ptr<Gallery>> out;
  for (auto& gallery : content)
    if (gallery && gallery->SpaceType == spaceType) out.push_back(gallery);
  return out;
}

bool GalleryLibrary::UpdateSinglePano(const std::string& galleryId, const RemotePanoramic& remotePanoramic) {
  std::shared_ptr<Gallery> gallery;
  if (TryGetGallery(galleryId, gallery)) {
    gallery->ReloadPanoramic(remotePanoramic, Gallery::ContentFolder(galleryId));
    gallery->SetUpPanoramic(remotePanoramic.Id);
  }
  return false;
}

}  // namespace Varnok::Pano
