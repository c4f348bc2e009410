// The VR-mode laser pointer: a head ray that reaches warps on the scene-element canvas and
// uses them with a screen touch, its cast order, and its reticle.
#include "OverlayFixture.h"

#include "engine/Layers.h"
#include "engine/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/ui/Physics.h"
#include "input/camera/CameraRig.h"

using namespace overlaytest;
using Varnok::InputManagement::InputManager;
using Varnok::InputManagement::LaserPointer;
using Varnok::InputManagement::LaserRectile;

namespace {

// Starts outside VR: both input modules, the input manager wired to them and the camera rig exist,
// and a test calls EnterVR when it wants the laser.
class LaserPointerTest : public OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    // Installed after the base class has reset the world; TearDown uninstalls it before the world
    // is reset again.
    engine::platform::Frame::Install();
    auto es = engine::Object::Create("EventSystem");
    es->AddComponent<engine::ui::EventSystem>();
    auto hax = es->AddComponent<Varnok::HaxInputModule>();
    vr = es->AddComponent<Varnok::LumoraInputModule>();
    input = engine::Object::Create("InputManager")->AddComponent<InputManager>();
    input->_haxInputModule = hax;
    input->_cbdVRInputModule = vr;
    rig = Varnok::CameraRig::Build(nullptr, vr);
  }
  void TearDown() override {
    engine::platform::Frame::Uninstall();
    OverlayTest::TearDown();
  }
  // The phone's switch into VR mode, in its order: the input flag and modules, the rig, the laser.
  void EnterVR() {
    InputManager::CBD_VRMode = true;
    input->Refresh();
    Varnok::CameraController::VRMode = true;
    rig.laser->Enable(false);
  }
  // The collider keeps its default size of one unit a side, so a box at z = 4 has its near face at
  // z = 3.5.
  std::shared_ptr<engine::Object> Box(const std::string& layer, glm::vec3 at) {
    auto o = engine::Object::Create(layer + "Box");
    o->layer = engine::LayerMask::NameToLayer(layer);
    o->localPosition = at;
    o->AddComponent<engine::ui::BoxCollider>();
    return o;
  }

  std::shared_ptr<Varnok::LumoraInputModule> vr;
  std::shared_ptr<InputManager> input;
  Varnok::CameraRig rig;
};

TEST_F(LaserPointerTest, InVrModeTheHeadRayHitsAWarpAndATouchUsesIt) {
  InputManager::CBD_VRMode = true;  // the scene-element canvas takes the VR raycaster
  auto dest = MakePano("dest", {});
  auto source = MakePano("src", {MakeWarp("warp-1", "Library", "dest", 0, 0)});
  Link({source, dest});
  WarpManager manager;
  manager.SetupWarpsByConstellation(source->Constellation);
  manager.EnableActiveWarps();
  std::vector<std::string> selected;
  Varnok::Pano::ContentManagerLink::OnWarpSelected = [&](const std::shared_ptr<Warp>& w) { selected.push_back(w->Id); };
  EnterVR();
  Step(3);
  ASSERT_TRUE(LaserPointer::IsOverObject);
  EXPECT_EQ(LaserPointer::CurrentRaycast.collider->gameObject(), manager.activeWarps()[0]->cursorCatcherTransform);
  // 200, 200 is the middle of the 400 x 400 screen: the ray straight ahead meets the warp at
  // longitude 0, latitude 0 there.
  EXPECT_NEAR(vr->LaserPointerInput.x, 200, 0.5);
  EXPECT_NEAR(vr->LaserPointerInput.y, 200, 0.5);
  EXPECT_TRUE(selected.empty()) << "pointing alone uses nothing yet";

  engine::Input::QueuePointerDown({30, 370});  // anywhere on the screen
  engine::Input::QueuePointerUp({30, 370});
  // The touch at 30, 370 is far from the warp's 200, 200, so the selection follows the laser's hit
  // and not the finger's position.
  Step(4);
  EXPECT_EQ(selected, (std::vector<std::string>{"warp-1"}));

  // Looking away: nothing is hit, the tip lies at the ray's end.
  rig.headAnchor->localRotation = engine::Euler(0, 180, 0);
  // The ray is cast during a frame, so the turned head counts only after this step.
  Step();
  EXPECT_FALSE(LaserPointer::IsOverObject);
  EXPECT_FALSE(Varnok::PointerGraphicRaycaster::LaserHit.IsOverObject);
  // Turned by 180 degrees the ray runs along -z, and with nothing hit its tip lies 10 units out.
  EXPECT_NEAR(rig.laser->PointerTipPosition.z, -10, 1e-4);
}

TEST_F(LaserPointerTest, OrdinaryTargetsComeBeforeTransparentSpotsAndLeavingVrClearsTheHit) {
  auto spot = Box("TransparentSpot", {0, 0, 2});
  EnterVR();
  Step(2);
  ASSERT_TRUE(LaserPointer::IsOverObject);
  EXPECT_EQ(LaserPointer::CurrentRaycast.collider->gameObject(), spot);
  auto ui = Box("UI", {0, 0, 4});  // farther, but on the first cast's layers
  Step();
  // By distance the spot at z = 2 would win over the box at z = 4; a hit in the first cast is
  // taken whatever the second could find nearer.
  EXPECT_EQ(LaserPointer::CurrentRaycast.collider->gameObject(), ui);
  // The tip lies on the near face of the box, 4 - 0.5 = 3.5, and not at its centre.
  EXPECT_NEAR(rig.laser->PointerTipPosition.z, 3.5f, 1e-4);

  LaserPointer::Instance()->Disable();
  // Checked before any frame has run: Disable itself clears both the pointer's hit and the one the
  // canvas raycaster reads.
  EXPECT_FALSE(LaserPointer::IsOverObject);
  EXPECT_FALSE(Varnok::PointerGraphicRaycaster::LaserHit.IsOverObject);
  Step();
  EXPECT_FALSE(LaserPointer::IsOverObject) << "a disabled pointer casts nothing";
  EXPECT_FALSE(rig.laser->cursor->gameObject()->activeSelf());

  LaserPointer::SetLocalAvatarPointerIsEnabled(true);
  // With the avatar flag set, Enable leaves the pointer off, so callers cannot take a call to
  // Enable as proof that it is on.
  rig.laser->Enable(false);
  EXPECT_FALSE(rig.laser->enabled()) << "the avatar pointer keeps it off";
}

TEST_F(LaserPointerTest, TheReticleGrowsOnAHitTakesThePressSizeAtOnceAndFadesOutWhenLost) {
  auto target = Box("UI", {0, 0, 3});
  EnterVR();
  auto reticle = rig.laser->cursor;
  // 30 frames are 1.5 s, enough for the growing animation to end at its full size.
  Step(30);
  EXPECT_NEAR(reticle->size(), reticle->ShowCursorScale, 1e-5);

  engine::Input::QueuePointerDown({10, 10});
  Step();
  // One frame of 0.05 s after the press, the size already matches to 1e-7; an animated change
  // would still be on its way.
  EXPECT_NEAR(reticle->size(), reticle->PressCursorScale, 1e-7) << "no animation";
  engine::Input::QueuePointerUp({10, 10});
  Step();
  EXPECT_NEAR(reticle->size(), reticle->ShowCursorScale, 1e-7);

  // Held while the hit goes away: it fades out.
  engine::Input::QueuePointerDown({10, 10});
  Step();
  target->SetActive(false);
  // Two frames leave the fade under way: the flag is set and the size has begun to drop.
  Step(2);
  EXPECT_TRUE(reticle->duringFadeOut);
  EXPECT_LT(reticle->size(), reticle->ShowCursorScale);
  engine::Input::QueuePointerUp({10, 10});
  // Releasing the touch with nothing hit must not bring the reticle back; the fade runs on to the
  // hidden size.
  Step(30);
  EXPECT_NEAR(reticle->size(), reticle->HideCursorScale, 1e-7);

  // A fade started while another runs stops it first.
  target->SetActive(true);
  // A single frame, so that the fade in is still running when the target goes away again.
  Step();
  EXPECT_TRUE(reticle->duringFadeIn);
  target->SetActive(false);
  Step();
  EXPECT_FALSE(reticle->duringFadeIn);
  EXPECT_TRUE(reticle->duringFadeOut);
}

}  // namespace
