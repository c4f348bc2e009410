#include "scenes/ViewerScene.h"

#include "DevTools/DebugInfoDisplayController.h"
#include "DevTools/DevToolsScene.h"
#include "DevTools/DevModeController.h"
#include "DevTools/SafeAreaDebug.h"
#include "Networking/Mark/MarkController.h"
#include "Networking/SessionContentLink.h"
#include "VoiceAssistant/WhisperVoiceAssistant.h"
#include "analytics/HeadsetIdleStateWatcher.h"
#include "analytics/Heatmaps/HeatmapRecorder.h"
#include "analytics/PerformanceWatchers.h"
#include "content/sync/GalleryJsonParserThread.h"
#include "engine/audio/Audio.h"
#include "engine/render/Camera.h"
#include "engine/render/Mesh.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Physics.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/android/HeadsetDetector.h"
#include "input/InputManagement/CustomInputModule.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/camera/CameraRig.h"
#include "scenes/BurgerMenu.h"
#include "scenes/ContentCovers.h"
#include "scenes/ErrorCanvas.h"
#include "scenes/FloorPlanPanel.h"
#include "scenes/HudPanel.h"
#include "scenes/MagicCodePanel.h"
#include "scenes/RadialMenu.h"
#include "scenes/SceneSeams.h"
#include "scenes/SessionControls.h"
#include "scenes/Spots.h"
#include "scenes/Toasts.h"
#include "scenes/TutorialScene.h"
#include "scenes/VRModePieces.h"
#include "scenes/Watermark.h"
#include "ui/Music/AudioFader.h"
#include "ui/Music/BgmLoader.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/widgets/HeadPositioner.h"
#include "ui/widgets/LoadingIndicator.h"
#include "ui/widgets/ScreenFaders.h"
#include "ui/widgets/Toast.h"
#include "uishell/layout/LayoutCheck.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/Viewer/DepthmapViewer2D.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/Viewer/SphericalViewer.h"
#include "viewer/Viewer/SubViewer.h"
#include "viewer/local/ImagePicker.h"
#include "viewer/local/RuntimePanoCreator.h"
#include "viewer/local/ThumbnailPlugin.h"

namespace scenes {
namespace {

// The viewer meshes' GPU copies go with the scene.
struct ViewerMeshes : engine::Component {
  std::vector<std::shared_ptr<engine::render::Mesh>> meshes;
  void OnDestroy() override {
    for (auto& m : meshes) m->Destroy();
    meshes.clear();
  }
};

// The viewer scene's input: the event system with the HUD's, the flat-mode and the VR-mode
// modules, and the input manager that switches between the last two. Returns the VR module,
// which the laser pointer feeds.
std::shared_ptr<Varnok::LumoraInputModule> BuildViewerInput() {
  auto eventSystem = Object::Create("EventSystem");
  eventSystem->AddComponent<ui::EventSystem>();
  eventSystem->AddComponent<Varnok::CustomInputModule>();
  auto hax = eventSystem->AddComponent<Varnok::HaxInputModule>();
  auto vr = eventSystem->AddComponent<Varnok::LumoraInputModule>();
  auto input = Object::Create("InputManager")->AddComponent<Varnok::InputManagement::InputManager>();
  input->_haxInputModule = hax;
  input->_cbdVRInputModule = vr;
  return vr;
}

}  // namespace

void BuildViewer() {
  engine::Object::Create("ViewerRoot");
  Object::Create("LayoutCheckKey")->AddComponent<Varnok::LayoutCheckKey>()->sceneName = "viewer";
  auto vrModule = BuildViewerInput();
  auto rig = Varnok::Pano::PanoViewerRig::Build();
  // The camera rig rides on the player, which depth-map changes move.
  auto cameraRig = Varnok::CameraRig::Build(rig.player, vrModule);
  rig.SetCameraController(cameraRig.controller);
  rig.root->AddComponent<ViewerMeshes>()->meshes = rig.meshes;

  // The covers of the black fade styles: one black image faded in by one fader and out
  // by the other, and the radial wipe drawn over the camera's picture.
  auto [faderIn, faderOut, radial] = BuildContentCovers(cameraRig);

  auto hud = BuildHud(cameraRig);
  auto& hudController = hud.hudController;
  auto burger = BuildBurgerMenu(hudController);
  BuildVRSwitch(cameraRig, hud.pointers, hudController);
  BuildViewerToasts(cameraRig.headAnchor);
  auto loadingIndicator = BuildLoadingIndicator(cameraRig.headAnchor);
  Object::Create("GlobalToastPoster")->AddComponent<Varnok::GlobalToastPoster>();
  AddErrorCanvas(cameraRig.headAnchor);
  BuildWatermark();
  AddTempTakeoverButton(burger.root, hud.session);
  ConnectSessionControls(hud.session);

  // The voice assistant: spoken commands through the speech-to-text service of the
  // settings; the burger menu's "va" button switches it.
  {
    auto vaObject = Object::Create("WhisperVoiceAssistant");
    vaObject->SetActive(false);
    auto va = vaObject->AddComponent<Varnok::WhisperVoiceAssistant>();
    va->ServiceUrl = Varnok::AppSettings::SpeechToTextUrl();
    va->ApiKey = Varnok::AppSettings::SpeechToTextKey();
    va->HudController = hudController;
    va->SwipeController = hud.tours.pageScroller;
    va->ScreenShotCamera = cameraRig.leftEye;
    va->PlaceMark = [] {
      if (auto mark = Networking::MarkController::Find()) mark->PlaceMark();
    };
    vaObject->SetActive(true);
  }

  auto heatmaps = Object::Create("HeatmapRecorder")->AddComponent<Varnok::HeatmapRecorder>();
  heatmaps->centerEye = cameraRig.centerEye ? cameraRig.centerEye->gameObject() : nullptr;

  // The magic-code entry the HUD's add-tour button opens, over the HUD.
  BuildMagicCodeCanvas(hud.addTour, cameraRig.centerEye);

  // What the analytics records measure: the frame rate and whether the headset is worn.
  auto watchers = Object::Create("AnalyticsWatchers");
  watchers->AddComponent<Varnok::FpsCounter>();
  watchers->AddComponent<Varnok::HeadsetIdleStateWatcher>();
  // Whether a headset is plugged in, which voice chat needs (the session controllers
  // follow it through the session links).
  Object::Create("HeadsetDetector")->AddComponent<Varnok::HeadsetDetector>()->E_HeadsetUnplugged.Add(
      [] { Networking::SessionContentLink::E_HeadsetUnplugged(); });

  Object::Create("ThumbnailPlugin")->AddComponent<Varnok::Pano::ThumbnailPlugin>();
  Object::Create("RuntimePanoCreator")->AddComponent<Varnok::Pano::RuntimePanoCreator>();
  Object::Create("AndroidImagePicker")->AddComponent<Varnok::AndroidImagePicker>();
  auto picker = Object::Create("ImagePicker")->AddComponent<Varnok::Pano::ImagePicker>();
  picker->_hudCanvasGroup = hud.hudCanvas->AddComponent<ui::CanvasGroup>();

  // The first-launch tutorial; it waits for the landing content, so it comes before the
  // content manager.
  BuildTutorial({picker->_hudCanvasGroup,
                 {{Varnok::TutorialHighlighter::Name::ContentPanel, hud.tours.tourView},
                  {Varnok::TutorialHighlighter::Name::MuteButton, burger.stackButtons[1]->gameObject()}}});

  // The floor-plan panel: a world-space canvas placed in front of the head when opened.
  BuildFloorPlanPanel(cameraRig.headAnchor, hudController);
  BuildRadialMenu(cameraRig.leftEye);

  // The gallery documents of the sync loop are parsed off the main thread through it.
  Object::Create("GalleryJsonParser")->AddComponent<Varnok::GalleryJsonParserThread>();
  auto manager = Object::Create("ContentManager")->AddComponent<Varnok::Pano::ContentManager>();
  manager->PlayerTransform = rig.player;
  manager->DepthSphereTransform = rig.depthmap ? rig.depthmap->gameObject() : nullptr;
  manager->PanoViewerManager = rig.manager;
  manager->cameraController = cameraRig.controller;
  manager->HUDController = hudController;
  manager->loadingIndicator = loadingIndicator;
  // The music: the audio source, its fader and loaders, and the player on one object.
  auto music = Object::Create("BgmPlayer");
  music->AddComponent<engine::audio::AudioSource>();
  music->AddComponent<Varnok::AudioFader>();
  music->AddComponent<Varnok::BgmLoader>();
  music->AddComponent<Varnok::BgmPlaylistLoader>();
  manager->bgmPlayer = music->AddComponent<Varnok::BgmPlayer>();
  manager->radialFader = radial;
  manager->faderIn = faderIn;
  manager->faderOut = faderOut;
  manager->vidPlayerOne = Object::Create("VideoPlayerOne")->AddComponent<engine::video::VideoPlayer>();
  manager->vidPlayerTwo = Object::Create("VideoPlayerTwo")->AddComponent<engine::video::VideoPlayer>();
  manager->ContentViewManager = hud.tours.grid;
  manager->ProjectPopButton = hud.popButton;
  BuildPanoClickBackdrop(cameraRig);
  // The black full-screen cover, and the rig's turn under it. The centre eye draws
  // nothing on screen, so the cover sits on the eye that draws the flat view.
  Varnok::HeadPositioner::_fader = cameraRig.leftEye->gameObject()->AddComponent<Varnok::ScreenFader>();
  cameraRig.root->AddComponent<Varnok::HeadPositioner>();
  manager->transparentSpotRaycaster = AddTransparentSpotRaycaster(cameraRig);
  ConnectSessionContent(manager, cameraRig.controller, hudController, cameraRig.headAnchor, cameraRig.centerEye);

  // Last, so the panel's switches find the content manager and the viewer they act on.
  auto devTools = Varnok::DevToolsScene::Build(rig.player);
  {
    auto debugView = Varnok::SafeAreaDebug::BuildView(devTools.overlay->gameObject(), devTools.controller->GeneralTab);
    debugView->Player = rig.player;
    debugView->Head = cameraRig.headAnchor;
    debugView->CenterEye = cameraRig.centerEye ? cameraRig.centerEye->gameObject() : nullptr;
    auto rendererObject = [](const std::shared_ptr<engine::render::MeshRenderer>& r) {
      return r ? r->gameObject() : nullptr;
    };
    if (auto sub = rig.spherical && rig.spherical->PrimarySubViewerTransform
                       ? rig.spherical->PrimarySubViewerTransform->GetComponent<Varnok::Pano::SubViewer>()
                       : nullptr) {
        debugView->LeftRndererObject = rendererObject(sub->LeftViewRenderer);
        debugView->RightRndererObject = rendererObject(sub->RightViewRenderer);
      }
    for (auto& sub : rig.subViewers)
      if (auto depth = std::dynamic_pointer_cast<Varnok::Pano::DepthmapSubviewer2D>(sub)) {
        debugView->LeftDepthRndererObject = rendererObject(depth->LeftViewRenderer);
        debugView->RightDepthRndererObject = rendererObject(depth->RightViewRenderer);
        debugView->LeftDepthRndererObject2 = rendererObject(depth->SecondaryLeftViewRenderer);
        debugView->RightDepthRndererObject2 = rendererObject(depth->SecondaryRightViewRenderer);
      }
  }
}

}  // namespace scenes
