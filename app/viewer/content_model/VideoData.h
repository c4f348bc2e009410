#pragma once
// The video file of a video pano or of a video spot: a media file record.
#include <string>

#include "viewer/content_model/ContentData.h"

namespace Varnok::Pano {

class VideoData : public ContentData {
 public:
  VideoData() = default;
  VideoData(const std::string& contentPath, Varnok::Pano::FileSource fileSource, std::string mime)
      : ContentData(contentPath, fileSource, std::move(mime)) {}
};

}  // namespace Varnok::Pano
