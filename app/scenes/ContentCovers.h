#pragma once
// The covers of the black fade styles between panos.
#include <memory>

#include "scenes/SceneParts.h"

namespace Varnok {
struct CameraRig;
class ImageTimedFader;
class RadialFader;
}  // namespace Varnok

namespace scenes {
struct ContentCovers {
  std::shared_ptr<Varnok::ImageTimedFader> faderIn, faderOut;
  std::shared_ptr<Varnok::RadialFader> radial;
};
// One black image faded in by one fader and out by the other, and the radial wipe drawn
// over the picture of whichever of the rig's eyes draws the view.
ContentCovers BuildContentCovers(const Varnok::CameraRig& rig);
}  // namespace scenes
