/*
 * Builds video panos from gallery records and ties a video to its destination pano. The record
 * constructors copy the settings with gaps filled, and each constructor ends by deriving the type
 * from the name, which the base part must have set by then. SetUpDestination matches ids only
 * within the list it is given, so those panoramics must exist first.
 */
#include "viewer/content_model/VideoPano.h"

#include <algorithm>
#include <cctype>

#include "records/Remote/RemotePanoramic.h"
#include "engine/Paths.h"
#include "viewer/content_model/VideoData.h"

namespace Varnok::Pano {

VideoPano::VideoPano() { TypeFromName(); }

VideoPano::VideoPano(const RemotePanoramic& remotePanoramic, bool isPredefined)
    : PanoramicContent(remotePanoramic, isPredefined), Settings(CopyVideoPanoSettings(remotePanoramic.Settings.get())) {
  TypeFromName();
}

VideoPano::VideoPano(const RemotePanoramic& remotePanoramic, const std::string& contentDir, bool isPredefined)
    : PanoramicContent(remotePanoramic, contentDir, isPredefined),
      Settings(CopyVideoPanoSettings(remotePanoramic.Settings.get())) {
  std::string path = engine::paths::JoinOrThrow(contentDir, remotePanoramic.Content.Id);
  // The test is case-sensitive: id "a1" with "video/mp4" gives a1.mp4, with "video/MP4" plain a1.
  if (remotePanoramic.Content.Mime == "video/mp4") path += ".mp4";
  Data = std::make_shared<VideoData>(path, FileSource::Local, remotePanoramic.Content.Mime);
  TypeFromName();
}

void VideoPano::TypeFromName() {
  std::string upper = Name();
  std::transform(upper.begin(), upper.end(), upper.begin(), [](unsigned char c) { return std::toupper(c); });
  // "hall_stereo_1" matches once upper-cased; "hall_stereo" lacks the closing underscore and stays
  // mono.
  PanoType = upper.find("_STEREO_") != std::string::npos ? PanoType::VidSphericalStereo : PanoType::VidSphericalMono;
}

::VideoPanoSettings CopyVideoPanoSettings(const ::VideoPanoSettings* settings) {
  ::VideoPanoSettings copy;
  if (!settings) return copy;
  copy.Loop = settings->Loop.value_or(true);
  copy.Destination = settings->Destination.value_or(std::string());
  copy.Delay = settings->Delay.value_or(0);
  return copy;
}

void SetUpDestination(::VideoPanoSettings& settings,
                      const std::vector<std::shared_ptr<PanoramicContent>>& galleryPanoramics) {
  settings.DestinationPanoramic.reset();
  const std::string destination = settings.Destination.value_or(std::string());
  if (destination.empty() || (settings.Loop && *settings.Loop)) return;
  for (auto& panoramic : galleryPanoramics) {
    if (panoramic && panoramic->Id() == destination) {
      settings.DestinationPanoramic = panoramic;
      return;
    }
  }
  // Clearing the text is final: a later call with a fuller list finds nothing to look up.
  settings.Destination = std::string();
}

}  // namespace Varnok::Pano
