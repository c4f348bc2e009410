#pragma once
// The loaded galleries. Removing a gallery dismisses it. Panoramics of galleries live in
// their gallery and are found through TryGetGalleryPanoById.
#include <memory>
#include <string>
#include <vector>

#include "viewer/content_model/Gallery.h"
#include "viewer/libraries/ContentLibrary.h"

class RemoteGallery;

namespace Varnok::Pano {

class GalleryLibrary : public ContentLibrary<Gallery> {
 public:
  using ContentLibrary<Gallery>::Add;
  using ContentLibrary<Gallery>::Remove;

  engine::Delegate<void(const std::shared_ptr<Gallery>&)> E_OnGalleryUpdated;

  void Add(const Typed& gallery) override;
  bool Remove(const Typed& gallery) override;

  // The gallery with the record's id takes the record (DownloadStatus Downloaded when all
  // its content is there, else Incomplete) and E_OnGalleryUpdated is raised; false when
  // no gallery has that id.
  bool Update(const RemoteGallery& remoteGallery, bool allContentAvailable);
  bool TryGetGallery(const std::string& galleryId, std::shared_ptr<Gallery>& gallery) const;
  std::vector<std::shared_ptr<Gallery>> GetBySpaceType(SpaceType spaceType) const;

  // The first panoramic with that id over the galleries in order: true with it when it is
  // a T; false when it is of another kind or when there is none.
  template <class T>
  bool TryGetGalleryPanoById(const std::string& panoId, std::shared_ptr<T>& pano) const {
    pano = nullptr;
    for (auto& gallery : content) {
      if (!gallery) continue;
      for (auto& panoramic : gallery->Panoramics) {
        if (!panoramic || panoramic->Id() != panoId) continue;
        pano = std::dynamic_pointer_cast<T>(panoramic);
        return pano != nullptr;
      }
    }
    return false;
  }

  // Reloads that panoramic of that gallery from the record; false in every case.
  bool UpdateSinglePano(const std::string& galleryId, const RemotePanoramic& remotePanoramic);
};

}  // namespace Varnok::Pano
