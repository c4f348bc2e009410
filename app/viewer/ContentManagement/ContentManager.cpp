/*
 * Decides which panorama, video or gallery is on screen and keeps the content list, the scene's
 * spots and the HUD in step with it. Start wires the libraries, loaders, viewer and static hooks
 * to this manager, and OnDestroy takes them back. A selection enters through OnPanoSelected, goes
 * behind a cover or straight on to LoadPanoIntoMemory, returns through LoadPanoIntoView and ends
 * in OnViewerReady. Two conditions gate the next one: isReady for the cover and
 * IsPanoLoadingIntoMemory for the load. A request arriving meanwhile is parked and taken up when
 * both allow it.
 */
#include "input/camera/CameraController.h"
#include "viewer/ContentManagement/ContentManager.h"

#include "viewer/branding/CustomContentManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "records/LoginPlugin/UserInfo.h"
#include "accounts/links/DeepLink.h"
#include "analytics/PerformanceWatchers.h"
#include "analytics/AnalyticsLogger.h"
#include "analytics/KafkaAPI.h"
#include "engine/Timeline.h"
#include "engine/Engine.h"
#include "engine/Guid.h"
#include "engine/Log.h"
#include "engine/ui/Button.h"
#include "engine/render/Texture.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/singletons/Coroutiner.h"
#include "foundation/startup/CBDVRController.h"
#include "input/InputManagement/VirtualButtonController.h"
#include "overlays/Animation/TestOverlayLink.h"
#include "records/SceneObject/ImageSpot.h"
#include "records/SceneObject/TransparentSpot.h"
#include "records/SceneObject/Warp.h"
#include "viewer/SceneObject/WarpManager.h"
#include "analytics/Heatmaps/HeatmapRecorder.h"
#include "analytics/AnalyticsConsentController.h"
#include "records/LoginPlugin/UserInfo.h"
#include "engine/Guid.h"
#include "viewer/SceneObject/TransparentSpotManager.h"
#include "viewer/SceneObject/SpotManagers.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "viewer/content_model/MiniMap.h"
#include "NetworkService/NetworkService.h"
#include "viewer/SceneObject/SceneElementSessionEvents.h"
#include "foundation/Settings/DevSettings.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/ViewMenuPicker.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/LoadingIndicator.h"
#include "ui/widgets/ScreenFaders.h"
#include "ui/widgets/ScrollViewContentManager.h"
#include "ui/widgets/Toast.h"
#include "viewer/ContentManagement/ContentLoader.h"
#include "viewer/PanoLoading/PanoMemoryLoader.h"
#include "viewer/PanoLoading/PanoMemoryManager.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/Viewer/AnimationVideoSpotPlayer.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Picture.h"
#include "viewer/content_model/AnimationSpot.h"
#include "viewer/content_model/VideoData.h"
#include "viewer/TextureLoading/TextureUnloader.h"
#include "viewer/libraries/MainLibrary.h"
#include "viewer/content_model/PanoramicContent.h"
#include "viewer/local/ImagePicker.h"
#include "viewer/local/RuntimePanoCreator.h"

namespace Varnok::Pano {

namespace {

using engine::video::VideoEvent;

// These two styles hide the view before loading, through LoadIntoMemory and a fader. The other
// styles load while the old pano stays visible and are shown by the viewer's own transition.
bool IsCoverStyle(FadeStyle style) { return style == FadeStyle::RadialToBlack || style == FadeStyle::ToBlack; }

const char* FadeStyleName(FadeStyle style) {
  switch (style) {
    case FadeStyle::None: return "None";
    case FadeStyle::CrossFade: return "CrossFade";
    case FadeStyle::ToBlack: return "ToBlack";
    case FadeStyle::RadialToBlack: return "RadialToBlack";
    case FadeStyle::Fade3D: return "Fade3D";
  }
  return "Unknown";
}

const char* ViewableTypeName(ViewableType type) {
  switch (type) {
    case ViewableType::Pano: return "Pano";
    case ViewableType::Gallery: return "Gallery";
    case ViewableType::VideoPano: return "VideoPano";
    case ViewableType::Project: return "Project";
  }
  return "Unknown";
}

// An id as an analytics field: none for an empty one.
std::optional<std::string> IdOrNone(const std::string& id) {
  if (id.empty()) return std::nullopt;
  return id;
}

std::string Lower(std::string text) {
  // The parameter is an unsigned char because tolower is undefined for negative values, which
  // plain char can give for bytes beyond ASCII.
  std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
  return text;
}

// Gives null for content without a view object, so callers test the result before they touch the
// list.
std::shared_ptr<engine::Object> TileObject(const ViewableContent& content) {
  return content.ViewObject ? content.ViewObject->gameObject() : nullptr;
}

// The back key's double press; a type of its own so a manager can tell its binding from
// another's when it goes.
struct ManagerBackAction {
  std::weak_ptr<ContentManager> manager;
  // Compared in OnDestroy to recognise the binding, and not dereferenced; the call itself goes
  // through the weak pointer.
  const ContentManager* owner = nullptr;
  void operator()() const {
    if (auto m = manager.lock(); engine::IsAlive(m)) m->BackAction();
  }
};

}  // namespace

ContentManager::ContentManager() = default;

ContentManager::~ContentManager() { *m_alive = false; }

void ContentManager::ResetStatics() {
  E_PanoSelected = nullptr;
  E_OnGalleryChanged = nullptr;
  E_OnMidPanoSwitch = nullptr;
  E_OnMidPanoSwitchOneShot = nullptr;
  E_ReadyToViewNewPano = nullptr;
  E_ContentAdded = nullptr;
  E_ContentRemoved = nullptr;
  E_OnBaseContentLoad = nullptr;
  E_FirstBaseContentLoaded = nullptr;
  _instance.reset();
}

bool ContentManager::DisableDepthmaps() const {
  // Without developer settings the answer is false, so depth maps stay enabled.
  auto dev = SettingsManager::CurrentDevSettings();
  return dev && dev->DisableDepthmaps();
}

bool ContentManager::IsPlayingVideo() {
  // Judged by the type of the selected pano and not by the player's state, so a paused or stopped
  // video counts too.
  return HasInstance() && std::dynamic_pointer_cast<VideoPano>(_instance->SelectedPanoramic) != nullptr;
}

// The map is keyed by the pano's address. LoadVideoPanoIntoMemory adds the entry, and
// VideoLoadFailed or DisposeVideoPlayer erases it, so a video without a player gives null.
ContentManager::VideoPlayerRef ContentManager::PlayerOf(const VideoPano& videoPano) const {
  auto it = m_videoPlayers.find(&videoPano);
  return it == m_videoPlayers.end() ? nullptr : it->second;
}

// ---------------------------------------------------------------------------------------
// Creation and wiring

void ContentManager::InitializeInstance() {
  // In the scene with build index 0 the manager destroys itself, and Start then stops at its alive
  // check.
  if (engine::SceneManager::activeBuildIndex() == 0) {
    engine::Destroy(shared_from_this());
    return;
  }
  SettingsManager::LoadSettings();
}

void ContentManager::Start() {
  // Runs the wiring once and only for the registered instance. A second pass would hook each
  // handler twice, and another instance would overwrite the static hooks of the one in use.
  if (m_started || !engine::IsAlive(shared_from_this()) || _instance.get() != this) return;
  m_started = true;
  auto weak = std::weak_ptr<ContentManager>(Self());
  // The callbacks below hold the manager weakly and ask this helper on each call, so events that
  // outlive the scene neither keep it in memory nor run on a destroyed component.
  auto alive = [weak]() -> std::shared_ptr<ContentManager> {
    auto self = weak.lock();
    return engine::IsAlive(self) ? self : nullptr;
  };

  // 1. Libraries and managers.
  MainLibrary = std::make_shared<Varnok::Pano::MainLibrary>();
  // Built from the library's pano collection, so the library has to exist first.
  panoMemoryManager = std::make_shared<PanoMemoryManager>(MainLibrary->Panos());
  warpManager = std::make_shared<Varnok::Pano::WarpManager>();
  transparentSpotManager = std::make_shared<Varnok::Pano::TransparentSpotManager>(transparentSpotRaycaster);
  if (auto dev = SettingsManager::CurrentDevSettings()) transparentSpotManager->EnableDebug(dev->TransparentSpotDebugEnabled());
  transparentSpotManager->E_OnTransparentSpotClicked += [alive](const std::shared_ptr<TransparentSpot>& spot) {
    if (auto self = alive()) self->OnTransparentSpotSelected(spot);
  };
  infoSpotManager = std::make_shared<Varnok::Pano::InfoSpotManager>();
  imageSpotManager = std::make_shared<Varnok::Pano::ImageSpotManager>();
  videoSpotManager = std::make_shared<Varnok::Pano::VideoSpotManager>();
  if (FloorPlanViewer::HasInstance()) {
    auto key = FloorPlanViewer::Instance()->E_WarpSelected.Add([alive](const std::shared_ptr<Warp>& warp) {
      if (auto self = alive()) self->OnWarpSelected(warp);
    });
    // The viewer is held weakly here as well, because it may be destroyed before this manager runs
    // its undo list.
    std::weak_ptr<FloorPlanViewer> viewer = FloorPlanViewer::Instance();
    m_unsubscribe.push_back([viewer, key] {
      if (auto v = viewer.lock()) v->E_WarpSelected.Remove(key);
    });
  }
  if (!PanoViewerManager) PanoViewerManager = Varnok::Pano::PanoViewerManager::InScene();
  if (!HUDController) HUDController = Varnok::HUDController::Instance();

  // 2. Memory manager.
  panoMemoryManager->E_OnSelectedPanoLoaded += [alive](const std::shared_ptr<Pano>& pano) {
    if (auto self = alive()) self->LoadPanoIntoView(pano);
  };
  // A failed load has two handlers: this one puts the selection back and removes the broken
  // content, and the next one opens the HUD so the user can choose something else.
  panoMemoryManager->E_OnSelectedPanoNotSet += [alive](const std::shared_ptr<Pano>& pano) {
    if (auto self = alive()) self->OnPanoSelectionFailure(pano);
  };
  panoMemoryManager->E_OnSelectedPanoNotSet += [alive](const std::shared_ptr<Pano>&) {
    if (auto self = alive(); self && self->HUDController) self->HUDController->ShowHUD();
  };

  // 4. Picked pictures and pictures made into panos.
  auto picked = ImagePicker::E_OnImagePicked.Add([alive](const std::string& path) {
    if (auto self = alive()) self->CreateOrLoadPano(path);
  });
  // A created picture is handled in two parts, this one listing it in the library and the next
  // selecting it.
  auto created = RuntimePanoCreator::E_OnPanoCreated.Add([alive](const std::shared_ptr<Pano>& pano) {
    if (auto self = alive()) self->AddContentToLibrary(pano);
  });
  auto createdSelect = RuntimePanoCreator::E_OnPanoCreated.Add([alive](const std::shared_ptr<Pano>& pano) {
    if (auto self = alive()) self->OnPanoSelected(pano);
  });
  auto failed = RuntimePanoCreator::E_OnPanoCreationFailure.Add([alive]() {
    if (auto self = alive()) self->FadeOut();
  });
  // These events are static and outlast the scene, so their keys are kept and OnDestroy removes
  // exactly these handlers.
  m_unsubscribe.push_back([picked, created, createdSelect, failed] {
    ImagePicker::E_OnImagePicked.Remove(picked);
    RuntimePanoCreator::E_OnPanoCreated.Remove(created);
    RuntimePanoCreator::E_OnPanoCreated.Remove(createdSelect);
    RuntimePanoCreator::E_OnPanoCreationFailure.Remove(failed);
  });

  // 5. Selection actions per content kind (video panos have none).
  contentSelectionActions[ViewableType::Pano] = [alive](const ContentRef& c) {
    if (auto self = alive()) self->OnPanoSelected(c);
  };
  contentSelectionActions[ViewableType::Gallery] = [alive](const ContentRef& c) {
    if (auto self = alive()) self->OnGallerySelected(c);
  };
  contentSelectionActions[ViewableType::Project] = [alive](const ContentRef& c) {
    if (auto self = alive()) self->OnProjectSelected(c);
  };

  // 6. Library wiring.
  MainLibrary->E_OnElementAdded += [alive](const ContentRef& c) {
    if (auto self = alive()) self->ConnectContent(c);
  };
  MainLibrary->E_OnElementRemoval += [alive](const ContentRef& c) {
    if (auto self = alive()) self->DisconnectContent(c);
  };

  // 7. and 9. Viewer manager.
  if (PanoViewerManager) {
    PanoViewerManager->E_OnReadyToViewNewPano += [alive] {
      if (auto self = alive()) self->OnViewerReady();
    };
    PanoViewerManager->Initialize();
    // Connected after Initialize, unlike OnViewerReady above, so a ready signal raised during
    // initialisation would not reach this handler or the next.
    PanoViewerManager->E_OnReadyToViewNewPano += [alive] {
      if (auto self = alive()) self->HandleContentLoadReadinessChange();
    };
    // The previous video's player is closed only when the viewer is ready again, since its picture
    // may be on screen until then.
    PanoViewerManager->E_OnReadyToViewNewPano += [alive] {
      if (auto self = alive()) self->DisposeVideoPlayer();
    };
  }
  // Readiness needs both the viewer and the cover, and either may be last, so both signals lead to
  // the same check.
  e_coverReady += [alive] {
    if (auto self = alive()) self->HandleContentLoadReadinessChange();
  };

  // 8. The project pop button.
  if (ProjectPopButton) {
    ProjectPopButton->onClick += [alive] {
      if (auto self = alive()) self->PopProject();
    };
    // No project is open at the start, so there is nothing to go back from; PushProject shows the
    // button.
    if (auto o = ProjectPopButton->gameObject()) o->SetActive(false);
  }
  if (ContentViewManager)
    ContentViewManager->IsLocalStorageTile = [alive](const std::shared_ptr<engine::Object>& tile) {
      auto self = alive();
      if (!self || !self->MainLibrary) return false;
      // A tile knows nothing of its content here, so the items are searched for the one whose view
      // object owns it. A tile that belongs to no item counts as not local.
      for (auto& item : self->MainLibrary->Items())
        if (item && TileObject(*item) == tile) return item->Source == ViewableSource::LocalStorage;
      return false;
    };

  // 10. Deep links and arriving content.
  auto deepLinkSet = DeepLink::E_Set.Add([alive] {
    if (auto self = alive()) self->_wasDeeplinkContentLoaded = false;
  });
  MainLibrary->Galleries().E_OnGalleryUpdated += [alive](const std::shared_ptr<Gallery>& g) {
    if (auto self = alive()) self->LoadDeeplinkContent(g);
  };
  auto arrived = ContentLoader::E_OnSingleContentLoaded.Add([alive](const ContentRef& c) {
    if (auto self = alive()) self->OnSingleContentLoaded(c);
  });
  m_unsubscribe.push_back([deepLinkSet, arrived] {
    DeepLink::E_Set.Remove(deepLinkSet);
    ContentLoader::E_OnSingleContentLoaded.Remove(arrived);
  });

  // What the rest of the scene reads of this manager.
  ToastReadiness::ContentManagerReady = [alive] {
    auto self = alive();
    // With no live manager the answer is true, so toasts are not held back by a manager that no
    // longer exists.
    return !self || self->IsReadyToLoadContent();
  };
  Varnok::HUDController::ViewedPanoId = [alive] {
    auto self = alive();
    return self && self->ViewedPano ? self->ViewedPano->Id() : std::string();
  };
  ViewerSceneLink::ViewedPanoId = Varnok::HUDController::ViewedPanoId;
  ViewerSceneLink::VideoPlayerOf = [alive](const VideoPano& video) -> VideoPlayerRef {
    auto self = alive();
    return self ? self->PlayerOf(video) : nullptr;
  };
  ContentManagerLink::SelectedGallery = [alive]() -> std::shared_ptr<Gallery> {
    auto self = alive();
    return self ? self->SelectedGallery : nullptr;
  };
  // 3. Used warps (the warp manager forwards its E_OnWarpClicked here).
  ContentManagerLink::OnWarpSelected = [alive](const std::shared_ptr<Warp>& warp) {
    if (auto self = alive()) self->OnWarpSelected(warp);
  };
  ContentManagerLink::GetFreshPanoramicContentFromGalleryLibrary = [alive](const std::string& id) -> PanoramicRef {
    auto self = alive();
    return self ? self->GetFreshPanoramicContentFromGalleryLibrary(id) : nullptr;
  };
  ContentManagerLink::GetProject = [alive](const std::string& id) -> std::shared_ptr<Project> {
    auto self = alive();
    return self && self->MainLibrary ? self->MainLibrary->Projects().Get(id) : nullptr;
  };
  ContentManagerLink::ReloadGalleryIcons = &CustomContentManager::ReloadGalleryIcons;
  ContentManagerLink::RemoveContent = [alive](const std::string& id, bool force) {
    if (auto self = alive()) self->RemoveContent(id, force);
  };
  // The synchroniser hands its galleries and projects to this library.
  ContentManagerLink::Library = [alive]() -> Varnok::Pano::MainLibrary* {
    auto self = alive();
    return self ? self->MainLibrary.get() : nullptr;
  };
  ContentManagerLink::RefreshContentView = [alive] {
    if (auto self = alive()) self->RefreshContentView();
  };
  InputManagement::BackButtonController::BackAction = ManagerBackAction{weak, this};
  TestOverlayLink::SelectedStillPanoSize = [alive]() -> std::optional<glm::ivec2> {
    auto self = alive();
    auto pano = self ? std::dynamic_pointer_cast<Pano>(self->SelectedPanoramic) : nullptr;
    // A size exists only for a still pano whose texture is loaded; a video or a pano still without
    // its texture gives no value.
    if (!pano || !pano->Image() || !pano->Image()->Texture()) return std::nullopt;
    auto texture = pano->Image()->Texture();
    return glm::ivec2(texture->Width(), texture->Height());
  };

  // 14. Processor levels and the animation video spot players.
  auto selected = E_PanoSelected.Add([](const PanoramicRef&) { PowerManager::RequestCpuLevel(3); });
  auto avSpots = E_PanoSelected.Add([alive](const PanoramicRef&) {
    if (auto self = alive()) self->TryUnloadAVSpots();
  });
  // The counterpart of the request above: the level is raised when a pano is selected and dropped
  // again once it is ready in view.
  auto ready = E_ReadyToViewNewPano.Add([](const PanoramicRef&) { PowerManager::RequestCpuLevel(0); });
  m_unsubscribe.push_back([selected, avSpots, ready] {
    E_PanoSelected.Remove(selected);
    E_PanoSelected.Remove(avSpots);
    E_ReadyToViewNewPano.Remove(ready);
  });

  // 11. The loading sequence.
  ContentLoader::Load();

  // 12. Frame-rate reports.
  FPSAnalyticsReporter::Instance()->StartReporting(10);

  // 13. An anonymous visitor.
  if (!UserInfo::HasInstance()) {
    AnalyticsLogger::LogEvent("UserLogin", {{"Provider", "anonymous"}, {"Tier", "null"}});
    UserInfo::Set(nullptr);
  }

  // 15. The splash scene's routines ended with it: a consent audit still waiting is sent
  // from here.
  SettingsManager::LoadSettings();
  StartCoroutine(AnalyticsConsentController::EventUpload());
}

namespace {
// The GPU side of a picture, released at the renderer's next frame; it loads again when
// asked.
void ReleaseTextures(const std::shared_ptr<PictureData>& picture) {
  // Pictures from other sources are left alone; only those read from local files are released
  // here.
  if (!picture || picture->FileSource != FileSource::Local) return;
  TextureUnloader::ReleasePicture(picture);
  // The state goes back with the texture, since a picture still marked as loaded would look as if
  // it needed no loading.
  if (auto* spotPicture = dynamic_cast<Picture*>(picture.get())) spotPicture->LoadingState = LoadingState::NotLoaded;
}
// A pano's pictures are those loaded with it: its images and depth maps, and the pictures
// of its image and animation spots.
void ReleaseTextures(const ViewableContent& content) {
  ReleaseTextures(content.Thumbnail());
  if (auto* pano = dynamic_cast<const Pano*>(&content)) {
    for (auto& picture : pano->Images) ReleaseTextures(picture);
    if (pano->Depthmaps)
      for (auto& picture : *pano->Depthmaps) ReleaseTextures(picture);
  }
  if (auto* panoramic = dynamic_cast<const PanoramicContent*>(&content)) {
    for (auto& spot : panoramic->ImageSpots)
      if (spot) ReleaseTextures(spot->Image);
    for (auto& spot : panoramic->AnimationSpots)
      if (spot)
        for (auto& frame : spot->Frames) {
          ReleaseTextures(frame.LeftEyeTexture);
          ReleaseTextures(frame.RightEyeTexture);
        }
  }
  // A gallery's panoramas are reached through the gallery itself, and each goes through this same
  // function with its own images and spots.
  if (auto* gallery = dynamic_cast<const Gallery*>(&content))
    for (auto& panoramic : gallery->Panoramics)
      if (panoramic) ReleaseTextures(*panoramic);
}
}  // namespace

void ContentManager::OnDestroy() {
  // An instance that is not the registered one, such as a duplicate, must not clear the hooks the
  // real manager installed.
  if (_instance.get() != this) return;
  *m_alive = false;
  // The scene ends: its content's pictures leave the GPU with it.
  if (MainLibrary)
    for (auto& item : MainLibrary->Items())
      if (item) ReleaseTextures(*item);
  // Runs the undo steps gathered in Start, which detach this manager from events owned by other
  // objects and classes.
  for (auto& undo : m_unsubscribe) undo();
  m_unsubscribe.clear();
  // The hooks from here on are plain slots, not lists of handlers, so resetting them is enough to
  // detach.
  ToastReadiness::ContentManagerReady = nullptr;
  Varnok::HUDController::ViewedPanoId = nullptr;
  ViewerSceneLink::ViewedPanoId = nullptr;
  ViewerSceneLink::VideoPlayerOf = nullptr;
  ContentManagerLink::SelectedGallery = nullptr;
  ContentManagerLink::GetProject = nullptr;
  ContentManagerLink::ReloadGalleryIcons = nullptr;
  ContentManagerLink::RemoveContent = nullptr;
  ContentManagerLink::Library = nullptr;
  ContentManagerLink::RefreshContentView = nullptr;
  using InputManagement::BackButtonController;
  // The slot may already hold the action of a newer manager. It is cleared only if it holds this
  // type of action with this manager as owner.
  if (auto* bound = BackButtonController::BackAction.Get().target<ManagerBackAction>(); bound && bound->owner == this)
    BackButtonController::BackAction = nullptr;
  ContentManagerLink::OnWarpSelected = nullptr;
  ContentManagerLink::GetFreshPanoramicContentFromGalleryLibrary = nullptr;
  ClearSceneElements();
  TestOverlayLink::SelectedStillPanoSize = nullptr;
}

// Hooks a library element's events to this manager and stores both keys under its address, so that
// DisconnectContent can remove precisely these two handlers. Runs when the library reports an
// added element.
void ContentManager::ConnectContent(const ContentRef& content) {
  if (!content) return;
  std::weak_ptr<ContentManager> weak = Self();
  engine::CallbackKey selectKey{}, removeKey{};
  // The action is looked up once, at connection time, so the table must be filled before content
  // arrives. A kind without an entry, such as a video pano, gets only the removal handler.
  auto action = contentSelectionActions.find(content->ViewableType());
  if (action != contentSelectionActions.end())
    selectKey = content->Selected.Add([fn = action->second](std::shared_ptr<ViewableContent> c) { fn(c); });
  removeKey = content->RemovalRequested.Add([weak](std::shared_ptr<ViewableContent> c) {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->RemoveContentFromLibrary(c);
  });
  m_contentKeys[content.get()] = {selectKey, removeKey};
}

void ContentManager::DisconnectContent(const ContentRef& content) {
  if (!content) return;
  auto it = m_contentKeys.find(content.get());
  // Content that was not connected, or is already disconnected, has no keys and nothing to undo.
  if (it == m_contentKeys.end()) return;
  content->Selected.Remove(it->second.first);
  content->RemovalRequested.Remove(it->second.second);
  m_contentKeys.erase(it);
}

// ---------------------------------------------------------------------------------------
// Admission

FadeStyle ContentManager::GetPanoFadeStyle(const PanoramicContent& pano) const {
  // The pano's own style wins, then the selected gallery's. The result can change when
  // SelectedGallery does, so OnPanoSelected asks for it after settling the gallery.
  if (pano.FadeStyle != FadeStyle::None) return pano.FadeStyle;
  if (SelectedGallery) return SelectedGallery->FadeStyle;
  return FadeStyle::None;
}

// Chooses the fader for one direction. The radial fader serves both directions, while the other
// styles use a separate one for each. The result may be null when the scene has none, and the
// callers then go on without a fade.
IFader* ContentManager::GetFaderForStyle(FadeStyle style, const std::string& direction) const {
  if (direction != "FadeIn" && direction != "FadeOut") {
    engine::Log::Error("Invalid fade type " + direction + " for style " + FadeStyleName(style));
    return nullptr;
  }
  if (style == FadeStyle::RadialToBlack) return radialFader.get();
  return direction == "FadeIn" ? static_cast<IFader*>(faderIn.get()) : static_cast<IFader*>(faderOut.get());
}

// Adds to IsReadyToLoadContent that there is a pano and that it is not the selected object itself.
bool ContentManager::CanLoadNextPano(const ContentRef& nextPano) const {
  return PanoViewerManager && PanoViewerManager->IsReadyToViewNewPano() && isReady && nextPano &&
         !IsPanoLoadingIntoMemory && nextPano != SelectedPanoramic;
}

bool ContentManager::IsReadyToLoadContent() const {
  return PanoViewerManager && PanoViewerManager->IsReadyToViewNewPano() && isReady && !IsPanoLoadingIntoMemory;
}

// Does nothing for a pano without a set angle, so the camera keeps its direction.
void ContentManager::ApplyLandingAngle(const PanoramicRef& pano) {
  if (pano && pano->IsAngleSet && engine::IsAlive(cameraController))
    cameraController->SetCameraLandingAngle(pano->PanoLandingAngle);
}

// The entry for showing a pano or video. It rejects or parks the request, settles which gallery
// the pano belongs to, clears the old scene elements and raises E_PanoSelected, all before any
// loading. SelectedPanoramic still names the previous pano throughout and changes only when the
// new one comes into view. The force argument passes the selection lock but not the readiness
// check.
void ContentManager::OnPanoSelected(const ContentRef& content, bool shouldCloseHud, bool force,
                                    bool shouldLogInAnalytics) {
  // 1. Locks.
  if (m_contentSelectLocker.IsLocked() && !force) return;
  // Galleries and projects fail this cast and are ignored; they have selection handlers of their
  // own.
  auto pano = std::dynamic_pointer_cast<PanoramicContent>(content);
  if (!pano) return;

  // 2. One selection at a time: a request made meanwhile waits, the latest one taken up
  // when the road is free again; the pano already selected only refreshes the view.
  if (PanoViewerManager && !IsReadyToLoadContent()) {
    // Overwrites an earlier parked request. If A is loading and the user picks B and then C, only
    // C is taken up. The arguments are stored too, so the later call behaves like the original.
    m_pendingSelection = PendingSelection{pano, shouldCloseHud, force, shouldLogInAnalytics};
    return;
  }
  if (!CanLoadNextPano(pano)) {
    // Readiness was tested above, so what mostly arrives here is the pano already selected.
    // Without a viewer manager CanLoadNextPano is false as well, and no load begins. The ids are
    // compared rather than the pointers, and then only the view, angle and HUD are refreshed.
    if (SelectedPanoramic && pano->Id() == SelectedPanoramic->Id()) {
      if (PanoViewerManager) PanoViewerManager->RefreshViewerVisibility();
      ApplyLandingAngle(SelectedPanoramic);
      if (HUDController) HUDController->StartHideWithWaitForPano(SelectedPanoramic->Id());
    }
    return;
  }

  // 3. The legacy floor-plan pano toggles the floor-plan panel instead.
  if (FloorPlan::IsPanoFloorPlan(*pano)) {
    if (FloorPlanViewer::HasInstance()) FloorPlanViewer::Instance()->Toggle();
    return;
  }

  // 4. Landing content and local pictures leave the project and the shared session.
  auto landing = GetLandingContent();
  // Both cases leave the tour, so the session is called with no gallery and the project id is
  // emptied.
  if ((landing && landing->Id() == pano->Id()) || pano->Source == ViewableSource::LocalStorage) {
    if (JoinOrCreateSessionForGallery) JoinOrCreateSessionForGallery(nullptr);
    SelectedProject.clear();
  }

  // 5. Gallery membership.
  bool inGallery = false;
  // Membership is tested by pointer, so a pano from a newer copy of the same gallery counts as
  // outside and makes that copy the selected one. With no gallery selected, a pano without a
  // parent already fits.
  if (SelectedGallery) {
    for (auto& p : SelectedGallery->Panoramics)
      if (p == pano) inGallery = true;
  } else {
    inGallery = pano->ParentId.empty();
  }
  if (!inGallery) {
    // Stays null when the pano has no parent or the library does not know it, and the selection
    // then ends up without a gallery.
    std::shared_ptr<Gallery> next;
    if (!pano->ParentId.empty() && MainLibrary) MainLibrary->Galleries().TryGetGallery(pano->ParentId, next);
    // Raised while SelectedGallery still holds the old value, with both galleries passed, so
    // handlers can compare them.
    ActionExtentions::InvokeIfNotNull(E_OnGalleryChanged, SelectedGallery, next);
    if (SelectedGallery) SelectedGallery->GalleryUpdatedWhenInView = false;
    SelectedGallery = next;
  }

  // 6. The scene is cleared; the floor plan closes and follows the selected gallery.
  ClearSceneElements();
  if (FloorPlanViewer::HasInstance()) {
    auto floorPlan = FloorPlanViewer::Instance();
    floorPlan->Close();
    floorPlan->SetPlan(SelectedGallery ? SelectedGallery->MiniMap : nullptr);
  }

  // 7. The HUD.
  if (HUDController) {
    if (shouldCloseHud) HUDController->StartHideWithWaitForPano(pano->Id());
    // The lock lasts for the whole load. OnViewerReady releases it, or OnPanoSelectionFailure when
    // there is no viewer or no pano to return to.
    HUDController->Lock(Locks::PanoLoading);
  }

  // 8.
  ActionExtentions::InvokeIfNotNull(E_PanoSelected, pano);

  // 9. and 10. Time on the previous pano, analytics.
  const FadeStyle style = GetPanoFadeStyle(*pano);
  const double now = engine::Time::time();
  // Selections at 100.0 and 112.5 s give 12.5 s on the previous pano. The start is moved even when
  // nothing is logged, so the next figure does not include this stay.
  const float timeOnPrev = static_cast<float>(now - m_timeOnPrevPanoStart);
  m_timeOnPrevPanoStart = now;
  // Has to come before loading starts, because the record takes the previous pano from
  // SelectedPanoramic.
  if (SelectedPanoramic && shouldLogInAnalytics) LogChangedPano(pano, timeOnPrev);

  // 11. Depth-map panos start from the rig's position.
  if (!DisableDepthmaps() &&
      (pano->PanoType == PanoType::SphericalMonoDepthmap || pano->PanoType == PanoType::SphericalStereoDepthmap) &&
      DepthSphereTransform && PlayerTransform)
    DepthSphereTransform->SetPosition(PlayerTransform->position());

  // 12.
  engine::Timeline::Mark("pano selected " + pano->Id());
  // A cover style goes through the fader first; for the rest the same continuation is called
  // directly, as if the cover were already in place.
  if (IsCoverStyle(style))
    LoadIntoMemory(pano);
  else
    OnCoverFadedIn(pano);
}

// Needs a non-null SelectedPanoramic, which the caller checks, and reads it as the pano being
// left.
void ContentManager::LogChangedPano(const PanoramicRef& next, float timeOnPrev) {
  AnalyticsLogger::LogEvent("ChangedPano", {{"panoID", next->Id()},
                                            {"panoType", ViewableTypeName(next->ViewableType())},
                                            {"prevPanoID", SelectedPanoramic->Id()},
                                            {"timeOnPrevPano", timeOnPrev}});
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ChangePano>(
      next->Id(), ViewableTypeName(next->ViewableType()), SelectedPanoramic->Id(), timeOnPrev,
      IdOrNone(SelectedPanoramic->ParentId),
      SelectedGallery ? IdOrNone(SelectedGallery->ParentId) : std::nullopt));
}

// ---------------------------------------------------------------------------------------
// Cover road and loading

void ContentManager::LoadIntoMemory(const PanoramicRef& pano) {
  // Blocks further selections until HandleCoverFadedOut sets it again. Each way out of the cover
  // road therefore has to end in FadeOut, failures included.
  isReady = false;
  if (bgmPlayer)
    bgmPlayer->PrepareForBgmsPlaylist(pano->BgmPlaylist, SelectedGallery ? &SelectedGallery->BgmPlaylist : nullptr);
  // Marks the pano as not removable while the cover closes, before the memory manager has been
  // told about it.
  pano->SetRemovability(false);
  IFader* fader = GetFaderForStyle(GetPanoFadeStyle(*pano), "FadeIn");
  std::weak_ptr<ContentManager> weak = Self();
  // The steps that follow once the view is hidden. They run from the fader's event or directly,
  // and the HUD is moved here because the user cannot see it jump.
  auto onCovered = [weak, pano] {
    auto self = weak.lock();
    if (!engine::IsAlive(self)) return;
    if (!self->isFirstMemoryLoad && self->HUDController) self->HUDController->UpdateHUDPosition();
    self->isFirstMemoryLoad = false;
    // The landing content loads without the indicator. Otherwise loading waits until the indicator
    // is fully visible.
    if (!self->loadingIndicator || self->m_isLandingContentLoad) {
      self->OnCoverFadedIn(pano);
      return;
    }
    self->loadingIndicator->E_FadedIn_OneShot += [weak, pano] {
      if (auto s = weak.lock(); engine::IsAlive(s)) s->OnCoverFadedIn(pano);
    };
    self->loadingIndicator->FadeIn();
  };
  if (!fader) {
    // Without a fader no event would come, so the continuation is called at once and the load
    // still takes place.
    onCovered();
    return;
  }
  // Subscribed before the fade starts, so a fade that finishes at once is not missed.
  fader->OnFadedIn() += onCovered;
  fader->FadeIn();
}

// Starts the actual load once the view is covered, or immediately for styles without a cover. The
// one-shot handlers run first and are dropped, so they act for a single switch.
void ContentManager::OnCoverFadedIn(const PanoramicRef& pano) {
  ActionExtentions::InvokeAndClear(E_OnMidPanoSwitchOneShot, E_OnMidPanoSwitchOneShot);
  LoadPanoIntoMemory(pano);
  // LoadIntoMemory adds a handler for each selection. Without this clearing, the next fade would
  // load the earlier pano again.
  if (IFader* fader = GetFaderForStyle(GetPanoFadeStyle(*pano), "FadeIn")) fader->OnFadedIn().Clear();
}

// Hands a still pano to the memory manager or a video to a player. Neither has to be finished on
// return: the still comes back through E_OnSelectedPanoLoaded and the video through OnVideoEvent,
// and both end in LoadPanoIntoView.
void ContentManager::LoadPanoIntoMemory(const PanoramicRef& pano) {
  engine::Timeline::Mark("pano load " + pano->Id());
  ActionExtentions::InvokeIfNotNull(E_OnMidPanoSwitch, pano, SelectedPanoramic);
  if (bgmPlayer)
    bgmPlayer->PrepareForBgmsPlaylist(pano->BgmPlaylist, SelectedGallery ? &SelectedGallery->BgmPlaylist : nullptr);
  pano->SetRemovability(false);
  // The pano on screen is given up for removal before the new one is set, so the memory manager
  // may reclaim it.
  panoMemoryManager->FlagCurrentPanoAsReadyForRemoval();
  StopCurrentVideoPlayer();

  if (auto still = std::dynamic_pointer_cast<Pano>(pano)) {
    if (bgmPlayer) bgmPlayer->Unpause();
    // Set before the call, because a pano that is already in memory can come into view inside it.
    IsPanoLoadingIntoMemory = true;
    const bool started = panoMemoryManager->TrySetSelectedPano(still);
    // Two cases leave nothing to wait for: the load did not start, or the pano is already the
    // selected one. The flag must drop here, or later selections would stay parked.
    if (!started || SelectedPanoramic == pano) {
      IsPanoLoadingIntoMemory = false;
      HandleContentLoadReadinessChange();
    }
    return;
  }
  if (auto video = std::dynamic_pointer_cast<VideoPano>(pano)) {
    LoadVideoPanoIntoMemory(video);
    return;
  }
  engine::Log::Error("Invalid content type");
}

// Opens a video in whichever of the two players was not used last, so the video on screen keeps
// its own. With usingPlayerOne false, the first video gets vidPlayerOne and sets the flag, and the
// next gets vidPlayerTwo and clears it.
void ContentManager::LoadVideoPanoIntoMemory(const std::shared_ptr<VideoPano>& pano) {
  // A video has no still image to hold, so the memory manager's selection is emptied.
  panoMemoryManager->TrySetSelectedPano(nullptr);
  auto player = usingPlayerOne ? vidPlayerTwo : vidPlayerOne;
  usingPlayerOne = !usingPlayerOne;
  const std::string path = pano->Data ? pano->Data->FilePath : std::string();
  if (!player) {
    VideoLoadFailed(pano, "Failed to load video from: " + path);
    return;
  }
  // Entered before the media is opened, since VideoLoadFailed finds the player to close through
  // this map.
  m_videoPlayers[pano.get()] = player;
  player->SetTextureFilterMode(engine::render::FilterMode::Bilinear);
  player->SetTextureWrapMode(engine::render::TextureWrapMode::Repeat);
  player->SetTextureAnisoLevel(1);
  // Local files are opened by their path as it stands, other sources relative to the app's assets.
  // A video without data falls into the second group, and its empty path is refused below.
  const auto type = pano->Data && pano->Data->FileSource == FileSource::Local
                        ? engine::video::MediaPathType::AbsolutePathOrURL
                        : engine::video::MediaPathType::RelativeToAssetsFolder;
  std::weak_ptr<ContentManager> weak = Self();
  std::weak_ptr<VideoPano> weakPano = pano;
  // The player keeps this handler, so it holds both the manager and the pano weakly; a late event
  // for either one gone is dropped.
  player->Events += [weak, weakPano](engine::video::VideoPlayer& p, VideoEvent event, engine::video::VideoErrorCode) {
    auto self = weak.lock();
    auto video = weakPano.lock();
    if (!engine::IsAlive(self) || !video) return;
    self->OnVideoEvent(video, p, static_cast<int>(event));
  };
  if (path.empty() || !player->OpenMedia(type, path, false)) {
    player->RemoveAllListeners();
    VideoLoadFailed(pano, "Failed to load video from: " + path);
    return;
  }
  // Set only once the player has accepted the media. The first-frame and error events test it to
  // tell a video being loaded from one already shown.
  IsPanoLoadingIntoMemory = true;
}

// A refused or failed video takes the selection-failure road: the HUD lock is released,
// the cover fades out and the pano on screen stays.
void ContentManager::VideoLoadFailed(const std::shared_ptr<VideoPano>& pano, const std::string& message) {
  engine::Log::Error(message);
  // The player has to be looked up and closed before the entry is erased, as the map is the only
  // link between pano and player.
  if (auto player = PlayerOf(*pano)) {
    player->RemoveAllListeners();
    player->CloseMedia();
  }
  m_videoPlayers.erase(pano.get());
  OnPanoSelectionFailure(pano);
  if (HUDController) HUDController->ShowHUD();
}

void ContentManager::OnVideoEvent(const std::shared_ptr<VideoPano>& pano, engine::video::VideoPlayer& player,
                                  int eventValue) {
  const auto event = static_cast<VideoEvent>(eventValue);
  switch (event) {
    case VideoEvent::ReadyToPlay:
      // Started and stopped at once, so the video does not run behind the cover.
      // LoadVideoPanoImageSpots starts it properly when it is about to be shown.
      player.Play();
      player.Stop();
      break;
    case VideoEvent::FirstFrameReady:
      // Only a video still on its way in is taken further; a first frame reported for the selected
      // one, after a restart for instance, changes nothing.
      if (IsPanoLoadingIntoMemory && SelectedPanoramic != pano)
        StartCoroutine(LoadVideoPanoImageSpots(pano));
      break;
    case VideoEvent::FinishedPlaying:
      if (!pano->Settings.Destination.value_or("").empty()) {
        auto destination = pano->Settings.DestinationPanoramic.lock();
        // If the gallery was updated while on view, the linked destination belongs to the old
        // copy. It is replaced by the pano of the same id from the library, and the link is stored
        // for the next time.
        if (SelectedGallery && SelectedGallery->GalleryUpdatedWhenInView && destination)
          if (auto fresh = GetFreshPanoramicContentFromGalleryLibrary(destination->Id())) {
            pano->Settings.DestinationPanoramic = fresh;
            destination = fresh;
          }
        if (destination) OnPanoSelected(destination);
      }
      break;
    case VideoEvent::Error:
      // A failure while loading leaves through VideoLoadFailed. An error in a video already on
      // screen changes neither the selection nor the library.
      if (IsPanoLoadingIntoMemory && SelectedPanoramic != pano) {
        IsPanoLoadingIntoMemory = false;
        VideoLoadFailed(pano, "Failed to load video from: " + (pano->Data ? pano->Data->FilePath : std::string()));
        return;
      }
      break;
    default:
      break;
  }
  // Applied after each event except a failed load, so a newly opened player picks up the current
  // volume and the mute setting.
  player.SetVolume(videoVolume);
  auto user = SettingsManager::CurrentUserSettings();
  if (user && user->BgmMuted()) player.MuteAudio(true);
}

// Waits until the spots' pictures are settled, then starts the video and shows it. The manager is
// looked up again after each wait, since the scene may end in between.
engine::Routine ContentManager::LoadVideoPanoImageSpots(std::shared_ptr<VideoPano> pano) {
  std::weak_ptr<ContentManager> weak = Self();
  panoMemoryManager->TryLoadVideoPanoImageSpots(pano);
  while (true) {
    auto self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    // Polled once per frame, and the loading flag stays set meanwhile, so no other selection can
    // start.
    if (self->panoMemoryManager->Loader().ResolvedVideoPanoImageSpotRequest()) break;
    co_await engine::NextFrame{};
  }
  auto self = weak.lock();
  if (!engine::IsAlive(self)) co_return;
  auto player = self->PlayerOf(*pano);
  if (self->bgmPlayer) {
    // A video with a sound track silences the background music; a silent one lets it play on.
    if (player && player->HasAudio())
      self->bgmPlayer->Pause();
    else
      self->bgmPlayer->Unpause();
  }
  if (player) {
    player->SetLooping(pano->Settings.Loop.value_or(true));
    player->Play();
  }
  // Cleared before the view step, whose readiness check would otherwise find the load still
  // running.
  self->IsPanoLoadingIntoMemory = false;
  self->LoadPanoIntoView(pano);
}

// ---------------------------------------------------------------------------------------
// Into view

void ContentManager::LoadPanoIntoView(const PanoramicRef& pano) {
  // Both roads meet here once the pano's data is resident, and the style picks the way it is
  // shown.
  if (!pano) return;
  engine::Timeline::Mark("pano resident " + pano->Id());
  RecordHeatmapOf(pano);
  if (IsCoverStyle(GetPanoFadeStyle(*pano)))
    LoadPanoIntoViewWithBlackFadeStyle(pano);
  else
    LoadPanoIntoViewWithCrossFade(pano);
}

void ContentManager::RecordHeatmapOf(const PanoramicRef& pano) {
  // The previous pano's recording is closed in every case, even when the checks below keep a new
  // one from starting.
  HeatmapRecorder::StopRecordingAndSave();
  if (!SelectedGallery || !AnalyticsConsentController::WasConsentGranted()) return;
  // The landing content is not part of a visited tour, so no heatmap is recorded for it.
  if (auto landing = GetLandingContent(); landing && landing.get() == static_cast<ViewableContent*>(pano.get())) return;
  // A gallery reached without its selection (none so far) still gets a session of its own.
  if (_heatmapSessionId.empty()) _heatmapSessionId = engine::NewGuid();
  HeatmapPano target;
  target.Id = pano->Id();
  target.ParentId = pano->ParentId;
  target.OwnerPublicId = pano->Owner ? pano->Owner->PublicId : "";
  target.BoundingBoxes = pano->BoundingBoxes;
  HeatmapRecorder::StartRecording(target, _heatmapSessionId);
}

// Shows the pano without a cover. The selection is updated before ViewPano, because the viewer's
// ready signal leads to OnViewerReady and DisposeVideoPlayer, which read SelectedPanoramic and
// m_prevPanoramic.
void ContentManager::LoadPanoIntoViewWithCrossFade(const PanoramicRef& pano) {
  if (SelectedPanoramic) SelectedPanoramic->SetRemovability(true);
  m_prevPanoramic = SelectedPanoramic;
  SelectedPanoramic = pano;
  if (bgmPlayer) bgmPlayer->Play();
  if (PanoViewerManager) PanoViewerManager->ViewPano(pano);
  ViewedPano = pano;
  IsPanoLoadingIntoMemory = false;
  HandleContentLoadReadinessChange();
}

void ContentManager::LoadPanoIntoViewWithBlackFadeStyle(const PanoramicRef& pano) {
  IsPanoLoadingIntoMemory = false;
  // On the cover road isReady is normally still false here, so this check passes nothing on; the
  // signal comes from HandleCoverFadedOut.
  HandleContentLoadReadinessChange();
  if (SelectedPanoramic) SelectedPanoramic->SetRemovability(true);
  // Follows the release of the old pano, so a pano that replaces itself ends up protected from
  // removal.
  pano->SetRemovability(false);
  m_prevPanoramic = SelectedPanoramic;
  SelectedPanoramic = pano;
  ViewedPano = pano;  // the ready handling below reads the pano on screen
  if (PanoViewerManager) PanoViewerManager->ViewPanoInstantly(pano, true);
  m_isLandingContentLoad = false;
  if (bgmPlayer) bgmPlayer->Play();
  FadeOut();
}

// Lifts the indicator and the cover. It also serves failures and cancelled picks, where
// SelectedPanoramic may be null, and the plain black style is assumed then.
void ContentManager::FadeOut() {
  if (loadingIndicator) loadingIndicator->FadeOut();
  const FadeStyle style = SelectedPanoramic ? GetPanoFadeStyle(*SelectedPanoramic) : FadeStyle::ToBlack;
  IFader* fader = GetFaderForStyle(style, "FadeOut");
  if (!fader) {
    // With no fader the end of the fade is handled at once, or isReady would stay false.
    HandleCoverFadedOut();
    return;
  }
  std::weak_ptr<ContentManager> weak = Self();
  fader->OnFadedOut() += [weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->HandleCoverFadedOut();
  };
  fader->FadeOut();
}

// Ends the cover road: selections are allowed again, and e_coverReady leads to the check that
// takes up a parked request.
void ContentManager::HandleCoverFadedOut() {
  engine::Timeline::Mark("cover faded out");
  isReady = true;
  ActionExtentions::InvokeIfNotNull(e_coverReady);
  const FadeStyle style = SelectedPanoramic ? GetPanoFadeStyle(*SelectedPanoramic) : FadeStyle::ToBlack;
  // Cleared after use, so that handlers do not pile up from one fade to the next.
  if (IFader* fader = GetFaderForStyle(style, "FadeOut")) fader->OnFadedOut().Clear();
}

// Runs when the viewer can take another pano, which means the present one is on screen. The lock
// is released first, even when the load failed and no pano is there.
void ContentManager::OnViewerReady() {
  if (HUDController) HUDController->Unlock(Locks::PanoLoading);
  // A failed first pano leaves none on screen: nothing to set up or announce.
  if (!SelectedPanoramic) return;
  engine::Log::Info("[ContentManager] Viewing pano " + SelectedPanoramic->Id());
  engine::Timeline::Mark("pano in view " + SelectedPanoramic->Id());
  // The spots are set up before the event, so its handlers find the new pano's elements in place.
  SetupSceneElements(SelectedPanoramic);
  ActionExtentions::InvokeIfNotNull(E_ReadyToViewNewPano, SelectedPanoramic);
  // Sent once per tour. The shared-session road of OnGallerySelected sets the flag, and the first
  // pano in view uses it up.
  if (_fireEventOnTourEntered && SelectedGallery)
    KafkaAPI::LogEvent(
        std::make_shared<KafkaEvents::VRTourEntered>(SelectedGallery->Id(), IdOrNone(SelectedGallery->ParentId)));
  _fireEventOnTourEntered = false;
  if (SelectedPanoramic)
    KafkaAPI::LogEvent(std::make_shared<KafkaEvents::PanoEntered>(
        SelectedPanoramic->Id(), SelectedGallery ? IdOrNone(SelectedGallery->Id()) : std::nullopt,
        SelectedGallery ? IdOrNone(SelectedGallery->ParentId) : std::nullopt));
}

void ContentManager::ClearSceneElements() {
  if (videoSpotManager) videoSpotManager->RemoveSpots();
  // A null constellation leaves the manager without warps, and the line below does the same for
  // the transparent spots.
  if (warpManager) warpManager->SetupWarpsByConstellation(nullptr);
  if (transparentSpotManager) transparentSpotManager->SetupTransparentSpotsByConstellation(nullptr);
  if (infoSpotManager) infoSpotManager->RemoveInfo();
  if (imageSpotManager) imageSpotManager->RemoveSpots();
}

void ContentManager::SetupSceneElements(const PanoramicRef& pano) {
  if (infoSpotManager) infoSpotManager->SetupInfo(pano->InfoSpots);
  if (imageSpotManager) imageSpotManager->SetupSpots(pano->ImageSpots);
  if (videoSpotManager) videoSpotManager->SetupSpots(pano->VideoSpots);
  if (warpManager) {
    warpManager->SetupWarpsByConstellation(pano->Constellation);
    // Setting up and enabling are separate steps, so the warps become usable only after the whole
    // constellation is in place.
    warpManager->EnableActiveWarps();
  }
  if (transparentSpotManager) {
    transparentSpotManager->SetupTransparentSpotsByConstellation(pano->Constellation);
    transparentSpotManager->EnableActiveSpots();
  }
}

// Called from several places whenever one of the conditions may have changed, and acts only when
// they all hold. Waiting deep links are served through the event before a parked selection is
// considered.
void ContentManager::HandleContentLoadReadinessChange() {
  if (!IsReadyToLoadContent()) return;
  ActionExtentions::InvokeIfNotNull(e_readyToLoadContent);
  if (m_pendingSelection) TakeUpPendingSelection();
}

// On the next frame, so whatever ends the load (a cover fading out, a failed pano's
// clean-up) has finished first.
void ContentManager::TakeUpPendingSelection() {
  // Several readiness signals can arrive in one frame, and one routine is enough for them.
  if (m_pendingTakeUp) return;
  m_pendingTakeUp = true;
  std::weak_ptr<ContentManager> weak = Self();
  // The weak pointer is passed as a parameter and not captured: captures live in the lambda
  // object, which is gone once this statement ends, while parameters are kept in the routine's own
  // frame.
  StartCoroutine([](std::weak_ptr<ContentManager> weak) -> engine::Routine {
    co_await engine::NextFrame{};
    auto self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    self->m_pendingTakeUp = false;
    // If something else has begun to load, the request stays parked and the next readiness signal
    // comes back for it.
    if (!self->m_pendingSelection || !self->IsReadyToLoadContent()) co_return;
    // Taken out before the selection below, which may park a new request in the same place.
    auto next = std::move(*self->m_pendingSelection);
    self->m_pendingSelection.reset();
    // The pano that was loading meanwhile is already the one asked for.
    if (self->SelectedPanoramic && next.pano->Id() == self->SelectedPanoramic->Id()) co_return;
    self->OnPanoSelected(next.pano, next.shouldCloseHud, next.force, next.shouldLogInAnalytics);
  }(weak));
}

// Puts the manager back to the pano on screen after a failed load. Both gates are opened, broken
// content leaves the library, and FadeOut lifts the cover that may still be closed.
void ContentManager::OnPanoSelectionFailure(const PanoramicRef& pano) {
  isReady = true;
  IsPanoLoadingIntoMemory = false;
  SelectedPanoramic = ViewedPano;
  // Back on the start screen within a session, the gallery is dropped and the session is called
  // with none, so it does not stay tied to a tour that could not be shown.
  if (ViewedPano && ViewedPano->Id() == "StartScreen" && IsInSession && IsInSession()) {
    SelectedGallery = nullptr;
    if (JoinOrCreateSessionForGallery) JoinOrCreateSessionForGallery(nullptr);
  }
  if (PanoViewerManager) PanoViewerManager->OnLoadingPanoIntoMemoryFailure();
  // With a viewer and a pano to return to, the lock is left for OnViewerReady to release.
  // Otherwise it has to be released here, or the HUD would stay locked.
  if (!PanoViewerManager || !ViewedPano) {
    if (HUDController) HUDController->Unlock(Locks::PanoLoading);
  }
  // Predefined content stays listed even after a failure; other content is removed along with its
  // tile.
  if (pano && !pano->IsPredefined() && MainLibrary) {
    if (auto tile = TileObject(*pano); tile && ContentViewManager) ContentViewManager->RemoveContent(tile);
    MainLibrary->Remove(pano);
  }
  FadeOut();
}

// ---------------------------------------------------------------------------------------
// Other entries

void ContentManager::LoadPanoById(const std::string& panoId) {
  if (SelectedPanoramic && panoId == SelectedPanoramic->Id()) {
    if (PanoViewerManager) PanoViewerManager->RefreshViewerVisibility();
    ApplyLandingAngle(SelectedPanoramic);
    return;
  }
  PanoramicRef pano;
  // Passes the selection lock and leaves the HUD open. An id the library does not know does
  // nothing.
  if (TryGetPanoFromLibrary(panoId, pano)) OnPanoSelected(pano, false, true, true);
}

void ContentManager::LoadPanoramic(const PanoramicRef& panoramic, bool closeHud, bool force) {
  if (!panoramic) return;
  // The ids are compared, so another object for the same pano only refreshes the view and is not
  // loaded again.
  if (!SelectedPanoramic || panoramic->Id() != SelectedPanoramic->Id()) {
    OnPanoSelected(panoramic, closeHud, force, true);
    return;
  }
  engine::Log::Debug("Requested loading pano that was already requested. Extended");
  if (PanoViewerManager) PanoViewerManager->RefreshViewerVisibility();
  ApplyLandingAngle(SelectedPanoramic);
  if (closeHud && HUDController) HUDController->HideHUD();
}

// Searches the still panos, then the videos, then the panos inside galleries, and the first hit
// wins. On failure the output is null unless the last search sets it.
bool ContentManager::TryGetPanoFromLibrary(const std::string& panoId, PanoramicRef& pano) const {
  pano = nullptr;
  if (!MainLibrary) return false;
  std::shared_ptr<Pano> still;
  if (MainLibrary->Panos().TryGetPanoById(panoId, still)) {
    pano = still;
    return true;
  }
  std::shared_ptr<VideoPano> video;
  if (MainLibrary->VideoPanos().TryGetPanoById(panoId, video)) {
    pano = video;
    return true;
  }
  return MainLibrary->Galleries().TryGetGalleryPanoById(panoId, pano);
}

// Finds the library's present copy of the selected gallery by id, which may differ from the object
// SelectedGallery holds after a sync, and returns that copy's pano or null.
ContentManager::PanoramicRef ContentManager::GetFreshPanoramicContentFromGalleryLibrary(const std::string& panoId) const {
  if (!SelectedGallery || !MainLibrary) return nullptr;
  std::shared_ptr<Gallery> fresh;
  if (!MainLibrary->Galleries().TryGetGallery(SelectedGallery->Id(), fresh) || !fresh) return nullptr;
  for (auto& p : fresh->Panoramics)
    if (p && p->Id() == panoId) return p;
  return nullptr;
}

void ContentManager::RefreshVRVisibility() {
  if (PanoViewerManager) PanoViewerManager->RefreshViewerVisibility();
}

void ContentManager::OnWarpSelected(const std::shared_ptr<Warp>& warp) {
  if (!warp || m_warpLocker.IsLocked()) return;
  auto destination = warp->DestinationPanoramic.lock();
  // Set on the destination before it is selected, because the angle is read from the pano when it
  // is shown.
  if (warp->IsAngleSet && destination) destination->SetLandingAngleOverride(warp->LandingAngle);
  // Tells an error report where the warp was, for example "[gallID: g1, panoId: p7, warpID: w3]".
  // An id is empty when no gallery or pano is current.
  const std::string context = "[gallID: " + (SelectedGallery ? SelectedGallery->Id() : std::string()) +
                              ", panoId: " + (ViewedPano ? ViewedPano->Id() : std::string()) + ", warpID: " + warp->Id +
                              "]";
  switch (warp->WarpDestinationType) {
    case WarpDestinationType::Pano:
    case WarpDestinationType::Video:
      if (!destination) {
        KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ErrorReport>(
            "Warp error", "Warp destination pano does not exist: " + warp->DestinationId + context));
        // A warp that leads nowhere is reported and the user stays where they are.
        return;
      }
      OnPanoSelected(destination);
      return;
    case WarpDestinationType::Minimap:
      if (FloorPlanViewer::HasInstance()) FloorPlanViewer::Instance()->Toggle();
      return;
    case WarpDestinationType::Lobby:
      LoadBaseContent();
      if (HUDController) HUDController->ShowHUD(true);
      return;
    default:
      KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ErrorReport>(
          "Warp error", "Warp has invalid destination type: " + engine::json::EnumName(warp->WarpDestinationType) +
                            context));
  }
}

// Shows another participant's hover on the spot with this id, or opens and closes the floor plan
// with it. The type arrives as a plain integer, and values that match no case are ignored.
void ContentManager::CallSpotManagerSEHover(bool hoverIn, int spotType, const std::string& id) {
  using Events = Varnok::Pano::SceneElementSessionEvents;
  switch (spotType) {
    case Events::InfoSpot:
      if (infoSpotManager) infoSpotManager->HandleInfoSpotSEHighlight(hoverIn, id);
      return;
    case Events::ImageSpot:
      if (imageSpotManager) imageSpotManager->HandleImageSpotSEHighlight(hoverIn, id);
      return;
    case Events::VideoSpot:
      if (videoSpotManager) videoSpotManager->HandleVideoSpotSEHighlight(hoverIn, id);
      return;
    case Events::FloorPlan:
      if (FloorPlanViewer::HasInstance()) {
        if (hoverIn)
          FloorPlanViewer::Instance()->Open();
        else
          FloorPlanViewer::Instance()->Close();
      }
      return;
    default:
      return;
  }
}

void ContentManager::OnTransparentSpotSelected(const std::shared_ptr<TransparentSpot>& spot) {
  if (!spot || m_warpLocker.IsLocked()) return;
  // Transparent spots lead to panos and videos; other destination types do nothing here, unlike
  // those of a warp.
  if (spot->DestinationType != WarpDestinationType::Pano && spot->DestinationType != WarpDestinationType::Video) return;
  if (auto destination = spot->DestinationPano.lock()) OnPanoSelected(destination);
}

void ContentManager::CreateOrLoadPano(const std::string& imagePath) {
  std::shared_ptr<Pano> existing;
  if (MainLibrary && MainLibrary->Panos().TryGetPano(imagePath, existing)) {
    // The picked picture is already on screen, so there is nothing to load and only the cover has
    // to be lifted.
    if (existing == SelectedPanoramic)
      FadeOut();
    else
      OnPanoSelected(existing);
    return;
  }
  // The library does not have this picture, yet it was handed to the creator before, so it is not
  // created a second time.
  if (std::find(LoadedLocalPanoFiles.begin(), LoadedLocalPanoFiles.end(), imagePath) != LoadedLocalPanoFiles.end())
    return;
  // Listing and selecting the new pano is left to the E_OnPanoCreated handlers connected in Start.
  auto pano = RuntimePanoCreator::Instance()->Create(imagePath, true, false);
  LoadedLocalPanoFiles.push_back(imagePath);
  if (!pano || !pano->Warps) return;
  const std::string folder = std::filesystem::path(imagePath).parent_path().string() + "/";
  for (auto& warp : *pano->Warps) {
    // A destination id names a file of this folder only: a bare name.
    const std::string& id = warp->DestinationId;
    if (!LocalPanoHelper::IsBareFileName(id)) continue;
    // For "/tour/a.jpeg" with a warp to "b" this is "/tour/b.jpeg". A destination that is no
    // regular file is skipped.
    const std::string path = folder + id + ".jpeg";
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) continue;
    std::shared_ptr<Pano> destination;
    // A destination that is already in the library is reused, so two warps to one file share the
    // same pano.
    if (!MainLibrary->Panos().TryGetPano(path, destination)) {
      destination = RuntimePanoCreator::Instance()->Create(path, true, false);
      LoadedLocalPanoFiles.push_back(path);
    }
    if (!destination) continue;
    warp->DestinationPanoramic = destination;
    // The destination's own warps are filled in as well, so the walk can go on from there.
    RuntimePanoCreator::FillLocalPanoWarpDestination(destination, folder, MainLibrary->Panos());
  }
}

// ---------------------------------------------------------------------------------------
// Galleries and landing content

void ContentManager::SelectGallery(const ContentRef& content) {
  // Run on the shared host, like the other gallery starts in this class that do not come from a
  // tile.
  Coroutiner::RunCoroutine(OnGallerySelected(content, true));
}

// Opens a tour in three stages: the viewing-mode question, the gallery's branding, and then the
// first pano or the shared session. The routine waits between them, so it looks the manager up
// again and repeats the checks that may no longer hold. Leaving the question's tab cancels the
// opening.
engine::Routine ContentManager::OnGallerySelected(ContentRef content, bool shouldCloseHud) {
  std::weak_ptr<ContentManager> weak = Self();
  if (m_contentSelectLocker.IsLocked()) co_return;
  // A new id for each opened gallery groups the heatmaps of one visit, and RecordHeatmapOf passes
  // it on with each pano.
  _heatmapSessionId = engine::NewGuid();
  auto gallery = std::dynamic_pointer_cast<Gallery>(content);
  if (!gallery) co_return;
  // An empty gallery has nothing to land on.
  auto empty = [&gallery] {
    if (!gallery->Panoramics.empty()) return false;
    GlobalToastPoster::Post("This tour has no panoramas yet", 0);
    return true;
  };
  if (empty()) co_return;
  ViewMenuPicker::Instance()->SetActiveView(ViewMenuPicker::VRQuestionTab);
  auto vr = [weak]() -> std::shared_ptr<CBDVRController> {
    auto self = weak.lock();
    return engine::IsAlive(self) && self->HUDController ? self->HUDController->CBDVRController : nullptr;
  };
  // Ends when a mode has been chosen or the user has moved to another tab; the lines below tell
  // the two apart.
  while (!(vr() && vr()->ModeSelected) && ViewMenuPicker::selectedMenuTab == ViewMenuPicker::VRQuestionTab) {
    co_await engine::NextFrame{};
    if (!engine::IsAlive(weak.lock())) co_return;
  }
  // The choice is used up here, so the next gallery asks again instead of finding the old answer.
  if (auto c = vr()) c->ClearModeSelection();
  if (ViewMenuPicker::selectedMenuTab != ViewMenuPicker::VRQuestionTab) co_return;
  auto self = weak.lock();
  if (!engine::IsAlive(self)) co_return;
  // Set before the branding is awaited, so code running during that wait already sees the new
  // gallery.
  self->SelectedProject = gallery->ParentId;
  self->SelectedGallery = gallery;
  co_await CustomContentManager::OnGallerySelected(gallery);
  // The scene may have ended while the branding loaded, so the earlier pointer is not relied on.
  self = weak.lock();
  if (!engine::IsAlive(self)) co_return;
  // A sync may have emptied it while the question or the branding waited.
  if (empty()) co_return;
  self->GalleryChange = true;
  ViewerSceneLink::GalleryChange = true;
  // Online, the gallery's shared session shows its pano; offline it waits as the target.
  if (Networking::NetworkService::IsConnected() && JoinOrCreateSessionForGallery) {
    JoinOrCreateSessionForGallery(gallery);
    // The pano will arrive through the session, so the tour record is left for OnViewerReady to
    // send when it is in view.
    self->_fireEventOnTourEntered = true;
  } else {
    if (SetTargetGalleryDuringOffline) SetTargetGalleryDuringOffline(gallery);
    self->OnPanoSelected(gallery->LandingPanoramic(), shouldCloseHud, false, true);
  }
  // Tested again instead of using the local variable, since selecting the pano can itself replace
  // or clear the selected gallery.
  if (self->SelectedGallery)
    AnalyticsLogger::LogEvent("GallerySelected", {{"GalleryId", self->SelectedGallery->Id()},
                                                  {"ProjectId", self->m_currentProject ? self->m_currentProject->Id()
                                                                                        : std::string("null")}});
  if (self->SelectedGallery)
    KafkaAPI::LogEvent(std::make_shared<KafkaEvents::VRTourSelected>(self->SelectedGallery->Id(),
                                                                     IdOrNone(self->SelectedGallery->ParentId)));
}

// The custom pano comes first, then the library's first item, whatever its kind. An empty library
// gives null, and callers treat that as having nowhere to go.
ContentManager::ContentRef ContentManager::GetLandingContent() const {
  if (customLandingPano) return customLandingPano;
  if (MainLibrary && MainLibrary->Count() > 0) return MainLibrary->Items().front();
  return nullptr;
}

bool ContentManager::IsOnLandingContent() const {
  auto landing = GetLandingContent();
  if (auto gallery = std::dynamic_pointer_cast<Gallery>(landing))
    return !gallery->Panoramics.empty() && gallery->LandingPanoramic() == SelectedPanoramic;
  if (landing && landing->ViewableType() == ViewableType::Pano) return landing == SelectedPanoramic;
  return false;
}

void ContentManager::LoadBaseContent() {
  auto landing = GetLandingContent();
  if (landing) {
    // A landing gallery opens through its routine and a landing pano directly, past the selection
    // lock. Both leave the HUD open; other kinds are not opened.
    if (landing->ViewableType() == ViewableType::Gallery)
      Coroutiner::RunCoroutine(OnGallerySelected(landing, false));
    else if (landing->ViewableType() == ViewableType::Pano)
      OnPanoSelected(landing, false, true, true);
  }
  SelectedGallery = nullptr;
  SelectedProject.clear();
  ActionExtentions::InvokeIfNotNull(E_OnBaseContentLoad);
  // The first call announces the first landing content and leaves the HUD as it is. Later calls
  // are returns to it and show the HUD.
  if (!m_wasFirstBaseContentLoaded) {
    m_wasFirstBaseContentLoaded = true;
    ActionExtentions::InvokeIfNotNull(E_FirstBaseContentLoaded);
  } else if (HUDController) {
    HUDController->ShowHUD();
  }
}

void ContentManager::BackAction() {
  // Away from the landing content the key leads back to it, and only from there does it go on to
  // quitting.
  if (IsOnLandingContent())
    ShowConfirmQuitMenu();
  else
    LoadBaseContent();
}

void ContentManager::ShowConfirmQuitMenu() {
  const double now = engine::Time::time();
  // A second call within five seconds is ignored: after one at 100 s, another at 103 s returns
  // here.
  if (now - lastQuitMenuShownTime < 5.0) return;
  lastQuitMenuShownTime = now;
  engine::Application::Quit();
}

// ---------------------------------------------------------------------------------------
// Video players

void ContentManager::SetVideoVolumeMultiplier(float volume) {
  // Kept as well as applied, because OnVideoEvent sets the volume again from this field.
  videoVolume = volume;
  for (auto& p : {vidPlayerOne, vidPlayerTwo})
    if (p) p->SetVolume(volume);
}

void ContentManager::MuteVideoPlayer(bool mute) {
  for (auto& p : {vidPlayerOne, vidPlayerTwo})
    if (p) p->MuteAudio(mute);
}

void ContentManager::StopCurrentVideoPlayer() {
  if (!std::dynamic_pointer_cast<VideoPano>(SelectedPanoramic)) return;
  // The flag names the player handed out last, which carries the current video. LoadPanoIntoMemory
  // therefore stops it before LoadVideoPanoIntoMemory flips the flag.
  auto player = usingPlayerOne ? vidPlayerOne : vidPlayerTwo;
  if (player) player->Stop();
}

// Frees the video left behind once its successor is shown. Does nothing when the previous pano was
// a still.
void ContentManager::DisposeVideoPlayer() {
  auto prev = std::dynamic_pointer_cast<VideoPano>(m_prevPanoramic);
  if (!prev) return;
  panoMemoryManager->UnloadVideoPanoImageSpots(prev);
  auto player = PlayerOf(*prev);
  auto current = std::dynamic_pointer_cast<VideoPano>(SelectedPanoramic);
  // The same player may already carry the pano now shown (one video selected twice).
  if (player && !(current && current != prev && PlayerOf(*current) == player) && current != prev) {
    player->RemoveAllListeners();
    player->CloseMedia();
  }
  // If the same video was selected again, its entry has to stay, as it still leads to the player
  // in use.
  if (current != prev) m_videoPlayers.erase(prev.get());
  // Forgotten after the first pass, so further ready signals do not dispose of it twice.
  m_prevPanoramic = nullptr;
}

void ContentManager::TryUnloadAVSpots() {
  if (AnimationVideoSpotPlayer::HasInstance()) AnimationVideoSpotPlayer::Instance()->DisposePlayers();
}

// Finds the warp whose name occurs in the asked text, without regard to case, across the panos of
// the selected gallery. "Go to the Kitchen" matches a warp named "kitchen" and gives its
// destination id. Unnamed warps are skipped, since an empty name would match any text.
std::optional<std::string> ContentManager::HandleWarpsList(const std::string& warpName) const {
  if (!SelectedPanoramic || !SelectedGallery || SelectedGallery->Panoramics.empty()) return std::nullopt;
  const std::string asked = Lower(warpName);
  for (auto& p : SelectedGallery->Panoramics) {
    if (!p || !p->Warps) continue;
    for (auto& w : *p->Warps) {
      if (!w || w->Name.empty()) continue;
      const std::string name = Lower(w->Name);
      // Floor-plan warps do not lead to a place of their own, so their names are passed over.
      if (name.find("floorplan") != std::string::npos || name.find("floor plan") != std::string::npos) continue;
      if (asked.find(name) != std::string::npos) return w->DestinationId;
    }
  }
  return std::nullopt;
}

// Works the other way round from HandleWarpsList: the warp's name must contain the given text, in
// exact case, and only the current pano is searched.
void ContentManager::FindWarp(const std::string& warpToActivate) {
  if (!SelectedPanoramic || !SelectedPanoramic->Warps || !isReady) return;
  for (auto& w : *SelectedPanoramic->Warps)
    if (w && w->Name.find(warpToActivate) != std::string::npos) {
      if (auto d = w->DestinationPanoramic.lock()) OnPanoSelected(d);
      // The first matching name ends the search, even if its destination no longer exists.
      return;
    }
}

// ---------------------------------------------------------------------------------------
// Content list

void ContentManager::OnSingleContentLoaded(const ContentRef& content) {
  if (!content || !MainLibrary) return;
  const bool isDeepLink = DeepLink::IsSet && DeepLink::ViewableId == content->Id();
  // Minus one means at the end. A project belonging to the open level goes behind its siblings:
  // with two of them already in the library it gets position 2.
  int position = -1;
  if (content->ViewableType() == ViewableType::Project) {
    const std::string open = m_currentProject ? m_currentProject->Id() : std::string();
    if (content->ParentId == open) {
      position = 0;
      for (auto& p : MainLibrary->Projects().Items())
        if (p && p->ParentId == content->ParentId) ++position;
    }
  }
  // Content arriving again under the same id replaces the old object, which has to go first so
  // that the library and the list do not hold both.
  if (auto old = MainLibrary->GetElement(content->Id())) RemoveContentFromLibrary(old);
  // The parent project is told to renew its thumbnail, since its contents have just changed.
  if (!content->ParentId.empty())
    if (auto project = MainLibrary->Projects().Get(content->ParentId)) project->ForceRefreshThumbnail();
  AddContentToLibrary(content, isDeepLink ? 0 : position);
  if (isDeepLink) {
    // Reset because a linked item that arrives again is a new object and may be opened once more.
    _wasDeeplinkContentLoaded = false;
    LoadDeeplinkContent(content);
  } else if (MainLibrary->Count() == 1) {
    // The first item in the library is the landing content unless a custom pano is set, so there
    // is now something to show.
    LoadBaseContent();
  }
}

void ContentManager::AddContentToLibrary(const ContentRef& content, int index) {
  if (!content || !MainLibrary) return;
  if (index > MainLibrary->Count()) index = MainLibrary->Count();
  // Adding raises E_OnElementAdded, through which ConnectContent hooks up the events before the
  // tile can be clicked.
  MainLibrary->Add(content);
  AddContentToView(content, index);
  ActionExtentions::InvokeIfNotNull(E_ContentAdded);
}

void ContentManager::AddContentToLibrary(const std::vector<ContentRef>& contents) {
  for (auto& c : contents) AddContentToLibrary(c, -1);
}

void ContentManager::AddTileLockIfNeeded(const ContentRef& content) {
  // Content that came with the app, from the device or in an offline package needs no download, so
  // its tile gets no lock for that.
  if (content->IsPredefined() || content->Source == ViewableSource::LocalStorage ||
      content->Source == ViewableSource::OfflinePackage || !content->ViewObject)
    return;
  content->ViewObject->Lock(ViewableLocks::ContentDownloadStatus);
}

void ContentManager::AddContentToView(const ContentRef& content, int index) {
  if (!content || content->Attribute == ContentAttribute::Hidden || !ContentViewManager) return;
  auto tile = TileObject(*content);
  if (!tile) return;
  // Scripts and tests click a tile by its content's id.
  if (content->ViewObject->Button)
    if (auto button = content->ViewObject->Button->gameObject()) button->SetName("Tile_" + content->Id());
  // Inside an open project only its direct children are shown, added at the end whatever the index
  // says. Other content still enters the library and appears when UpdateContentView rebuilds the
  // list.
  if (m_currentProject) {
    if (content->ParentId != m_currentProject->Id()) return;
    ContentViewManager->AddContent(tile);
    AddTileLockIfNeeded(content);
    return;
  }
  // At the top level, content that has a parent is reached through its project, so it gets no tile
  // here.
  if (!content->ParentId.empty()) return;
  if (index >= 0) {
    ContentViewManager->InsertContent(tile, index);
    return;
  }
  ContentViewManager->AddContent(tile);
  AddTileLockIfNeeded(content);
}

void ContentManager::RemoveContentFromLibrary(const ContentRef& content) {
  if (!content || !MainLibrary) return;
  // Fetched before the removal, while the content surely still has its view object.
  auto tile = TileObject(*content);
  MainLibrary->Remove(content);
  if (tile && ContentViewManager) ContentViewManager->RemoveContent(tile);
  ActionExtentions::InvokeIfNotNull(E_ContentRemoved);
}

void ContentManager::RemoveContent(const std::string& id, bool force) {
  if (!MainLibrary) return;
  if (auto found = MainLibrary->GetElement(id)) {
    // Unless forced, the tour being viewed is kept, so a sync cannot take it away from under the
    // user.
    if (!force && SelectedGallery && found->ViewableType() == ViewableType::Gallery && found->Id() == SelectedGallery->Id())
      return;
    RemoveContentFromLibrary(found);
  }
  // When the open project itself is removed, the list falls back to the top level, as its children
  // could no longer be reached from it.
  if (m_currentProject && m_currentProject->Id() == id) {
    m_currentProject = nullptr;
    UpdateContentView();
  }
}

void ContentManager::WipeContent() {
  if (MainLibrary) MainLibrary->RemoveAll();
  if (ContentViewManager) ContentViewManager->WipeContent();
}

void ContentManager::UpdateContentView() {
  if (!ContentViewManager || !MainLibrary) return;
  // Tiles are hidden and not destroyed, because their content stays in the library and they are
  // added again when their level is shown.
  ContentViewManager->ClearContent([](const std::shared_ptr<engine::Object>& tile) {
    if (tile) tile->SetActive(false);
  });
  auto append = [this](const ContentRef& c) {
    if (!c || c->Attribute == ContentAttribute::Hidden) return;
    if (auto tile = TileObject(*c)) ContentViewManager->AddContent(tile);
  };
  if (!m_currentProject) {
    // One pass per kind gives the order of the top level: projects, videos, galleries, then single
    // panos, each in library order.
    for (auto type : {ViewableType::Project, ViewableType::VideoPano, ViewableType::Gallery, ViewableType::Pano})
      for (auto& c : MainLibrary->Items())
        if (c && c->ViewableType() == type && c->ParentId.empty()) append(c);
    return;
  }
  for (auto& p : MainLibrary->Projects().Items())
    if (p && p->ParentId == m_currentProject->Id()) append(p);
  for (auto& g : MainLibrary->Galleries().Items())
    if (g && g->ParentId == m_currentProject->Id()) {
      append(g);
      // Thumbnails are renewed only for galleries that are being listed.
      if (g->Attribute != ContentAttribute::Hidden) g->RefreshThumbnail();
    }
}

void ContentManager::OnProjectSelected(const ContentRef& content) {
  if (auto project = std::dynamic_pointer_cast<Project>(content)) PushProject(project);
}

// Opens a project one level deeper. The current one goes on the stack: opening A and then B inside
// it leaves A on the stack and B current. The button appears with the first level only, since it
// is visible from then on.
void ContentManager::PushProject(const std::shared_ptr<Project>& project) {
  if (m_currentProject)
    m_projectStack.push_back(m_currentProject);
  else if (ProjectPopButton && ProjectPopButton->gameObject())
    ProjectPopButton->gameObject()->SetActive(true);
  m_currentProject = project;
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ProjectSelected>(project ? project->Id() : std::string()));
  UpdateContentView();
}

void ContentManager::PopProject() {
  // The stack does not hold the open project, so an empty one means that the outermost project is
  // being closed, and the button goes with it.
  if (m_projectStack.empty()) {
    m_currentProject = nullptr;
    if (ProjectPopButton && ProjectPopButton->gameObject()) ProjectPopButton->gameObject()->SetActive(false);
  } else {
    m_currentProject = m_projectStack.back();
    m_projectStack.pop_back();
  }
  KafkaAPI::LogEvent(
      std::make_shared<KafkaEvents::ProjectSelected>(m_currentProject ? m_currentProject->Id() : std::string()));
  UpdateContentView();
}

void ContentManager::LoadDeeplinkContent(const ContentRef& content) {
  // Opens only the linked item, once per link, and only when its download is complete. A gallery
  // still downloading comes back here through E_OnGalleryUpdated.
  if (!content || !DeepLink::IsSet || _wasDeeplinkContentLoaded || content->Id() != DeepLink::ViewableId ||
      content->DownloadStatus != DownloadStatus::Downloaded)
    return;
  _wasDeeplinkContentLoaded = true;
  std::weak_ptr<ContentManager> weak = Self();
  // Shared with the callback, which has to remove itself but can learn its key only after it has
  // been added.
  auto key = std::make_shared<engine::CallbackKey>();
  auto open = [weak, content, key] {
    auto self = weak.lock();
    if (!engine::IsAlive(self)) return;
    // Removed before anything is opened, so the next readiness signal does not open the same
    // content again.
    self->e_readyToLoadContent.Remove(*key);
    if (content->ViewableType() == ViewableType::Gallery)
      Coroutiner::RunCoroutine(self->OnGallerySelected(content, true));
    else if (content->ViewableType() == ViewableType::Project)
      self->OnProjectSelected(content);
  };
  // When nothing is loading, the content opens at once and no handler is left behind; otherwise it
  // waits for the next readiness signal.
  if (IsReadyToLoadContent()) {
    open();
    return;
  }
  *key = e_readyToLoadContent.Add(open);
}

// Locks or unlocks the tiles of the user's own content, meaning the library's still panos and the
// galleries of the user space. The lock has a kind of its own, so a download lock on the same tile
// is not touched.
void ContentManager::SetLocalContentActive(bool active) {
  if (!MainLibrary) return;
  auto apply = [active](const ContentRef& c) {
    if (!c || !c->ViewObject) return;
    if (active)
      c->ViewObject->RemoveLock(ViewableLocks::SpaceType);
    else
      c->ViewObject->Lock(ViewableLocks::SpaceType);
  };
  for (auto& p : MainLibrary->Panos().Items()) apply(p);
  for (auto& g : MainLibrary->Galleries().Items())
    if (g && g->SpaceType == SpaceType::UserSpace) apply(g);
}

}  // namespace Varnok::Pano
