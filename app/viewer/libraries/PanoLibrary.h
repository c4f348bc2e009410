#pragma once
// Top-level panos and video panos, their constellations kept current.
#include <string>

#include "viewer/content_model/Pano.h"
#include "viewer/content_model/VideoPano.h"
#include "viewer/libraries/ContentLibrary.h"
#include "viewer/libraries/PanoramicLibrary.h"

namespace Varnok::Pano {

class PanoLibrary : public PanoramicLibrary<Pano> {
 public:
  // The first pano whose picture's file path equals imagePath.
  bool TryGetPano(const std::string& imagePath, std::shared_ptr<Varnok::Pano::Pano>& pano) const;
};

class VideoPanoLibrary : public PanoramicLibrary<VideoPano> {
 public:
  // The first video pano whose video file path equals path.
  bool TryGetPano(const std::string& path, std::shared_ptr<VideoPano>& videoPano) const;
};

}  // namespace Varnok::Pano
