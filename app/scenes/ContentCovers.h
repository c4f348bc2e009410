#pragma once
// The covers of the black fade styles between panos.
#include <memory>

#include "scenes/SceneParts.h"

namespace engine::render {
class Camera;
}
namespace Varnok {
class ImageTimedFader;
class RadialFader;
}  // namespace Varnok

namespace scenes {
struct ContentCovers {
  std::shared_ptr<Varnok::ImageTimedFader> faderIn, faderOut;
  std::shared_ptr<Varnok::RadialFader> radial;
};
// One black image faded in by one fader and out by the other, and the radial wipe drawn
// over `centerEye`'s picture.
ContentCovers BuildContentCovers(const std::shared_ptr<engine::render::Camera>& centerEye);
}  // namespace scenes
