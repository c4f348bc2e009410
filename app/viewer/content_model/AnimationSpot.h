#pragma once
// A frame animation over a pano: one picture per eye and frame, loaded with the pano.
// File paths come from record ids through engine::paths::JoinOrThrow (a hostile id
// throws engine::paths::UnsafePathError).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "viewer/content_model/LoadingState.h"

class AnimationSpotDTO;
struct AnimationFrameDTO;

namespace Varnok::Pano {

class Picture;

class AnimationFrame {
 public:
  AnimationFrame() = default;
  // Each eye: a local picture of framesFolder + the eye's file id, with its MIME type.
  AnimationFrame(const AnimationFrameDTO& frame, const std::string& framesFolder);

  std::shared_ptr<Picture> LeftEyeTexture;
  std::shared_ptr<Picture> RightEyeTexture;
};

class AnimationSpot {
 public:
  AnimationSpot() = default;
  // Frames from the folder contentDir + the record's id + "/".
  AnimationSpot(const AnimationSpotDTO& dto, const std::string& contentDir);

  float Latitude = 0;
  float Longitude = 0;
  std::vector<AnimationFrame> Frames;
  bool Autoplay = false;
  int32_t AnimationSpeed = 0;
  Varnok::Pano::LoadingState LoadingState = Varnok::Pano::LoadingState::NotLoaded;
};

}  // namespace Varnok::Pano
