#pragma once
// A 360 degree video. Its type comes from its name: VidSphericalStereo when the upper-cased
// name contains "_STEREO_", else VidSphericalMono, whatever the record says.
#include <memory>
#include <string>

#include "records/Remote/VideoPanoSettings.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

class VideoData;

class VideoPano : public PanoramicContent {
 public:
  VideoPano();
  // Settings from the record's settings object; no video file.
  VideoPano(const RemotePanoramic& remotePanoramic, bool isPredefined);
  // Data = a local video file of contentDir + the main file's id, followed by ".mp4" when
  // its MIME type is exactly "video/mp4".
  VideoPano(const RemotePanoramic& remotePanoramic, const std::string& contentDir, bool isPredefined);

  std::shared_ptr<VideoData> Data;
  ::VideoPanoSettings Settings;

  Varnok::Pano::ViewableType ViewableType() const override { return Varnok::Pano::ViewableType::VideoPano; }
  void SetViewableType(Varnok::Pano::ViewableType) override {}

 private:
  void TypeFromName();
};

// Copies of a settings object: none gives the defaults (Loop true, Destination "",
// Delay 0); an absent Loop becomes true, an absent Destination "", an absent Delay 0.
::VideoPanoSettings CopyVideoPanoSettings(const ::VideoPanoSettings* settings);

// Clears DestinationPanoramic; unless Destination is empty or Loop is true, the first
// panoramic whose id equals Destination becomes DestinationPanoramic, and Destination is
// cleared when none matches. A looping video keeps its destination text.
void SetUpDestination(::VideoPanoSettings& settings,
                      const std::vector<std::shared_ptr<PanoramicContent>>& galleryPanoramics);

}  // namespace Varnok::Pano
