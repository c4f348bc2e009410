// The phone's VR-mode switch: the XR, camera and input steps of each direction in their
// order (the XR layer's recorded calls and the scene services'), a failing loader, the
// overlay's buttons, the HUD driving it, and the viewer scene read back by screenshot.
#include "StartupFixture.h"
#include "engine/platform/XR.h"
#include "engine/render/Camera.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "startup/BackToMenuTrigger.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "startup/VRActivator.h"
#include "foundation/startup/VrUtils.h"
#include "input/InputManagement/InputEventArgs.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/StateManager.h"
#include "input/camera/CameraController.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/Faders.h"
#include "viewer/ContentManagement/ContentManager.h"

using namespace Varnok;
using engine::xr::PhoneVrSdk;
using engine::xr::XRManager;

namespace {

using Calls = std::vector<std::string>;

// The scene services, recorded in the order the switch asks for them.
struct RecordedServices : Temp::Services {
  Calls calls;
  void SetCameraVRMode(bool vr) override { calls.push_back(vr ? "camera vr" : "camera flat"); }
  void SetInputVRMode(bool vr) override { calls.push_back(vr ? "input vr" : "input flat"); }
  void RefreshSceneElementCanvasRaycasters(const std::shared_ptr<engine::Object>&) override {
    calls.push_back("raycasters");
  }
  void SetLaserPointer(const std::shared_ptr<InputManagement::LaserPointer>&, bool on) override {
    calls.push_back(on ? "laser on" : "laser off");
  }
  void RefreshVRVisibility() override { calls.push_back("visibility"); }
  void EnableBurgerMenu() override { calls.push_back("burger"); }
  void ShowHUD() override { calls.push_back("hud"); }
};

class VRModeTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    services_ = std::make_shared<RecordedServices>();
    Temp::SetServices(services_);
    auto rig = engine::Object::Create("Rig");
    left_ = Eye("Left", rig, engine::render::StereoTargetEye::Left);
    right_ = Eye("Right", rig, engine::render::StereoTargetEye::Right);
    center_ = Eye("Center", rig, engine::render::StereoTargetEye::None);
    center_->gameObject()->tag = "MainCamera";
    center_->cullingMask = 1;
    cursor_ = engine::Object::Create("Cursor");
    temp_ = engine::Object::Create("VRActivator")->AddComponent<Temp>();
    temp_->_leftEye = left_;
    temp_->_rightEye = right_;
    temp_->_centerEye = center_;
    temp_->_nvrCursor = cursor_;
    temp_->_fullMask = 0x101;
    temp_->_sceneElementCanvasObject = engine::Object::Create("SceneElementsCanvas");
    services_->calls.clear();
    engine::xr::ClearCalls();
  }
  static std::shared_ptr<engine::render::Camera> Eye(const std::string& name, const std::shared_ptr<engine::Object>& rig,
                                                     engine::render::StereoTargetEye eye) {
    auto camera = engine::Object::Create(name, rig)->AddComponent<engine::render::Camera>();
    camera->stereoTargetEye = eye;
    return camera;
  }
  Calls TakeServices() { return std::exchange(services_->calls, {}); }
  static Calls TakeXR() {
    Calls c = engine::xr::Calls();
    engine::xr::ClearCalls();
    return c;
  }

  std::shared_ptr<RecordedServices> services_;
  std::shared_ptr<engine::render::Camera> left_, right_, center_;
  std::shared_ptr<engine::Object> cursor_;
  std::shared_ptr<Temp> temp_;
};

TEST_F(VRModeTest, CreationKeepsTheScreenAwakeTakesTheMainCameraAndStartsInFlatFlags) {
  EXPECT_EQ(engine::Screen::sleepTimeout, -1);
  EXPECT_EQ(temp_->mainCamera, center_);
  EXPECT_EQ(temp_->_initialMask, 1u);
  EXPECT_FALSE(Temp::_VRMode);
  EXPECT_FALSE(temp_->_XRrunning);
}

TEST_F(VRModeTest, VRModeWaitsForLandscapeLeftThenStartsXRTheEyesAndTheVRInput) {
  engine::Input::SetDeviceOrientation(engine::DeviceOrientation::Portrait);
  temp_->StartXR(true);
  EXPECT_EQ(TakeXR(), Calls{"ApiDisplayOff off"});
  EXPECT_TRUE(engine::Screen::autorotateToLandscapeLeft);
  EXPECT_FALSE(engine::Screen::autorotateToPortrait || engine::Screen::autorotateToLandscapeRight ||
               engine::Screen::autorotateToPortraitUpsideDown);
  // Held in portrait, the screen turns to the one orientation allowed.
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
  Step();  // the frame after landscape left was read
  EXPECT_TRUE(TakeXR().empty());
  EXPECT_FALSE(Temp::_VRMode);
  Step();  // one further frame: the loader starts, and with it XR
  EXPECT_EQ(TakeXR(), (Calls{"InitializeLoader", "HasDeviceParams", "UpdateScreenParams VR", "StartSubsystems"}));
  EXPECT_EQ(TakeServices(), (Calls{"camera vr", "input vr", "raycasters", "laser on", "visibility"}));
  EXPECT_TRUE(Temp::_VRMode);
  EXPECT_TRUE(temp_->_XRrunning);
  EXPECT_TRUE(engine::XRSettings::enabled);  // the eyes side by side
  EXPECT_EQ(temp_->prev_ScreenOreintation, engine::ScreenOrientation::LandscapeLeft);
  EXPECT_TRUE(left_->enabled() && right_->enabled());
  EXPECT_EQ(left_->depth, 1);
  EXPECT_EQ(right_->depth, 1);
  EXPECT_EQ(center_->clearFlags, engine::render::CameraClearFlags::Nothing);
  EXPECT_EQ(center_->cullingMask, 1u);
  EXPECT_FALSE(cursor_->activeSelf());
}

TEST_F(VRModeTest, FlatModeStartsHeadTrackingOnlyAndFollowsEachOrientationChangeOnce) {
  // Both display-off switches, the loader's too although no loader is active yet.
  // No orientation to wait for: all of it at once.
  temp_->StartXR(false);
  EXPECT_EQ(TakeXR(), (Calls{"ApiDisplayOff on", "LoaderDisplayOff on", "InitializeLoader", "UpdateScreenParams Flat",
                             "StartInputSubsystem"}));
  EXPECT_TRUE(XRManager::Instance()->loader()->displayOff());
  EXPECT_TRUE(engine::Screen::autorotateToPortrait && engine::Screen::autorotateToLandscapeRight);
  EXPECT_EQ(TakeServices(), (Calls{"camera flat", "input flat", "raycasters", "laser off", "visibility", "burger"}));
  EXPECT_FALSE(Temp::_VRMode);
  EXPECT_TRUE(temp_->_XRrunning);
  EXPECT_FALSE(engine::XRSettings::enabled);
  EXPECT_FALSE(left_->enabled() || right_->enabled());
  EXPECT_TRUE(center_->enabled());
  EXPECT_EQ(center_->cullingMask, 0x101u);
  EXPECT_EQ(center_->clearFlags, engine::render::CameraClearFlags::SolidColor);
  EXPECT_TRUE(cursor_->activeSelf());

  // The first flat frame stores the orientation; each change then updates the parameters once.
  Step();
  const int base = PhoneVrSdk::screenParamUpdates();
  engine::Input::SetDeviceOrientation(engine::DeviceOrientation::LandscapeRight);
  Step(3);
  EXPECT_EQ(PhoneVrSdk::screenParamUpdates(), base + 1);
  EXPECT_EQ(temp_->prev_ScreenOreintation, engine::ScreenOrientation::LandscapeRight);
  engine::Input::SetDeviceOrientation(engine::DeviceOrientation::Portrait);
  Step(3);
  EXPECT_EQ(PhoneVrSdk::screenParamUpdates(), base + 2);
}

TEST_F(VRModeTest, LeavingXRKeepsTheVRFlagAndTheCamerasAndAFailedLoaderChangesNothing) {
  temp_->StartXR(true);
  Step(3);
  ASSERT_TRUE(Temp::_VRMode);
  TakeXR();
  TakeServices();
  temp_->StopXR();
  EXPECT_EQ(TakeXR(), (Calls{"DeinitializeLoader", "StopSubsystems"}));
  EXPECT_EQ(TakeServices(), (Calls{"camera flat", "input flat", "raycasters", "laser off"}));
  EXPECT_TRUE(Temp::_VRMode);  // still VR while the HUD is open
  EXPECT_FALSE(engine::XRSettings::enabled);
  EXPECT_TRUE(left_->enabled() && right_->enabled());
  EXPECT_FALSE(cursor_->activeSelf());

  // A loader that fails: the start ends after the orientation and display settings.
  XRManager::SetLoaderFails(true);
  temp_->StartXR(false);
  Step(3);
  EXPECT_EQ(TakeXR(), (Calls{"ApiDisplayOff on", "LoaderDisplayOff on", "InitializeLoader", "InitializeLoader failed"}));
  EXPECT_TRUE(TakeServices().empty());
  EXPECT_TRUE(Temp::_VRMode);
  EXPECT_TRUE(left_->enabled());
  EXPECT_TRUE(engine::Screen::autorotateToPortrait);
  EXPECT_TRUE(PhoneVrSdk::displayOff());

  // Without a loader manager leaving does nothing.
  XRManager::SetManagerPresent(false);
  temp_->StopXR();
  EXPECT_TRUE(TakeXR().empty());
  EXPECT_TRUE(TakeServices().empty());
}

TEST_F(VRModeTest, TheGearRescansAndStaysInVRTheCloseButtonOpensTheHUD) {
  temp_->StartXR(true);
  Step(3);
  TakeXR();
  TakeServices();
  PhoneVrSdk::PressGearButton();
  Step();
  EXPECT_EQ(TakeXR(), Calls{"ScanDeviceParams"});
  EXPECT_TRUE(PhoneVrSdk::HasDeviceParams());
  Step();
  EXPECT_EQ(TakeXR(), Calls{"HasDeviceParams"});  // one press, one scan
  EXPECT_TRUE(Temp::_VRMode);
  EXPECT_TRUE(TakeServices().empty());
  // The window's keys stand for the buttons.
  engine::Input::QueueKey(engine::KeyCode::C, true);
  Step();
  engine::Input::QueueKey(engine::KeyCode::C, false);
  EXPECT_EQ(TakeServices(), Calls{"hud"});
}

TEST_F(VRModeTest, TheHUDLeavesXRWhenItOpensAndStartsTheChosenModeWhenItCloses) {
  auto hud = engine::Object::Create("HUDController")->AddComponent<HUDController>();
  hud->OpenOnStart = true;
  auto choice = hud->gameObject()->AddComponent<CBDVRController>();
  auto dialog = engine::Object::Create("Dialog");
  auto loading = engine::Object::Create("Loading");
  choice->Dialog = dialog;
  choice->LoadingIcon = loading;
  choice->VRActivator = temp_;
  hud->CBDVRController = choice;
  Step();
  EXPECT_EQ(TakeXR(), (Calls{"DeinitializeLoader"}));  // open at start: XR stays off
  choice->OnEnable();
  EXPECT_TRUE(dialog->activeSelf());
  EXPECT_FALSE(loading->activeSelf());
  choice->EnterVR();
  EXPECT_TRUE(CBDVRController::VRon && choice->ModeSelected);
  EXPECT_FALSE(dialog->activeSelf());
  EXPECT_TRUE(loading->activeSelf());

  hud->HideHUD();
  Step(4);
  EXPECT_TRUE(Temp::_VRMode);
  EXPECT_TRUE(engine::XRSettings::enabled);
  hud->ShowHUD();
  EXPECT_FALSE(engine::XRSettings::enabled);
  EXPECT_TRUE(Temp::_VRMode);
  // Closing again returns to VR without asking.
  choice->ClearModeSelection();
  hud->HideHUD();
  Step(4);
  EXPECT_TRUE(engine::XRSettings::enabled);
  choice->EnterNonVR();
  hud->ShowHUD();
  hud->HideHUD();
  Step(3);
  EXPECT_FALSE(Temp::_VRMode);
  EXPECT_FALSE(engine::XRSettings::enabled);
}

TEST_F(VRModeTest, TheVRActivatorStoresTheAnswerAndBringsUpOnlyTheLoader) {
  auto activator = engine::Object::Create("Activator")->AddComponent<VRActivator>();
  activator->SetVRActive();
  EXPECT_EQ(engine::PlayerPrefs::GetInt(VRActivator::VR_ACTIVATION_KEY, -1), 1);
  activator->SetVRInactive();
  EXPECT_EQ(engine::PlayerPrefs::GetInt("ActivateVR", -1), 0);

  XRManager::SetLoaderFails(true);
  activator->StartCoroutine(activator->StartXR());
  Step(2);
  EXPECT_TRUE(Logged("Initializing XR..."));
  EXPECT_TRUE(Logged("Initializing XR Failed."));
  EXPECT_FALSE(engine::XRSettings::enabled);

  // The device already loaded: the orientation read at the start is set again, no frame waited.
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeRight);
  bool done = false;
  auto load = [&]() -> engine::Routine {
    co_await activator->LoadDevice("");
    done = true;
  };
  activator->StartCoroutine(load());
  EXPECT_TRUE(done);
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeRight);
}

TEST_F(VRModeTest, VrUtilsReadTheCameraFlagAndTheFrequencyRoutineWaitsAFrame) {
  CameraController::VRMode = true;
  EXPECT_TRUE(VrUtils::IsVrMode());
  CameraController::VRMode = false;
  EXPECT_FALSE(VrUtils::IsVrMode());
  bool done = false;
  auto run = [&]() -> engine::Routine {
    co_await VrUtils::SetFrequency(true);
    done = true;
  };
  temp_->StartCoroutine(run());
  EXPECT_FALSE(done);
  Step();
  EXPECT_TRUE(done);
}

TEST_F(VRModeTest, ALongHoldStartsTheExitFadeOnce) {
  auto trigger = engine::Object::Create("Trigger")->AddComponent<BackToMenuTrigger>();
  Step();
  StateManager::HandleInput<InputEventArgs>(InputType::Hold, InputEventArgs(1.5f, false, 0, false));
  EXPECT_FALSE(trigger->isLoadingScene);
  StateManager::HandleInput<InputEventArgs>(InputType::Hold, InputEventArgs(2.5f, false, 0, false));
  EXPECT_TRUE(trigger->isLoadingScene);
  trigger->CountDownInputHoldTime(5.0f);  // a second long hold does nothing more
  trigger->StartFadeToBlack();
  EXPECT_TRUE(trigger->isLoadingScene);
}

// The viewer scene, headless: closing the HUD after choosing VR shows the pano in both
// halves of the frame; opening it again shows one view.
class VRModeSceneTest : public StartupTest {
 protected:
  void SetUp() override {
    StartupTest::SetUp();
    engine::render::RendererConfig config;
    config.width = 96;
    config.height = 64;
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    ASSERT_TRUE(renderer_->Start());
    engine::render::AttachToEngine(*renderer_);
    engine::Screen::SetSize(96, 64);
    // Not the first launch: the first-launch tutorial would hold the HUD open meanwhile.
    engine::PlayerPrefs::SetInt("TutorialFirstLaunch", 1);
    scenes::RegisterScenes();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::render::DetachFromEngine();
    renderer_.reset();
    StartupTest::TearDown();
  }
  // Mean brightness of a column band of the frame's upper half (the HUD covers the lower part).
  double Brightness(const engine::image::Image& frame, int x0, int x1) {
    double sum = 0;
    int n = 0;
    for (int y = frame.height / 2; y < frame.height; ++y)
      for (int x = x0; x < x1; ++x) {
        const uint8_t* p = frame.At(x, y);
        sum += p[0] + p[1] + p[2];
        ++n;
      }
    return sum / n;
  }
  std::unique_ptr<engine::render::Renderer> renderer_;
};

TEST_F(VRModeSceneTest, ClosingTheHudAfterChoosingVRDrawsBothEyesAndOpeningItOneView) {
  engine::SceneManager::LoadScene(scenes::kViewer);
  ASSERT_TRUE(StepUntil([] {
    return Pano::ContentManager::HasInstance() && Pano::ContentManager::Instance()->ViewedPano != nullptr;
  }));
  Step(40);  // the landing fade
  auto hud = HUDController::Instance();
  ASSERT_TRUE(hud->CBDVRController && hud->CBDVRController->VRActivator);
  engine::xr::ClearCalls();
  hud->CBDVRController->EnterVR();
  hud->HideHUD();
  ASSERT_TRUE(StepUntil([] { return Temp::_VRMode; }, 20));
  Step(2);
  const Calls started = engine::xr::Calls();
  EXPECT_EQ(started, (Calls{"ApiDisplayOff off", "InitializeLoader", "HasDeviceParams", "UpdateScreenParams VR",
                            "StartSubsystems"}));
  EXPECT_TRUE(InputManagement::InputManager::CBD_VRMode);
  EXPECT_TRUE(CameraController::VRMode);
  auto vrFrame = renderer_->ReadFrame();
  ASSERT_FALSE(vrFrame.Empty());
  const double leftEye = Brightness(vrFrame, 8, 40), rightEye = Brightness(vrFrame, 56, 88);
  EXPECT_GT(leftEye, 10);
  EXPECT_GT(rightEye, 10);
  // The split: the two eyes' centre columns look the same way, so the seam is in the middle.
  EXPECT_NEAR(leftEye, rightEye, 40);

  hud->ShowHUD();
  Step(2);
  EXPECT_EQ(engine::xr::Calls().back(), "StopSubsystems");
  EXPECT_FALSE(engine::XRSettings::enabled);
  EXPECT_TRUE(Temp::_VRMode);
  EXPECT_FALSE(InputManagement::InputManager::CBD_VRMode);

  // Flat mode: the centre eye draws the pano over the whole frame.
  hud->CBDVRController->EnterNonVR();
  hud->HideHUD();
  Step(4);
  EXPECT_FALSE(Temp::_VRMode);
  auto flatFrame = renderer_->ReadFrame();
  EXPECT_GT(Brightness(flatFrame, 0, 96), 10);
  const Calls& calls = engine::xr::Calls();
  const auto init = std::find(calls.rbegin(), calls.rend(), "InitializeLoader").base();
  ASSERT_GE(std::distance(init, calls.end()), 2);
  EXPECT_LE(std::distance(init, calls.end()), 3);  // and one orientation update
  EXPECT_EQ(Calls(init, init + 2), (Calls{"UpdateScreenParams Flat", "StartInputSubsystem"}));
}

}  // namespace
