#pragma once
// Playback settings of a video pano, in the portal's pano record and in the video pano.
// `Destination` names the gallery's pano the video leads to when it does not loop.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "records/Remote/ViewerRefs.h"
#include "engine/Json.h"

struct VideoPanoSettings {
  std::optional<bool> Loop = true;
  std::optional<std::string> Destination = std::string();
  std::optional<int32_t> Delay = 0;
  // `Destination` resolved within the gallery by the viewer; not in the document.
  std::weak_ptr<Varnok::Pano::PanoramicContent> DestinationPanoramic;

  static const engine::json::MemberTable<VideoPanoSettings>& JsonTable();
};
