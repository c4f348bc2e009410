#include "scenes/ContentCovers.h"

#include "engine/render/Camera.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/ScreenFaders.h"

namespace scenes {

ContentCovers BuildContentCovers(const std::shared_ptr<engine::render::Camera>& centerEye) {
  auto coverCanvas = FullScreen("CoverCanvas", nullptr);
  coverCanvas->AddComponent<ui::Canvas>()->sortingOrder = 50;
  auto cover = FullScreen("ContentCover", coverCanvas);
  AddImage(cover, Color{0, 0, 0, 0}, false);
  auto makeFader = [&](Varnok::FadeType type) {
    auto fader = cover->AddComponent<Varnok::ImageTimedFader>();
    fader->FadingType = type;
    fader->initialAlpha = 0;
    fader->FadingSpeed = 2;  // half a second each way
    fader->Duration = 0;
    fader->DisableOnAwake = false;
    return fader;
  };
  auto faderIn = makeFader(Varnok::FadeType::FadeIn);
  auto faderOut = makeFader(Varnok::FadeType::FadeOut);
  auto radial = centerEye->gameObject()->AddComponent<Varnok::RadialFader>();
  return {faderIn, faderOut, radial};
}

}  // namespace scenes
