#pragma once
// What the shared sessions ask of the viewer scene's content manager, content loader and
// HUD. Those set the functions and raise the events when their scene is built; unset, a
// call does nothing (and the viewed pano reads as none).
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

  // ContentManager.SelectedPanoramic, TryGetPanoFromLibrary (none when missing),
  // IsPanoLoadingIntoMemory, the selected gallery's id (empty when none).
  static inline std::function<PanoramicPtr()> SelectedPanoramic;
  static inline std::function<PanoramicPtr(const std::string&)> TryGetPanoFromLibrary;
  static inline std::function<bool()> IsPanoLoadingIntoMemory;
  static inline std::function<std::string()> SelectedGalleryId;
  // ContentManager.GalleryLibrary: the gallery with that id, none when missing.
  static inline std::function<GalleryPtr(const std::string&)> FindGallery;
  // The content-selection and warp locks of the follower (SpectateMode): true locks.
  static inline std::function<void(bool)> SpectateContentSelection;
  static inline std::function<void(bool)> SpectateWarps;
  // ContentManager.CallSpotManagerSEHover(hover, spot type, element id).
  static inline std::function<void(bool, int, const std::string&)> SpotHover;
  // The selected video pano's player: its current frame (none for a still pano), a seek.
  static inline std::function<std::optional<float>()> VideoFrame;
  static inline std::function<void(float)> SeekVideoFrame;
  // Music and video volume multipliers, and the music's mute for voice chat.
  static inline std::function<void(float)> SetVideoVolumeMultiplier;
  static inline std::function<void(float, bool)> SetMusicVolumeMultiplier;  // multiplier, muted for voice
  // The camera rig: the host's head rotation to turn to, and the lock of local tracking.
  static inline std::function<void(const glm::quat&)> SetHostHeadRotation;
  static inline std::function<void(bool)> LockHostHeadTracking;
  // The main camera's forward direction (+z when unset), and the world point under a
  // screen position at depth 1 in front of it.
  static inline std::function<glm::vec3()> CameraForward;
  static inline std::function<glm::vec3(glm::vec2)> ScreenToWorldAtDepth1;
  // The phone's VR mode.
  static inline std::function<bool()> IsVRMode;
  // The headset detector: whether one is plugged in; its unplug event is raised here.
  static inline std::function<bool()> IsHeadsetPlugged;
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
