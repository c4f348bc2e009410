#pragma once
// The viewer scene's coordinator: the loaded content (libraries and the content list),
// which pano is shown and how it gets there, gallery and project navigation, the landing
// content, the warp and selection lock sets and the two video players of video panos.
//
// The road of one pano: OnPanoSelected admits one selection at a time (a request made
// while a pano loads, a cover fades or the viewer cross-fades is dropped; without force a
// request is ignored while the selection locker holds a bit), clears the scene, locks the
// HUD, raises E_PanoSelected, then either fades a cover in first (RadialToBlack, ToBlack)
// or loads at once (None, CrossFade, Fade3D). A still pano goes through the memory manager,
// a video pano opens on the player not in use. Once resident the pano is cross-faded into
// view or switched under the cover, which then fades out; the viewer's ready notice sets
// up the pano's spots and raises E_ReadyToViewNewPano. A failed load keeps the pano on
// screen, raises E_ReadyToViewNewPano for it again and drops the failed pano from the
// library unless it is predefined. A video the player refuses takes the same failure road.
//
// A singleton scene component of the viewer scene (a copy in the splash scene removes
// itself). The static events live across scenes; ResetStatics clears them (tests).
// Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/Seam.h"
#include "foundation/Utils/Locker.h"
#include "foundation/singletons/SingletonBasis.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/Project.h"
#include "viewer/content_model/VideoPano.h"

namespace engine::video {
class VideoPlayer;
}
namespace engine::ui {
class Button;
}

class Warp;
class TransparentSpot;

namespace Varnok {
class HUDController;
class BgmPlayer;
class RadialFader;
class CameraController;
class ImageTimedFader;
class IFader;
class LoadingIndicator;
class ScrollViewContentManager;
}  // namespace Varnok

namespace Varnok::Pano {

class MainLibrary;
class PanoMemoryManager;
class WarpManager;
class TransparentSpotManager;
class InfoSpotManager;
class ImageSpotManager;
class VideoSpotManager;
class PanoViewerManager;

class ContentManager : public MonoSingleton<ContentManager> {
 public:
  using PanoramicRef = std::shared_ptr<PanoramicContent>;
  using ContentRef = std::shared_ptr<ViewableContent>;
  using VideoPlayerRef = std::shared_ptr<engine::video::VideoPlayer>;

  ContentManager();
  ~ContentManager() override;

  // ---- static events ----
  static inline engine::Delegate<void(const PanoramicRef&)> E_PanoSelected;
  static inline engine::Delegate<void(const std::shared_ptr<Gallery>&, const std::shared_ptr<Gallery>&)>
      E_OnGalleryChanged;
  static inline engine::Delegate<void(const PanoramicRef&, const PanoramicRef&)> E_OnMidPanoSwitch;
  static inline engine::Delegate<void()> E_OnMidPanoSwitchOneShot;
  static inline engine::Delegate<void(const PanoramicRef&)> E_ReadyToViewNewPano;
  static inline engine::Delegate<void()> E_ContentAdded;
  static inline engine::Delegate<void()> E_ContentRemoved;
  static inline engine::Delegate<void()> E_OnBaseContentLoad;
  static inline engine::Delegate<void()> E_FirstBaseContentLoaded;
  // The session manager above the viewer: a gallery's shared session joined or created
  // (none leaves it), the target remembered while offline, whether a session runs.
  static inline engine::Seam<void(const std::shared_ptr<Gallery>&)> JoinOrCreateSessionForGallery{
      "ContentManager::JoinOrCreateSessionForGallery"};
  static inline engine::Seam<void(const std::shared_ptr<Gallery>&)> SetTargetGalleryDuringOffline{
      "ContentManager::SetTargetGalleryDuringOffline"};
  static inline engine::Seam<bool()> IsInSession{"ContentManager::IsInSession"};
  // Clears the static events and the instance slot (tests).
  static void ResetStatics();

  // ---- set in the scene ----
  std::shared_ptr<engine::Object> PlayerTransform;
  std::shared_ptr<engine::Object> DepthSphereTransform;
  std::shared_ptr<Varnok::Pano::PanoViewerManager> PanoViewerManager;
  // The camera rig that takes a pano's landing angle (set in the scene; may be unset).
  std::shared_ptr<Varnok::CameraController> cameraController;
  std::shared_ptr<Varnok::HUDController> HUDController;
  std::shared_ptr<Varnok::LoadingIndicator> loadingIndicator;  // may be absent
  std::shared_ptr<Varnok::BgmPlayer> bgmPlayer;
  std::shared_ptr<Varnok::RadialFader> radialFader;
  std::shared_ptr<Varnok::ImageTimedFader> faderIn, faderOut;
  VideoPlayerRef vidPlayerOne, vidPlayerTwo;
  std::shared_ptr<Varnok::ScrollViewContentManager> ContentViewManager;
  std::shared_ptr<engine::ui::Button> ProjectPopButton;
  // The raycaster that hits the transparent-spot colliders (may be unset).
  std::shared_ptr<engine::Component> transparentSpotRaycaster;

  // ---- state read by other parts ----
  std::shared_ptr<Varnok::Pano::MainLibrary> MainLibrary;
  std::shared_ptr<PanoMemoryManager> panoMemoryManager;
  std::shared_ptr<Varnok::Pano::WarpManager> warpManager;
  std::shared_ptr<Varnok::Pano::TransparentSpotManager> transparentSpotManager;
  std::shared_ptr<Varnok::Pano::InfoSpotManager> infoSpotManager;
  std::shared_ptr<Varnok::Pano::ImageSpotManager> imageSpotManager;
  std::shared_ptr<Varnok::Pano::VideoSpotManager> videoSpotManager;
  std::shared_ptr<Gallery> SelectedGallery;
  std::string SelectedProject;
  PanoramicRef SelectedPanoramic;
  PanoramicRef ViewedPano;
  bool isReady = true;
  bool IsPanoLoadingIntoMemory = false;
  bool GalleryChange = false;
  float videoVolume = 1;
  bool usingPlayerOne = false;
  std::vector<std::string> LoadedLocalPanoFiles;
  // Pending actions run when the manager becomes ready.
  engine::Delegate<void()> e_readyToLoadContent;
  engine::Delegate<void()> e_coverReady;

  bool DisableDepthmaps() const;
  static bool IsPlayingVideo();
  // The player a video pano was opened on, or none.
  VideoPlayerRef PlayerOf(const VideoPano& videoPano) const;

  // ---- the road of one pano ----
  void OnPanoSelected(const ContentRef& content, bool shouldCloseHud = true, bool force = false,
                      bool shouldLogInAnalytics = true);
  void SelectPano(const ContentRef& content) { OnPanoSelected(content); }
  bool CanLoadNextPano(const ContentRef& nextPano) const;
  bool IsReadyToLoadContent() const;
  void LoadPanoById(const std::string& panoId);
  void LoadPanoramic(const PanoramicRef& panoramic, bool closeHud, bool force);
  bool TryGetPanoFromLibrary(const std::string& panoId, PanoramicRef& pano) const;
  PanoramicRef GetFreshPanoramicContentFromGalleryLibrary(const std::string& panoId) const;
  void RefreshVRVisibility();
  void LoadPanoIntoView(const PanoramicRef& pano);
  void OnPanoSelectionFailure(const PanoramicRef& pano);
  void FadeOut();
  void OnWarpSelected(const std::shared_ptr<Warp>& warp);
  void OnTransparentSpotSelected(const std::shared_ptr<TransparentSpot>& transparentSpot);
  void CreateOrLoadPano(const std::string& imagePath);
  // A presenter's spot hover relayed by the shared session (the session checks the sender):
  // highlights the spot of that kind and id, or opens and closes the floor plan.
  void CallSpotManagerSEHover(bool hoverIn, int spotType, const std::string& id);
  void HandleContentLoadReadinessChange();

  // ---- galleries, landing content, back key, videos, locks ----
  engine::Routine OnGallerySelected(ContentRef content, bool shouldCloseHud);
  void SelectGallery(const ContentRef& content);
  void OnGallerySelected(const ContentRef& content) { SelectGallery(content); }
  void ResetCurrentGallery() { SelectGallery(SelectedGallery); }
  void LoadBaseContent();
  ContentRef GetLandingContent() const;
  bool IsOnLandingContent() const;
  void BackAction();
  void ShowConfirmQuitMenu();
  void SetVideoVolumeMultiplier(float volume);
  void MuteVideoPlayer(bool mute);
  void StopCurrentVideoPlayer();
  void DisposeVideoPlayer();
  void LockContentSelection(Locks locks) { m_contentSelectLocker.Lock(locks); }
  void UnlockContentSelection(Locks unlocks) { m_contentSelectLocker.Unlock(unlocks); }
  void LockWarps(Locks locks) { m_warpLocker.Lock(locks); }
  void UnlockWarps(Locks unlocks) { m_warpLocker.Unlock(unlocks); }
  const Locker& ContentSelectLocker() const { return m_contentSelectLocker; }
  const Locker& WarpLocker() const { return m_warpLocker; }
  std::optional<std::string> HandleWarpsList(const std::string& warpName) const;
  void FindWarp(const std::string& warpToActivate);
  void TryUnloadAVSpots();
  std::shared_ptr<Pano> customLandingPano;

  // ---- content list, projects, deep-link content ----
  void OnSingleContentLoaded(const ContentRef& viewableContent);
  void AddContentToLibrary(const ContentRef& content, int index = -1);
  void AddContentToLibrary(const std::vector<ContentRef>& contents);
  void AddContentToView(const ContentRef& content, int index);
  void RemoveContentFromLibrary(const ContentRef& content);
  void RemoveContent(const std::string& id, bool force);
  void WipeContent();
  void UpdateContentView();
  void RefreshContentView() { UpdateContentView(); }
  void OnProjectSelected(const ContentRef& content);
  void PushProject(const std::shared_ptr<Project>& project);
  void PopProject();
  bool ViewIsInProject() const { return m_currentProject != nullptr; }
  const std::shared_ptr<Project>& CurrentProject() const { return m_currentProject; }
  void LoadDeeplinkContent(const ContentRef& deepLinkContent);
  void SetLocalContentActive(bool active);

  // The fader of a style for a direction ("FadeIn" or "FadeOut"); none (logged) otherwise.
  IFader* GetFaderForStyle(FadeStyle style, const std::string& direction) const;
  FadeStyle GetPanoFadeStyle(const PanoramicContent& pano) const;

  void Start() override;
  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  void LoadIntoMemory(const PanoramicRef& pano);
  void OnCoverFadedIn(const PanoramicRef& pano);
  void LoadPanoIntoMemory(const PanoramicRef& pano);
  void LoadVideoPanoIntoMemory(const std::shared_ptr<VideoPano>& pano);
  void OnVideoEvent(const std::shared_ptr<VideoPano>& pano, engine::video::VideoPlayer& player, int event);
  engine::Routine LoadVideoPanoImageSpots(std::shared_ptr<VideoPano> pano);
  void LoadPanoIntoViewWithCrossFade(const PanoramicRef& pano);
  void LoadPanoIntoViewWithBlackFadeStyle(const PanoramicRef& pano);
  void HandleCoverFadedOut();
  void OnViewerReady();
  void ClearSceneElements();
  void SetupSceneElements(const PanoramicRef& pano);
  void VideoLoadFailed(const std::shared_ptr<VideoPano>& pano, const std::string& message);
  void ApplyLandingAngle(const PanoramicRef& pano);
  void ConnectContent(const ContentRef& content);
  void DisconnectContent(const ContentRef& content);
  void AddTileLockIfNeeded(const ContentRef& content);
  void LogChangedPano(const PanoramicRef& next, float timeOnPrev);
  std::shared_ptr<ContentManager> Self() { return std::static_pointer_cast<ContentManager>(shared_from_this()); }

  // The latest selection asked for while another was on the road.
  struct PendingSelection {
    PanoramicRef pano;
    bool shouldCloseHud, force, shouldLogInAnalytics;
  };
  void TakeUpPendingSelection();
  std::optional<PendingSelection> m_pendingSelection;
  bool m_pendingTakeUp = false;

  Locker m_warpLocker, m_contentSelectLocker;
  PanoramicRef m_prevPanoramic;
  bool isFirstMemoryLoad = true;
  bool m_isLandingContentLoad = true;
  // Gaze recording of a pano shown in a gallery (with consent), one session per gallery.
  void RecordHeatmapOf(const PanoramicRef& pano);
  double m_timeOnPrevPanoStart = 0;
  std::string _heatmapSessionId;
  bool _fireEventOnTourEntered = false;
  bool m_wasFirstBaseContentLoaded = false;
  double lastQuitMenuShownTime = 0;
  std::vector<std::shared_ptr<Project>> m_projectStack;
  std::shared_ptr<Project> m_currentProject;
  bool _wasDeeplinkContentLoaded = false;
  std::map<ViewableType, std::function<void(const ContentRef&)>> contentSelectionActions;
  std::map<const VideoPano*, VideoPlayerRef> m_videoPlayers;
  std::map<const ViewableContent*, std::pair<engine::CallbackKey, engine::CallbackKey>> m_contentKeys;
  std::vector<std::function<void()>> m_unsubscribe;
  bool m_started = false;
  std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

}  // namespace Varnok::Pano
