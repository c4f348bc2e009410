#pragma once
// Animation spots as the portal sends them: a frame animation (one picture per eye and
// frame) and an animation video (a top-bottom stereo video).
#include <cstdint>
#include <string>
#include <vector>

#include "records/Remote/ContentInfo.h"
#include "records/Remote/RemoteObject.h"

struct AnimationFrameDTO {
  ContentInfo LeftEyeTexture;
  ContentInfo RightEyeTexture;

  static const engine::json::MemberTable<AnimationFrameDTO>& JsonTable();
};

class AnimationSpotDTO : public RemoteObject {
 public:
  float Latitude = 0;
  float Longitude = 0;
  RemoteList<AnimationFrameDTO> Frames = std::vector<AnimationFrameDTO>{};
  bool Autoplay = false;  // start when the pano is shown
  int32_t AnimationSpeed = 0;

  static const engine::json::MemberTable<AnimationSpotDTO>& JsonTable();
};

class AnimationVideoSpotDTO : public RemoteObject {
 public:
  float Latitude = 0;
  float Longitude = 0;
  ContentInfo Video;

  // Four lines: "Id: [<video id>]", "Lat: [..]", "Lon: [..]", "Mime: [<video MIME type>]".
  std::string ToString() const;

  static const engine::json::MemberTable<AnimationVideoSpotDTO>& JsonTable();
};
