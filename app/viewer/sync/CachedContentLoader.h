#pragma once
// Builds the viewer's Gallery from a cached gallery record and its files.
#include <memory>
#include <string>

class RemoteGallery;

namespace Varnok::Pano {
class Gallery;
}

namespace Varnok {

struct CachedContentLoader {
  // With every required file on disk (music and branding icons are optional): all panos
  // then all videos, the playlist of the tracks that are there and the floor plan, status
  // Downloaded. Otherwise an empty gallery: status None when it has a thumbnail to fetch,
  // Incomplete when not. Set up and ready for the library.
  static std::shared_ptr<Varnok::Pano::Gallery> LoadGallery(const RemoteGallery& remoteGallery,
                                                            const std::string& galleryParentDir);
};

}  // namespace Varnok
