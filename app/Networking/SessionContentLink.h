#pragma once
// What the shared sessions ask of the viewer scene's content manager, content loader and
// HUD. Those set the functions and raise the events when their scene is built; unset, a
// call does nothing (and the viewed pano reads as none).
#include <functional>
#include <memory>
#include <string>

#include "engine/Delegate.h"

namespace Varnok::Pano {
class Gallery;
class PanoramicContent;
}  // namespace Varnok::Pano

namespace Networking {

struct SessionContentLink {
  using GalleryPtr = std::shared_ptr<Varnok::Pano::Gallery>;
  using PanoramicPtr = std::shared_ptr<Varnok::Pano::PanoramicContent>;

  // ContentManager.E_PanoSelected (the newly selected panoramic) and
  // ContentManager.E_OnGalleryChanged (previous gallery, new gallery).
  static inline engine::Delegate<void(PanoramicPtr)> E_PanoSelected;
  static inline engine::Delegate<void(GalleryPtr, GalleryPtr)> E_OnGalleryChanged;
  // ContentManager.ViewedPano, LoadPanoramic(pano, closeHUD, force), LoadPanoById(id).
  static inline std::function<PanoramicPtr()> ViewedPano;
  static inline std::function<void(PanoramicPtr, bool, bool)> LoadPanoramic;
  static inline std::function<void(const std::string&)> LoadPanoById;
  // HUDController.HideHUD and StartHideWithWaitForPano(panoId).
  static inline std::function<void()> HideHUD;
  static inline std::function<void(const std::string&)> StartHideWithWaitForPano;
  // ContentLoader.CurrentTasks and its loading events.
  static inline std::function<int()> ContentLoaderCurrentTasks;
  static inline engine::Delegate<void()> E_LoadingStarted;
  static inline engine::Delegate<void()> E_LoadingFinished;

  static void Reset() {
    E_PanoSelected.Clear();
    E_OnGalleryChanged.Clear();
    ViewedPano = nullptr;
    LoadPanoramic = nullptr;
    LoadPanoById = nullptr;
    HideHUD = nullptr;
    StartHideWithWaitForPano = nullptr;
    ContentLoaderCurrentTasks = nullptr;
    E_LoadingStarted.Clear();
    E_LoadingFinished.Clear();
  }
};

}  // namespace Networking
