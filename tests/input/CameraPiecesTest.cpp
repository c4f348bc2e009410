// The camera rig's companions: the on-screen gyro button, the tracked-node lookup, the
// self-contained drag-to-look component and the self-contained presenter follower.
#include "CameraFixture.h"

#include "engine/Rotation.h"
#include "engine/render/Texture.h"
#include "engine/ui/Sprite.h"
#include "input/camera/CameraSETracker.h"
#include "input/camera/CameraSwipe.h"
#include "input/camera/SE_Thresholds.h"
#include "input/camera/XRNodeHelper.h"
#include "ui/widgets/GyroButton.h"

using namespace inputtest;
using Varnok::CameraController;
using Varnok::CharacterControl::Swipe;

namespace {

// Tolerance in degrees for angles read back through EulerAngles.
constexpr float kEps = 1e-3f;

// q and -q describe the same rotation, so the sign of the dot product is dropped. The dot is the
// cosine of half the angle between two unit quaternions, so the bound of 1e-5 lets through a
// difference of about half a degree.
bool SameRotation(const glm::quat& a, const glm::quat& b) { return glm::abs(glm::dot(a, b)) > 1.0f - 1e-5f; }

class CameraPiecesTest : public CameraTest {
 protected:
  // Needs BuildRig first, because the button takes its swipe and controller from the rig. The
  // object stays inactive until the references are set, and the frame at the end lets the button
  // decide whether it shows, so callers can read activeSelf at once.
  std::shared_ptr<Varnok::GyroButton> GyroButton() {
    auto o = engine::Object::Create("GyroButton", canvas);
    o->SetActive(false);
    o->AddComponent<engine::ui::Button>();
    auto image = o->AddComponent<engine::ui::SpriteImage>();
    auto button = o->AddComponent<Varnok::GyroButton>();
    button->m_image = image;
    // Each call makes a new sprite. With a shared one the checks on overrideSprite could not tell
    // the two icons apart.
    auto icon = [] {
      return engine::ui::Sprite::FromTexture(
          std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGBA32, false));
    };
    button->m_enableIcon = icon();
    button->m_disableIcon = icon();
    button->m_swipe = rig.swipe;
    button->_cameraController = rig.controller;
    o->SetActive(true);
    Step();
    return button;
  }
};

TEST_F(CameraPiecesTest, TheGyroButtonShowsOnlyWithAGyroscopeAndTurnsTheGyroOver) {
  BuildRig();
  auto hidden = GyroButton();
  EXPECT_FALSE(hidden->gameObject()->activeSelf()) << "no gyroscope on the desktop";

  // From here on the desktop has a gyroscope, so VR mode is the one remaining reason for the next
  // button to hide.
  engine::Sensors::SetAttitude(engine::Euler(0, 30, 0));
  Varnok::InputManagement::InputManager::CBD_VRMode = true;
  EXPECT_FALSE(GyroButton()->gameObject()->activeSelf()) << "hidden in phone VR mode";
  Varnok::InputManagement::InputManager::CBD_VRMode = false;

  auto button = GyroButton();
  ASSERT_TRUE(button->gameObject()->activeSelf());
  EXPECT_EQ(button->m_image->overrideSprite, button->m_disableIcon) << "the gyro is on: a click turns it off";
  EXPECT_EQ(Swipe::Mode, "SingleAxis");
  // The click changes the stored setting, the icon, the swipe mode and the controller's lock
  // together; the direct ToggleGyro call below takes the setting and the lock back.
  button->m_button->onClick();
  EXPECT_FALSE(Varnok::SettingsManager::CurrentUserSettings()->GyroEnabled());
  EXPECT_EQ(button->m_image->overrideSprite, button->m_enableIcon);
  EXPECT_EQ(Swipe::Mode, "TwoAxis");
  // _lock is a set of bits, so the test masks out the one it asks about.
  EXPECT_EQ(rig.controller->_lock & CameraController::GyroDisabled, CameraController::GyroDisabled);
  button->ToggleGyro();
  EXPECT_TRUE(Varnok::SettingsManager::CurrentUserSettings()->GyroEnabled());
  EXPECT_EQ(rig.controller->_lock & CameraController::GyroDisabled, 0);

  // The node lookup: the head turns with the phone and stays at the origin; without a
  // gyroscope there are no nodes.
  glm::quat rotation;
  ASSERT_TRUE(Varnok::XRNodeHelper::TryGetNodeStateRotation(engine::XRNode::Head, rotation));
  EXPECT_TRUE(SameRotation(rotation, engine::Euler(0, 30, 0)));
  // Starts away from zero, so the zero checked below must have been written by the call.
  glm::vec3 position{1.0f};
  EXPECT_TRUE(Varnok::XRNodeHelper::TryGetNodeStatePosition(engine::XRNode::Head, position));
  EXPECT_EQ(position, glm::vec3(0.0f));
  engine::Sensors::Reset();
  position = glm::vec3(1.0f);
  // A failed lookup still writes its output: the identity for a rotation, zero for a position. A
  // caller that ignores the result gets a neutral pose and not a stale one.
  EXPECT_FALSE(Varnok::XRNodeHelper::TryGetNodeStateRotation(engine::XRNode::Head, rotation));
  EXPECT_TRUE(SameRotation(rotation, glm::quat(1, 0, 0, 0)));
  EXPECT_FALSE(Varnok::XRNodeHelper::TryGetNodeStatePosition(engine::XRNode::Head, position));
  EXPECT_EQ(position, glm::vec3(0.0f));
}

TEST_F(CameraPiecesTest, TheCameraSwipeTurnsItsAnchorByTheFieldOfViewAndFollowsItsTargetWhenLeftAlone) {
  auto cameraObject = engine::Object::Create("Camera");
  auto camera = cameraObject->AddComponent<engine::render::Camera>();
  camera->fieldOfView = 60;
  // With a square aspect the field of view is 60 degrees both ways, so one factor serves x and y:
  // 40 / 400 * 60 = 6 and 20 / 400 * 60 = 3.
  camera->SetAspect(1);
  auto anchor = engine::Object::Create("HeadAnchor");
  auto swipe = engine::Object::Create("CameraSwipe")->AddComponent<Varnok::CharacterControl::CameraSwipe>();
  swipe->headAnchorTransform = anchor;
  swipe->_mainCamera = camera;
  Step();
  // A tenth of the 400-pixel screen is a tenth of the field of view, times the sensitivity 2.
  EXPECT_EQ(swipe->PixelToAngleDelta({40, 20}), glm::vec2(6, 3));
  // Two moves of 6 degrees times the sensitivity 2 make 24 degrees, read back as 336 because the
  // angles run from 0 to 360.
  Drag({200, 200}, {40, 0}, 2);
  EXPECT_NEAR(engine::EulerAngles(anchor->localRotation).y, 360 - 24, kEps) << "a drag to the right turns left";
  Release();
  // Each move is worth 200 / 400 * 60 * 2 = 60 degrees, so three would give 180 without the limit.
  // The pointer stays down after this until the Release further below.
  Drag({200, 0}, {0, 200}, 3);  // would tilt past 85
  EXPECT_NEAR(engine::EulerAngles(anchor->localRotation).x, 85, kEps);

  // "]" five times from 3.5 stops at 4; "[" steps down by a quarter.
  Varnok::SettingsManager::CurrentUserSettings()->SetRotationSensivity(3.5f);
  // The key goes up again in a frame of its own, so that the next round is a new press and not a
  // held key.
  for (int i = 0; i < 5; ++i) {
    engine::Input::QueueKey(engine::KeyCode::RightBracket, true);
    Step();
    engine::Input::QueueKey(engine::KeyCode::RightBracket, false);
    Step();
  }
  EXPECT_FLOAT_EQ(Varnok::SettingsManager::CurrentUserSettings()->RotationSensivity(), 4);
  engine::Input::QueueKey(engine::KeyCode::LeftBracket, true);
  Step();
  EXPECT_FLOAT_EQ(Varnok::SettingsManager::CurrentUserSettings()->RotationSensivity(), 3.75f);

  // Following: paused by the drag until 3 s after its release, then the anchor turns to the target.
  swipe->SETrackingEnabled = true;
  swipe->SetTargetRotation(engine::Euler(0, 90, 0));
  // Ends the drag that has been held since the pitch check; the pause is counted from here.
  Release();
  EXPECT_TRUE(swipe->pauseTracking);
  Step(16);  // 2 s
  EXPECT_TRUE(swipe->pauseTracking);
  // Together with the 2 s before, this makes 4 s, which is past the limit of 3 s.
  Step(16);
  EXPECT_FALSE(swipe->pauseTracking);
  Step(40);
  EXPECT_TRUE(SameRotation(anchor->rotation(), engine::Euler(0, 90, 0)));
}

TEST_F(CameraPiecesTest, TheTrackerFollowsItsTargetAndHandsTheViewToTheAnchorWhileInterrupted) {
  auto anchor = engine::Object::Create("HeadAnchor");
  auto head = engine::Object::Create("Tracker", anchor);
  auto tracker = head->AddComponent<Varnok::CameraSETracker>();
  // Nobody assigned the anchor: the component has its object's parent as soon as it is added, so
  // the head must be created under the anchor.
  EXPECT_EQ(tracker->_headAnchor, anchor);
  // Not following: swipes turn the anchor.
  tracker->SwipeRotateHorizontal(30);
  EXPECT_NEAR(engine::EulerAngles(anchor->localRotation).y, 30, kEps);
  // x is the pitch and y the yaw: 100 is cut to 85, and 10 is added to the 30 from before.
  tracker->SwipeRotateTwoAxis({100, 10, 0});
  EXPECT_NEAR(engine::EulerAngles(anchor->localRotation).x, 85, kEps);
  EXPECT_NEAR(engine::EulerAngles(anchor->localRotation).y, 40, kEps);

  anchor->localRotation = glm::quat(1, 0, 0, 0);
  tracker->SETranckingEnabled = true;
  tracker->SwipeRotateHorizontal(30);  // following and not interrupted: ignored
  EXPECT_TRUE(SameRotation(anchor->localRotation, glm::quat(1, 0, 0, 0)));
  tracker->SetHeadRotation(engine::Euler(0, 60, 0));
  Step(40);
  EXPECT_TRUE(SameRotation(head->rotation(), engine::Euler(0, 60, 0)));

  // A swipe interrupts: the view passes to the anchor, the tracker rests.
  tracker->_swipeIterrupt = true;
  // The frame that notices the interruption moves the whole rotation from the tracker to its
  // parent. As the tracker goes to the identity at the same time, the combined view does not jump.
  Step();
  EXPECT_TRUE(tracker->_wasIgnoringSE);
  // The wide tolerance allows for the smoothing, which may stop just short of 60.
  EXPECT_NEAR(engine::EulerAngles(anchor->localRotation).y, 60, 0.5f);
  EXPECT_TRUE(SameRotation(head->localRotation, glm::quat(1, 0, 0, 0)));
  // Once the interruption ends, the anchor returns to the identity, so that it adds nothing to the
  // rotation the tracker follows.
  tracker->_swipeIterrupt = false;
  Step();
  EXPECT_FALSE(tracker->_wasIgnoringSE);
  EXPECT_TRUE(SameRotation(anchor->rotation(), glm::quat(1, 0, 0, 0)));

  // Reset expires a running shake and swipe.
  Varnok::SE_Thresholds::_shakeTimeLeft = 3;
  tracker->Reset();
  EXPECT_EQ(Varnok::SE_Thresholds::_shakeTimeLeft, 0);
}

}  // namespace
