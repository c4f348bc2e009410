#include "scenes/ContentCovers.h"

#include "engine/render/Camera.h"
#include "input/camera/CameraRig.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/ScreenFaders.h"

namespace scenes {

ContentCovers BuildContentCovers(const Varnok::CameraRig& rig) {
  auto coverCanvas = FullScreen("CoverCanvas", nullptr);
  coverCanvas->AddComponent<ui::Canvas>()->sortingOrder = 50;
  auto cover = FullScreen("ContentCover", coverCanvas);
  AddImage(cover, Color{0, 0, 0, 0}, false);
  auto makeFader = [&](Varnok::FadeType type) {
    auto fader = cover->AddComponent<Varnok::ImageTimedFader>();
    fader->FadingType = type;
    fader->initialAlpha = 0;
    // The alpha closes in on 1.1 at this rate (a share of the rest each second), so it
    // reaches 1 after ln(11) / 4.8 s: half a second each way.
    fader->FadingSpeed = 4.8f;
    fader->Duration = 0;
    fader->DisableOnAwake = false;
    return fader;
  };
  auto faderIn = makeFader(Varnok::FadeType::FadeIn);
  auto faderOut = makeFader(Varnok::FadeType::FadeOut);
  auto radial = rig.centerEye->gameObject()->AddComponent<Varnok::RadialFader>();
  // The eyes draw the view (flat mode through the left one): each draws the wipe too.
  for (auto& eye : {rig.leftEye, rig.rightEye}) eye->gameObject()->AddComponent<Varnok::CoverRelay>()->cover = radial;
  return {faderIn, faderOut, radial};
}

}  // namespace scenes
