#pragma once
// What the developer tools ask of neighbours that fill it when they come up: the viewer
// scene's content manager (selected pano, its selection and ready events), the session
// manager, the transparent-spot manager, the downloaders and the frame-rate counter. An
// unset entry means the neighbour does not exist in this scene, and the tools skip it.
#include <functional>
#include <memory>

#include "engine/Delegate.h"

namespace Varnok::Pano {
class PanoramicContent;
}

namespace Varnok {

struct DevToolsLink {
  using PanoRef = std::shared_ptr<Pano::PanoramicContent>;
  // ContentManager: present while the viewer scene's content manager lives.
  static inline std::function<PanoRef()> SelectedPanoramic;
  // ContentManager.E_PanoSelected / E_ReadyToViewNewPano: subscribe, returning the key.
  static inline std::function<engine::CallbackKey(std::function<void()>)> SubscribePanoSelected;
  static inline std::function<void(const engine::CallbackKey&)> UnsubscribePanoSelected;
  static inline std::function<engine::CallbackKey(std::function<void()>)> SubscribeReadyToViewNewPano;
  static inline std::function<void(const engine::CallbackKey&)> UnsubscribeReadyToViewNewPano;
  // SessionManager.EnableSharedExperience / DisableSharedExperience.
  static inline std::function<void(bool)> SetSharedExperienceEnabled;
  // TransparentSpotManager.EnableDebug, while the content manager and it exist.
  static inline std::function<void(bool)> EnableTransparentSpotDebug;
  // RemoteContentLoaderV2 / GlobalCustomContentDownloader.UseSystemDownloader.
  static inline std::function<void(bool)> UseSystemDownloader;
  // FpsCounter.Fps and FpsCounter.FpsAverage.
  static inline std::function<float()> Fps;
  static inline std::function<float()> FpsAverage;

  static void Reset() {
    SelectedPanoramic = nullptr;
    SubscribePanoSelected = nullptr;
    UnsubscribePanoSelected = nullptr;
    SubscribeReadyToViewNewPano = nullptr;
    UnsubscribeReadyToViewNewPano = nullptr;
    SetSharedExperienceEnabled = nullptr;
    EnableTransparentSpotDebug = nullptr;
    UseSystemDownloader = nullptr;
    Fps = nullptr;
    FpsAverage = nullptr;
  }
};

}  // namespace Varnok
