#pragma once
// What the shared sessions ask of the viewer scene's content manager, content loader and
// HUD. Those set the functions and raise the events when their scene is built; unset, a
// call does nothing (and the viewed pano reads as none).
#include "engine/Seam.h"
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <optional>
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
  static inline engine::Seam<PanoramicPtr()> ViewedPano{"SessionContentLink::ViewedPano"};
  static inline engine::Seam<void(PanoramicPtr, bool, bool)> LoadPanoramic{"SessionContentLink::LoadPanoramic"};
  static inline engine::Seam<void(const std::string&)> LoadPanoById{"SessionContentLink::LoadPanoById"};
  // HUDController.HideHUD and StartHideWithWaitForPano(panoId).
  static inline engine::Seam<void()> HideHUD{"SessionContentLink::HideHUD"};
  static inline engine::Seam<void(const std::string&)> StartHideWithWaitForPano{"SessionContentLink::StartHideWithWaitForPano"};
  // ContentLoader.CurrentTasks and its loading events.
  static inline engine::Seam<int()> ContentLoaderCurrentTasks{"SessionContentLink::ContentLoaderCurrentTasks"};
  static inline engine::Delegate<void()> E_LoadingStarted;
  static inline engine::Delegate<void()> E_LoadingFinished;

  // ContentManager.SelectedPanoramic, TryGetPanoFromLibrary (none when missing),
  // IsPanoLoadingIntoMemory, the selected gallery's id (empty when none).
  static inline engine::Seam<PanoramicPtr()> SelectedPanoramic{"SessionContentLink::SelectedPanoramic"};
  static inline engine::Seam<PanoramicPtr(const std::string&)> TryGetPanoFromLibrary{"SessionContentLink::TryGetPanoFromLibrary"};
  static inline engine::Seam<bool()> IsPanoLoadingIntoMemory{"SessionContentLink::IsPanoLoadingIntoMemory"};
  static inline engine::Seam<std::string()> SelectedGalleryId{"SessionContentLink::SelectedGalleryId"};
  // ContentManager.GalleryLibrary: the gallery with that id, none when missing.
  static inline engine::Seam<GalleryPtr(const std::string&)> FindGallery{"SessionContentLink::FindGallery"};
  // The content-selection and warp locks of the follower (SpectateMode): true locks.
  static inline engine::Seam<void(bool)> SpectateContentSelection{"SessionContentLink::SpectateContentSelection"};
  static inline engine::Seam<void(bool)> SpectateWarps{"SessionContentLink::SpectateWarps"};
  // ContentManager.CallSpotManagerSEHover(hover, spot type, element id).
  static inline engine::Seam<void(bool, int, const std::string&)> SpotHover{"SessionContentLink::SpotHover"};
  // The selected video pano's player: its current frame (none for a still pano), a seek.
  static inline engine::Seam<std::optional<float>()> VideoFrame{"SessionContentLink::VideoFrame"};
  static inline engine::Seam<void(float)> SeekVideoFrame{"SessionContentLink::SeekVideoFrame"};
  // Music and video volume multipliers, and the music's mute for voice chat.
  static inline engine::Seam<void(float)> SetVideoVolumeMultiplier{"SessionContentLink::SetVideoVolumeMultiplier"};
  static inline engine::Seam<void(float, bool)> SetMusicVolumeMultiplier{"SessionContentLink::SetMusicVolumeMultiplier"};  // multiplier, muted for voice
  // The camera rig: the host's head rotation to turn to, and the lock of local tracking.
  static inline engine::Seam<void(const glm::quat&)> SetHostHeadRotation{"SessionContentLink::SetHostHeadRotation"};
  static inline engine::Seam<void(bool)> LockHostHeadTracking{"SessionContentLink::LockHostHeadTracking"};
  // The main camera's forward direction (+z when unset), and the world point under a
  // screen position at depth 1 in front of it.
  static inline engine::Seam<glm::vec3()> CameraForward{"SessionContentLink::CameraForward"};
  static inline engine::Seam<glm::vec3(glm::vec2)> ScreenToWorldAtDepth1{"SessionContentLink::ScreenToWorldAtDepth1"};
  // The phone's VR mode.
  static inline engine::Seam<bool()> IsVRMode{"SessionContentLink::IsVRMode"};
  // The headset detector: whether one is plugged in; its unplug event is raised here.
  static inline engine::Seam<bool()> IsHeadsetPlugged{"SessionContentLink::IsHeadsetPlugged"};
  static inline engine::Delegate<void()> E_HeadsetUnplugged;

  static void Reset() {
    SelectedPanoramic = nullptr;
    TryGetPanoFromLibrary = nullptr;
    IsPanoLoadingIntoMemory = nullptr;
    SelectedGalleryId = nullptr;
    FindGallery = nullptr;
    SpectateContentSelection = nullptr;
    SpectateWarps = nullptr;
    SpotHover = nullptr;
    VideoFrame = nullptr;
    SeekVideoFrame = nullptr;
    SetVideoVolumeMultiplier = nullptr;
    SetMusicVolumeMultiplier = nullptr;
    SetHostHeadRotation = nullptr;
    LockHostHeadTracking = nullptr;
    CameraForward = nullptr;
    ScreenToWorldAtDepth1 = nullptr;
    IsVRMode = nullptr;
    IsHeadsetPlugged = nullptr;
    E_HeadsetUnplugged.Clear();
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
