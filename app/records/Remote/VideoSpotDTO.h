#pragma once
// A video spot as the portal sends it. A spot without a custom icon is written with
// "Icon": null.
#include <optional>
#include <string>

#include "records/Remote/ContentInfo.h"
#include "records/Remote/RemoteObject.h"

class VideoSpotDTO : public RemoteObject {
 public:
  std::string OrigId;
  float Longitude = 0;  // degrees
  float Latitude = 0;   // degrees
  std::optional<ContentInfo> Icon;
  ContentInfo Video;
  bool Autoplay = false;
  bool Loop = false;
  bool Controls = false;

  static const engine::json::MemberTable<VideoSpotDTO>& JsonTable();
};
