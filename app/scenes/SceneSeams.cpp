/*
 * Fills the callback slots through which sessions, the user interface, accounts and analytics
 * reach one another and the viewer, so those modules call a stored function instead of the module
 * that does the work. ConnectSeams installs the callbacks that need no scene objects; the ones
 * defined here look their target up when they run and fall back to a neutral answer when it is
 * absent. ConnectSessionContent and ConnectPointerAndDwellSeams bind to particular objects of a
 * viewer scene, so they need those objects built first. The slots are static, which means a later
 * connection replaces an earlier one by assignment, while event relays are removed before they are
 * added. EndApp tears the engine down and then resets the modules' static state.
 */
#include "scenes/SceneSeams.h"

#include "scenes/Scenes.h"
#include "DevMode/DebugCredentials.h"
#include "DevTools/DevToolsScene.h"
#include "DevTools/DebugInfoDisplayController.h"
#include "DevTools/DevModeController.h"
#include "DevTools/SafeAreaDebug.h"
#include "DevTools/DevToolsState.h"
#include "DevTools/LoadTimeNotifier.h"
#include "GoogleDrive/GoogleDriveState.h"
#include "records/LoginPlugin/UserInfo.h"
#include "Networking/SessionContentLink.h"
#include "Networking/DormantSessionPieces.h"
#include "Networking/SessionManager.h"
#include "foundation/startup/Temp.h"
#include "foundation/android/HeadsetDetector.h"
#include "Networking/SessionSceneObjects.h"
#include "Networking/SessionsState.h"
#include "scenes/TutorialScene.h"
#include "uishell/UiShellState.h"
#include <map>
#include <glm/gtc/quaternion.hpp>

#include "accounts/LoginPlugin/AccountsServices.h"
#include "accounts/LoginScreen/LogInController.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "viewer/branding/BrandingImages.h"
#include "magiccodes/MagicCodePanelController.h"
#include "ui/keyboards/CBDKeyboardController.h"
#include "ui/widgets/LoadingCircle.h"
#include "ui/widgets/LoadingIndicator.h"
#include "accounts/links/DeepLink.h"
#include "viewer/branding/CustomContentManager.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/portal/PortalAPI.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/HeadsetIdleStateWatcher.h"
#include "analytics/PerformanceWatchers.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "records/portal/GalleriesJsonQuery.h"
#include "foundation/android/PermissionRequester.h"
#include "engine/Engine.h"
#include "engine/render/Mesh.h"
#include "engine/render/Renderer.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/ViewerState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Physics.h"
#include "engine/ui/Sprite.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "engine/Layers.h"
#include "input/InputManagement/LaserPointer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "startup/GlobalInitializer.h"
#include "foundation/startup/PermissionChecker.h"
#include "startup/RftSplashFlowController.h"
#include "startup/SplashFlowController.h"
#include "startup/StartupState.h"
#include "ui/Music/MuteButton.h"
#include "ui/menus/OrientationController.h"
#include "ui/hud/HUDController.h"
#include "engine/ui/Animator.h"
#include "input/InputManagement/CustomInputModule.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/camera/CameraController.h"
#include "input/camera/CameraRig.h"
#include "Networking/Mark/MarkController.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "VoiceAssistant/VoiceAssistantState.h"
#include "VoiceAssistant/WhisperVoiceAssistant.h"
#include "foundation/Settings/AppSettings.h"
#include "ui/cursors/PointerScene.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/gaze/GazeDwell.h"
#include "viewer/SceneObject/SceneElementTemplates.h"
#include "viewer/SceneObject/WarpViewObject.h"
#include "ui/widgets/AnimatedWindow.h"
#include "ui/widgets/AnimationEvent.h"
#include "ui/widgets/Faders.h"
#include "ui/keyboards/TextKeyboardTemplate.h"
#include "ui/keyboards/VRKeyboards.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/UIBlocks.h"
#include "ui/widgets/YesNoDialogBox.h"
#include "engine/video/VideoPlayer.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "foundation/startup/CBDVRController.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/ScreenFaders.h"
#include "ui/widgets/ScrollViewContentManager.h"
#include "ui/widgets/SliderScrollRectController.h"
#include "analytics/AnalyticsLogger.h"
#include "analytics/Heatmaps/HeatmapRecorder.h"
#include "analytics/Heatmaps/KafkaHeatmapAPI.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Input.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "foundation/startup/Temp.h"
#include "input/InputManagement/StateManager.h"
#include "input/InputManagement/VirtualButtonController.h"
#include "ui/Music/AudioFader.h"
#include "ui/Music/BgmLoader.h"
#include "ui/UiLinks.h"
#include "ui/hud/CustomToggle.h"
#include "ui/hud/HUDAnimator.h"
#include "ui/hud/UIClickController.h"
#include "ui/widgets/HeadPositioner.h"
#include "ui/widgets/ScreenFaders.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/RadialMenu.h"
#include "uishell/menus/RadialMenuButtons.h"
#include "ui/menus/SafeAreaCanvas.h"
#include "ui/menus/ViewMenuPicker.h"
#include "ui/menus/WorldRaycaster.h"
#include "ui/widgets/GalleryPaging.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "ui/widgets/LoadingCircle.h"
#include "viewer/ContentManagement/ContentLoader.h"
#include "scenes/VRModeServices.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "content/sync/GalleryJsonParserThread.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/Viewer/DepthmapViewer2D.h"
#include "viewer/Viewer/SphericalViewer.h"
#include "viewer/Viewer/SubViewer.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "viewer/libraries/MainLibrary.h"
#include "viewer/local/ImagePicker.h"
#include "viewer/local/RuntimePanoCreator.h"
#include "viewer/local/ThumbnailPlugin.h"

namespace scenes {
namespace {
using engine::Object;
namespace ui = engine::ui;

// A named function rather than a lambda, because removing a handler from the event needs something
// that compares equal to what was added; two separately written lambdas would not.
void RelayPanoSelected(const Varnok::Pano::ContentManager::PanoramicRef& pano) { Networking::SessionContentLink::E_PanoSelected(pano); }
}  // namespace

// What the shared sessions read of and ask of the viewer scene.
void ConnectSessionContent(const std::shared_ptr<Varnok::Pano::ContentManager>& manager,
                           const std::shared_ptr<Varnok::CameraController>& camera,
                           const std::shared_ptr<Varnok::HUDController>& hud, const std::shared_ptr<engine::Object>& head,
                           const std::shared_ptr<engine::render::Camera>& eye) {
  using Link = Networking::SessionContentLink;
  using Varnok::Pano::ContentManager;
  // The closures below are stored in static slots and can outlive the scene. Holding weak pointers
  // keeps them from prolonging the life of its objects; each call has to lock again and cope with
  // the object being gone.
  std::weak_ptr<ContentManager> m = manager;
  std::weak_ptr<Varnok::CameraController> cam = camera;
  std::weak_ptr<Varnok::HUDController> h = hud;
  std::weak_ptr<engine::Object> headObject = head;
  std::weak_ptr<engine::render::Camera> eyeCamera = eye;
  // Shared by the callbacks below, which capture it by value. It yields null both when the manager
  // has been freed and when a pointer still exists but the engine no longer counts the object as
  // alive, so callers need just one null test.
  auto live = [m] { auto p = m.lock(); return engine::IsAlive(p) ? p : nullptr; };
  // Removing first makes a second call of this function harmless: the slots are simply
  // overwritten, but an event accumulates handlers, and two relays would report each selection
  // twice to the sessions.
  ContentManager::E_PanoSelected -= &RelayPanoSelected;
  ContentManager::E_PanoSelected += &RelayPanoSelected;
  // Null stands both for no live manager and for a manager without a viewed pano; the caller can't
  // tell the two apart. SelectedPanoramic below answers the same way.
  Link::ViewedPano = [live] { auto p = live(); return p ? p->ViewedPano : nullptr; };
  Link::SelectedPanoramic = [live] { auto p = live(); return p ? p->SelectedPanoramic : nullptr; };
  // An empty id means no gallery is selected or the manager is gone. The explicit return type is
  // needed because one branch is a string literal and the other an id.
  Link::SelectedGalleryId = [live]() -> std::string {
    auto p = live();
    return p && p->SelectedGallery ? p->SelectedGallery->Id() : "";
  };
  // Without a live manager the request is dropped, not queued, and the caller gets no sign of it.
  // The same holds for the other commands here that return nothing.
  Link::LoadPanoramic = [live](Link::PanoramicPtr pano, bool closeHud, bool force) {
    if (auto p = live()) p->LoadPanoramic(pano, closeHud, force);
  };
  Link::LoadPanoById = [live](const std::string& id) {
    if (auto p = live()) p->LoadPanoById(id);
  };
  // Turns the manager's success flag and out parameter into one pointer: the pano is handed on
  // when the lookup returns true, and null is returned for an id that is not found, whatever the
  // out parameter holds.
  Link::TryGetPanoFromLibrary = [live](const std::string& id) -> Link::PanoramicPtr {
    ContentManager::PanoramicRef pano;
    auto p = live();
    return p && p->TryGetPanoFromLibrary(id, pano) ? pano : nullptr;
  };
  Link::SpotHover = [live](bool hover, int spotType, const std::string& id) {
    if (auto p = live()) p->CallSpotManagerSEHover(hover, spotType, id);
  };
  Link::IsPanoLoadingIntoMemory = [live] { auto p = live(); return p && p->IsPanoLoadingIntoMemory; };
  // Locking and unlocking must name the same SpectateMode reason, since the release has to match
  // the lock that was taken. SpectateWarps uses that reason too, but on the separate warp lock.
  Link::SpectateContentSelection = [live](bool on) {
    if (auto p = live()) on ? p->LockContentSelection(Varnok::Locks::SpectateMode) : p->UnlockContentSelection(Varnok::Locks::SpectateMode);
  };
  Link::SpectateWarps = [live](bool on) {
    if (auto p = live()) on ? p->LockWarps(Varnok::Locks::SpectateMode) : p->UnlockWarps(Varnok::Locks::SpectateMode);
  };
  Link::HideHUD = [h] {
    if (auto p = h.lock(); engine::IsAlive(p)) p->HideHUD();
  };
  Link::SetHostHeadRotation = [cam](const glm::quat& q) {
    if (auto p = cam.lock(); engine::IsAlive(p)) p->SetHeadRotation(q);
  };
  // Turning tracking back on releases the same SharedExperienceHostTracking reason that was used
  // to turn it off. Changing the reason in one branch alone would leave the two calls unpaired.
  Link::LockHostHeadTracking = [cam](bool on) {
    auto p = cam.lock();
    if (!engine::IsAlive(p)) return;
    if (on) p->LockLocalHeadRotationTracking(Varnok::CameraController::SharedExperienceHostTracking);
    else p->UnlockLocalHeadRotationTracking(Varnok::CameraController::SharedExperienceHostTracking);
  };
  // With the head object gone, the answer is the +Z axis, so callers still receive a usable unit
  // direction instead of a zero vector.
  Link::CameraForward = [headObject] {
    auto o = headObject.lock();
    return o ? o->forward() : glm::vec3(0, 0, 1);
  };
  // A touch (origin top left) to the point one unit in front of the eye along its view.
  Link::ScreenToWorldAtDepth1 = [eyeCamera](glm::vec2 touch) {
    auto camera = eyeCamera.lock();
    // The fallback is the point one unit along +Z from the world origin, which matches an eye at
    // the origin looking along +Z.
    if (!engine::IsAlive(camera)) return glm::vec3(0, 0, 1);
    // The touch counts y downwards from the top while the camera's screen points count it upwards,
    // hence the flip: on a screen 960 high, a touch at y = 100 becomes 860.
    const engine::Ray ray =
        camera->ScreenPointToRay({touch.x, static_cast<float>(engine::Screen::height()) - touch.y});
    const glm::vec3 from = camera->gameObject()->position(), forward = camera->gameObject()->forward();
    // The cosine of the angle between the ray and the view direction, given unit vectors: it says
    // how much depth is gained for each unit travelled along the ray.
    const float along = glm::dot(ray.direction, forward);
    // A ray parallel to the target plane or pointing backwards would make the division below blow
    // up or give a point behind the eye, so the point straight ahead is returned instead.
    if (along < 1e-6f) return from + forward;
    // Meets the ray with the plane one unit in front of the eye, subtracting the depth the ray's
    // origin already has. With the eye at (0, 0, 0) looking along +Z, a ray from (0, 0, 0.1) with
    // direction (0.6, 0, 0.8) travels (1 - 0.1) / 0.8 = 1.125 and ends at (0.675, 0, 1). The
    // result lies at depth 1, not at distance 1, so points off the centre are farther from the
    // eye.
    return ray.origin + ray.direction * ((1.0f - glm::dot(ray.origin - from, forward)) / along);
  };
  // The selected video pano's player, for the session's video-time sync.
  auto selectedVideoPlayer = [live]() -> std::shared_ptr<engine::video::VideoPlayer> {
    auto p = live();
    if (!p) return nullptr;
    // The cast gives null for a selected pano of another kind, and also when nothing is selected,
    // so both callbacks below treat these cases like a missing player.
    auto video = std::dynamic_pointer_cast<Varnok::Pano::VideoPano>(p->SelectedPanoramic);
    return video ? p->PlayerOf(*video) : nullptr;
  };
  // No value means there is no live player to synchronise with, which stays distinct from frame 0,
  // a valid position.
  Link::VideoFrame = [selectedVideoPlayer]() -> std::optional<float> {
    auto player = selectedVideoPlayer();
    if (!engine::IsAlive(player)) return std::nullopt;
    return static_cast<float>(player->CurrentFrame());
  };
  // The fraction is cut off, not rounded: 41.9 seeks to frame 41.
  Link::SeekVideoFrame = [selectedVideoPlayer](float frame) {
    if (auto player = selectedVideoPlayer(); engine::IsAlive(player)) player->SeekToFrame(static_cast<int>(frame));
  };
  Link::IsVRMode = [] { return Varnok::Temp::_VRMode; };
  // HasInstance is tested first so that asking does not reach for a detector that isn't there;
  // without one, the headset counts as unplugged.
  Link::IsHeadsetPlugged = [] {
    return Varnok::HeadsetDetector::HasInstance() && Varnok::HeadsetDetector::Instance()->IsHeadsetPlugged();
  };
  // The mute flag belongs to the scene's player and is skipped when there is none, whereas the
  // multiplier is static and is set regardless. The flag is written first, so it is already in
  // place when the multiplier changes.
  Link::SetMusicVolumeMultiplier = [live](float multiplier, bool mutedForVoip) {
    if (auto p = live(); p && engine::IsAlive(p->bgmPlayer)) p->bgmPlayer->MutedForVoip = mutedForVoip;
    Varnok::BgmPlayer::SetVolumeMultiplier(multiplier);
  };
  Link::SetVideoVolumeMultiplier = [live](float v) {
    if (auto p = live()) p->SetVideoVolumeMultiplier(v);
  };
}

namespace {
// The burger's gyro icon shows the gyro setting, however it was switched.
void ShowGyroSettingOnBurger() {
  // Reads the stored setting instead of taking the new state as a parameter, so the callers need
  // not know whether the toggle really changed anything.
  Varnok::BurgerMenuCBD::ShowIconState("gyro", Varnok::SettingsManager::CurrentUserSettings()->GyroEnabled());
}

// The counterpart of `live` for callbacks not tied to one scene: it searches for the manager at
// each call, so it follows a change of scene without reconnecting. Null covers both no manager and
// one that is no longer alive.
std::shared_ptr<Varnok::Pano::ContentManager> LiveContentManager() {
  auto manager = engine::FindObjectOfType<Varnok::Pano::ContentManager>();
  return engine::IsAlive(manager) ? manager : nullptr;
}

// What the user interface reaches above it: analytics, the viewer, input, the synchroniser.
void ConnectUiLinks() {
  using Varnok::UiLinks;
  UiLinks::LogNamedEvent = [](const std::string& name, const engine::json::Json& parameters) {
    Varnok::AnalyticsLogger::LogEvent(name, parameters);
  };
  // The two missing cases are reported differently: without a selected pano the id is an empty
  // string, while without a selected gallery the gallery id has no value at all.
  UiLinks::SendMusicMuteRecord = [](bool muted, const std::string& trackId) {
    auto manager = LiveContentManager();
    const std::string panoId = manager && manager->SelectedPanoramic ? manager->SelectedPanoramic->Id() : "";
    std::optional<std::string> galleryId;
    if (manager && manager->SelectedGallery) galleryId = manager->SelectedGallery->Id();
    if (muted)
      Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::BGMAudioMuted>(trackId, panoId, galleryId));
    else
      Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::BGMAudioUnmuted>(trackId, panoId, galleryId));
  };
  UiLinks::MuteVideoPlayer = [](bool muted) {
    if (auto manager = LiveContentManager()) manager->MuteVideoPlayer(muted);
  };
  // The icon is refreshed after the toggle, since it shows the setting as it then stands. It is
  // refreshed even when no camera controller was found.
  UiLinks::ToggleGyro = [] {
    if (auto camera = engine::FindObjectOfType<Varnok::CameraController>()) camera->ToggleGyro();
    ShowGyroSettingOnBurger();
  };
  UiLinks::SetInputState = [](const std::string& state) { Varnok::StateManager::SetState(state); };
  UiLinks::SetCenterPointer = [](bool use) {
    if (auto input = engine::FindObjectOfType<Varnok::InputManagement::InputManager>()) input->SetCBDUseCenterPointer(use);
  };
  // Without an input manager the pointer counts as being over nothing.
  UiLinks::IsPointerOverSomething = [] {
    auto input = engine::FindObjectOfType<Varnok::InputManagement::InputManager>();
    return input && input->IsOverSomething();
  };
  UiLinks::HasSelectedGallery = [] {
    auto manager = LiveContentManager();
    return manager && manager->SelectedGallery != nullptr;
  };
  UiLinks::ViewIsInProject = [] {
    auto manager = LiveContentManager();
    return manager && manager->ViewIsInProject();
  };
  // The returned key identifies the registration; the caller must keep it and pass it to
  // RemoveToggleHUDAction to take the action out again.
  UiLinks::AddToggleHUDAction = [](std::function<void()> action) {
    return Varnok::InputManagement::BackButtonController::ToggleHUDAction.Add(std::move(action));
  };
  UiLinks::RemoveToggleHUDAction = [](const engine::CallbackKey& key) {
    Varnok::InputManagement::BackButtonController::ToggleHUDAction.Remove(key);
  };
  UiLinks::CloseFloorPlan = [] {
    if (Varnok::Pano::FloorPlanViewer::HasInstance()) Varnok::Pano::FloorPlanViewer::Instance()->Close();
  };
  // Bound by reference, so the test looks at the controller's own keyboard without making another
  // handle to it. A null keyboard counts as not visible.
  UiLinks::IsKeyboardVisible = [] {
    auto& keyboard = Varnok::CBDKeyboardController::keyboard;
    return keyboard && keyboard->active;
  };
  UiLinks::HideKeyboard = [] { Varnok::CBDKeyboardController::HideKeyboard(); };
  UiLinks::ReopenKeyboard = [] { Varnok::CBDKeyboardController::ReopenKeyboard(); };
  // Called by the camera controller with its own toggle. The toggle is wrapped so that the icon is
  // redrawn after each press; an empty toggle is allowed and leaves just the redraw. The last call
  // shows the right icon straight away, before any press.
  Varnok::CameraController::BindBurgerGyroButton = [](bool available, std::function<void()> toggle) {
    Varnok::BurgerMenuCBD::ConditionMet("gyro", available);
    Varnok::BurgerMenuCBD::RegisterAction("gyro", [toggle = std::move(toggle)] {
      if (toggle) toggle();
      ShowGyroSettingOnBurger();
    });
    ShowGyroSettingOnBurger();
  };
  Varnok::HUDController::SyncInitDone = [] { return Varnok::RemoteContentLoaderV2::InitDone; };
  Varnok::HUDController::IsLoadingContent = [] { return Varnok::Pano::ContentLoader::IsLoadingContent(); };
  Varnok::ScrollView::GalleryView::ContentViewManager = [] {
    auto manager = LiveContentManager();
    return manager ? manager->ContentViewManager : nullptr;
  };
  // One key serves two events: adding to E_ContentAdded creates it, and the handler for
  // E_ContentRemoved is built with that same key. The caller therefore holds a single key for both
  // registrations.
  Varnok::ScrollView::GalleryView::AddContentChanged = [](std::function<void()> action) {
    auto key = Varnok::Pano::ContentManager::E_ContentAdded.Add(action);
    Varnok::Pano::ContentManager::E_ContentRemoved.Add(engine::Callback<void()>(action, key));
    return key;
  };
  // Must clear both events with the shared key; dropping either line would leave the action firing
  // on half of the content changes.
  Varnok::ScrollView::GalleryView::RemoveContentChanged = [](const engine::CallbackKey& key) {
    Varnok::Pano::ContentManager::E_ContentAdded.Remove(key);
    Varnok::Pano::ContentManager::E_ContentRemoved.Remove(key);
  };
  Varnok::ScrollView::GallerySwipeCbd::VRMode = [] { return Varnok::InputManagement::InputManager::CBD_VRMode; };
}

// The accounts reach the portal client, analytics, branding and the content manager.
void ConnectAccounts() {
  using Varnok::AccountsServices;
  // Endpoint and fields are taken by value and moved on. The third argument is left without a
  // value, as the accounts have no way to supply it through this slot.
  AccountsServices::PostForm = [](std::string endpoint, AccountsServices::FormFields fields,
                                  engine::CancellationToken token) {
    return Varnok::PortalAPI::GenericPostRequest(std::move(endpoint), std::move(fields), std::nullopt, token);
  };
  // Passes a token that is never cancelled, so the accounts cannot abort this request through the
  // slot, unlike PostForm, which forwards the caller's token.
  AccountsServices::FetchGalleries = [](std::string link) {
    return Varnok::PortalAPI::GetGalleriesJSON(Varnok::GalleriesJsonQuery(link), engine::CancellationToken::None());
  };
  AccountsServices::PortalLogout = [] { return Varnok::PortalAPI::Logout(); };
  AccountsServices::AppInstanceId = &Varnok::GlobalInitializer::AppInstanceId;
  AccountsServices::UserLoggedIn = [](bool renew, bool offline) {
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::UserLoggedIn>(renew, offline));
  };
  AccountsServices::UserLoggedOut = [] {
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::UserLoggedOut>());
  };
  AccountsServices::UserLoginFailure = [] {
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::UserLoginFaliure>());
  };
  // Two different events share this slot: a cached link is logged as CachedDeeplinkLoaded, a
  // freshly resolved one as MagicLinkActivated, with the same three values in the same order.
  AccountsServices::LinkLoaded = [](const std::string& link, const std::string& galleryId,
                                    const std::string& projectId, bool cached) {
    if (cached)
      Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::CachedDeeplinkLoaded>(link, galleryId, projectId));
    else
      Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::MagicLinkActivated>(link, galleryId, projectId));
  };
  AccountsServices::WipeBranding = [] { Varnok::CustomContentManager::ResetCurrentBranding(); };
  AccountsServices::IsBrandingDownloading = [] { return Varnok::GlobalCustomContentDownloader::IsDownloading; };
  // The result is stored in each case, so settings that are not an object, or that fail to parse,
  // replace earlier splash branding with a default one instead of leaving it in place. The reset
  // in the handler matters because a read that throws midway may already have filled some fields.
  AccountsServices::SetDlinkSplashInfo = [](const engine::json::Json& dlinkSettings) {
    RemoteSplashCustomContentInfo info;
    try {
      if (dlinkSettings.is_object())
        engine::json::Codec<RemoteSplashCustomContentInfo>::Read(dlinkSettings, info, engine::json::Options{});
    } catch (const std::exception&) {
      info = {};  // unreadable branding counts as none
    }
    Varnok::CustomContentManager::DlinkSplashInfo = info;
  };
  // The result tells the caller whether base content was requested: false when there is no manager
  // or no gallery is selected, true once LoadBaseContent has been called. True does not say that
  // loading has finished.
  AccountsServices::ReturnToBaseContent = [] {
    if (!Varnok::Pano::ContentManager::HasInstance()) return false;
    auto manager = Varnok::Pano::ContentManager::Instance();
    if (!manager->SelectedGallery) return false;
    manager->LoadBaseContent();
    return true;
  };
}

void RelayGalleryChanged(const std::shared_ptr<Varnok::Pano::Gallery>& previous, const std::shared_ptr<Varnok::Pano::Gallery>& next) {
  Networking::SessionContentLink::E_OnGalleryChanged(previous, next);
}
void RelayLoadingStarted() { Networking::SessionContentLink::E_LoadingStarted(); }
void RelayLoadingFinished() { Networking::SessionContentLink::E_LoadingFinished(); }

// What the shared sessions ask of the viewer that is not tied to one scene object: the
// content library, the content loader and the HUD singleton, looked up at each call.
void ConnectSessionSeams() {
  using Link = Networking::SessionContentLink;
  using Varnok::Pano::ContentLoader;
  // The library may not exist yet even when the manager does, so each step is tested before the
  // next. As with the pano lookup, the gallery counts just when TryGetGallery reports success;
  // otherwise the answer is null.
  Link::FindGallery = [](const std::string& id) -> Link::GalleryPtr {
    Link::GalleryPtr gallery;
    auto manager = LiveContentManager();
    return manager && manager->MainLibrary && manager->MainLibrary->Galleries().TryGetGallery(id, gallery) ? gallery : nullptr;
  };
  // With no HUD there is nothing to hide, so the request ends here and the pano id is not
  // remembered for a HUD created later.
  Link::StartHideWithWaitForPano = [](const std::string& panoId) {
    if (Varnok::HUDController::HasInstance()) Varnok::HUDController::Instance()->StartHideWithWaitForPano(panoId);
  };
  Link::ContentLoaderCurrentTasks = [] { return static_cast<int>(ContentLoader::CurrentTasks); };
  using Varnok::Pano::ContentManager;
  // Removed before being added, as with the pano relay, so that connecting again doesn't forward
  // each gallery change twice.
  ContentManager::E_OnGalleryChanged -= &RelayGalleryChanged;
  ContentManager::E_OnGalleryChanged += &RelayGalleryChanged;
  // The content manager's session steps go to the viewer scene's session manager.
  ContentManager::JoinOrCreateSessionForGallery = [](const std::shared_ptr<Varnok::Pano::Gallery>& gallery) {
    if (Networking::SessionManager::HasInstance()) Networking::SessionManager::Instance()->JoinOrCreateSessionForGallery(gallery);
  };
  // As with joining, the gallery is dropped when no session manager exists; it is not kept for one
  // created afterwards.
  ContentManager::SetTargetGalleryDuringOffline = [](const std::shared_ptr<Varnok::Pano::Gallery>& gallery) {
    if (Networking::SessionManager::HasInstance()) Networking::SessionManager::Instance()->SetTargetGalleryDuringOffline(gallery);
  };
  ContentManager::IsInSession = &Networking::SessionManager::IsInSession;
  // The sessions' wait for the galleries reads the flags once and then follows these.
  ContentLoader::E_LoadingStarted -= &RelayLoadingStarted;
  ContentLoader::E_LoadingStarted += &RelayLoadingStarted;
  ContentLoader::E_LoadingFinished -= &RelayLoadingFinished;
  ContentLoader::E_LoadingFinished += &RelayLoadingFinished;
}
}  // namespace

// Needs no viewer scene: the callbacks written out below look up managers when they run, not while
// being installed. Whatever depends on particular scene objects is left to ConnectSessionContent
// and ConnectPointerAndDwellSeams.
void ConnectSeams() {
  ConnectAccounts();
  Varnok::UserInfo::ConnectDirectories();
  Varnok::HUDController::ConnectSettings();
  ConnectUiLinks();
  ConnectVRModeServices();
  Varnok::DebugCredentials::ConnectSettings();
  // With a gateway override, the developer settings' load-time notices start at once.
  Varnok::SettingsManager::SetLoadTimeNotices([] {
    if (Varnok::DebugCredentials::Exists) Varnok::LoadTimeNotifier::EnableNotifications();
  });
  // An empty list means no manager, no library or a library without galleries. The list is
  // returned by value, so the caller can walk it while the library's own collection changes,
  // though the galleries themselves are shared.
  Networking::GalleriesMatch::GalleryLibrary = [] {
    std::vector<std::shared_ptr<Varnok::Pano::Gallery>> galleries;
    using Varnok::Pano::ContentManager;
    if (ContentManager::HasInstance())
      if (auto& library = ContentManager::Instance()->MainLibrary) galleries = library->Galleries().Items();
    return galleries;
  };
  ConnectSessionSeams();
  Varnok::GlobalInitializer::ConnectAnalytics();
  Networking::NetUserInitializer::ChecksumSource = &Varnok::GlobalInitializer::Checksum;
  Varnok::GalleriesJsonQuery::ReportError = [](const std::string& type, const std::string& message) {
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::ErrorReport>(type, message));
  };
  // The answer may arrive in two ways: if the user was already asked, `answered` runs before this
  // call returns; otherwise it waits in the one-shot event until consent is resolved. Callers must
  // therefore be ready for it to run immediately.
  Varnok::DynamicLinkInvitesController::WhenConsentAnswered = [](std::function<void(bool)> answered) {
    using Varnok::AnalyticsConsentController;
    if (AnalyticsConsentController::WasAskedForConsent())
      answered(AnalyticsConsentController::WasConsentGranted());
    else
      AnalyticsConsentController::E_OnConsentResolvedOneShot += std::move(answered);
  };
  // No value means there is no live viewer, which differs from a viewer that exists but isn't
  // ready. The owner's id is filled in when the selected gallery has an owner and otherwise keeps
  // its default.
  Varnok::KafkaEvents::Viewer = []() -> std::optional<Varnok::KafkaEvents::ViewerState> {
    using Varnok::Pano::ContentManager;
    auto manager = ContentManager::HasInstance() ? ContentManager::Instance() : nullptr;
    if (!engine::IsAlive(manager)) return std::nullopt;
    Varnok::KafkaEvents::ViewerState state;
    state.isReady = manager->isReady;
    state.readyToLoadContent = manager->IsReadyToLoadContent();
    if (manager->SelectedGallery && manager->SelectedGallery->Owner)
      state.galleryOwnerPublicId = manager->SelectedGallery->Owner->PublicId;
    return state;
  };
  Varnok::SignInInfo::IsDeepLinkSet = [] { return Varnok::DeepLink::IsSet; };
  // Voice chat and the assistant take turns on the microphone.
  Varnok::WhisperVoiceAssistant::VoipStateChanged = &Networking::SessionControllerBase::E_VoipStateChanged;
  // The assistant is reached through a weak pointer locked at each call, so voice chat may start
  // or stop while no assistant exists; the request then does nothing.
  Networking::SessionControllerBase::StopVoiceAssistant = [] {
    if (auto va = Varnok::VARadialButton::VoiceAssistant.lock(); engine::IsAlive(va)) va->StopAssistant();
  };
  Networking::SessionControllerBase::StartVoiceAssistant = [] {
    if (auto va = Varnok::VARadialButton::VoiceAssistant.lock(); engine::IsAlive(va)) va->StartAssistant();
  };
  Networking::SessionControllerBase::VoiceAssistantSettingOn = [] { return Varnok::WhisperVoiceAssistant::VAenabled(); };
  Varnok::ConnectRadialMenuButtons();
  // Each call builds a new button from the parts it is given, and the unique pointer hands its
  // ownership to the caller.
  Varnok::RadialMenuController::SetButtonFactory(
      Varnok::RadialMenuController::VAButton,
      [](const Varnok::RadialMenuController::ButtonParts& p) -> std::unique_ptr<Varnok::RadialMenuButton> {
        return std::make_unique<Varnok::VARadialButton>(p.icon, p.onIcon, p.offIcon, p.button);
      });

  // Subscribes when a content manager exists and otherwise returns without doing so. The wrapper
  // drops the selected pano, because `hide` takes no argument, and holds its own copy of it.
  Varnok::VRKeyboardBase::SubscribeToPanoSelection = [](std::function<void()> hide) {
    if (!Varnok::Pano::ContentManager::HasInstance()) return;
    Varnok::Pano::ContentManager::E_PanoSelected += [hide](const Varnok::Pano::ContentManager::PanoramicRef&) { hide(); };
  };
}

// Clears state held in statics, which survives the destruction of scene objects and would
// otherwise carry over into the next start within the same process.
void ResetAppState() {
  Varnok::ResetStartupState();
  Varnok::ResetDevToolsState();
  Varnok::ResetGoogleDriveState();
  Varnok::ResetNetworkingSessionsState();
  Varnok::ResetViewerState();
  Varnok::ResetUiShellState();
  Varnok::ResetVoiceAssistantState();
  Varnok::Pano::WarpViewObject::ResetStatics();
}

// The engine is reset while the modules' statics still hold their values, so code run by that
// teardown can still read them; swapping the first two calls would change what it sees. The
// renderer must outlive this call, since its frame is ended and flushed last.
void EndApp(engine::render::Renderer& renderer) {
  engine::Engine::Get().Reset();
  ResetAppState();
  renderer.EndFrame();
  renderer.Flush();
}

// The seams the viewer scene's pointers answer: the HUD hiding whichever pointer shows as it
// closes, and the heatmap pausing while the gaze-dwell ring fills.
void ConnectPointerAndDwellSeams(const Varnok::PointerScene& pointers,
                                 const std::shared_ptr<Varnok::InputManagement::LaserPointer>& laser) {
  // Captures weak pointers to the two pointers, not the `pointers` struct, so the struct may go
  // away after this call. Both are tried because either may be the one showing, and a missing one
  // doesn't stop the other from being hidden.
  Varnok::UiLinks::HidePointer = [cursor = std::weak_ptr(pointers.centerCursor), laser = std::weak_ptr(laser)] {
    // Hidden even while inactive, so the switcher brings it back hidden.
    if (auto c = cursor.lock(); engine::IsAlive(c)) c->Hide();
    if (auto l = laser.lock(); engine::IsAlive(l) && l->cursor) l->cursor->Hide();
  };
  // Read afresh at each query; without a gaze cursor no dwell is in progress, so the heatmap is
  // not paused on its account.
  Varnok::HeatmapRecorder::DwellInProgress = [] {
    return Varnok::GazeLoadingCursor::HasInstance() && Varnok::GazeLoadingCursor::Instance()->isShown;
  };
}

}  // namespace scenes
