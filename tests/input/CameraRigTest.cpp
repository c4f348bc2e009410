// Swipe rotation, the camera rig's sources and locks, landing angles, host following and
// its interruption.
#include "CameraFixture.h"

using namespace inputtest;
using Varnok::CameraController;
using Varnok::CharacterControl::Swipe;

namespace {

// Tolerance in degrees for the rig's angles.
constexpr float kEps = 1e-3f;

TEST(RotationTest, EulerAnglesReadBackInTheSceneConvention) {
  // Angles come back in the range from 0 to 360, so -10 reads as 350, -45 as 315 and -90 as 270.
  // The case with three angles set also pins the order in which they are combined.
  struct Case {
    glm::vec3 in, out;
  } cases[] = {{{0, 90, 0}, {0, 90, 0}},      {{-10, 0, 0}, {350, 0, 0}},    {{30, -45, 0}, {30, 315, 0}},
               {{10, 200, 20}, {10, 200, 20}}, {{0, 0, -90}, {0, 0, 270}}};
  for (auto& c : cases) {
    const glm::vec3 e = engine::EulerAngles(engine::Euler(c.in));
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(e[i], c.out[i], 1e-3) << i << " of " << c.in.x << "," << c.in.y;
  }
  // Yaw 90 looks along +x, pitch 30 looks down.
  const glm::vec3 f = engine::Euler(0, 90, 0) * glm::vec3(0, 0, 1);
  EXPECT_NEAR(f.x, 1, 1e-6);
  EXPECT_LT((engine::Euler(30, 0, 0) * glm::vec3(0, 0, 1)).y, 0);
}

TEST_F(CameraTest, DraggingTurnsTheViewOnBothAxesAndFollowsTheFinger) {
  BuildRig();
  std::vector<std::string> log;
  // The events are static while the log is a local captured by reference, so these handlers must
  // be gone before anything raises the events after this test.
  Swipe::E_SwipeActivityStatusChanged += [&](bool on) { log.push_back(on ? "active" : "inactive"); };
  Swipe::E_TwoAxisSwipe += [&](glm::vec3 v) { log.push_back("two " + Num(v.x) + " " + Num(v.y)); };
  Swipe::E_HorizontalSwipe += [&](float) { log.push_back("horizontal"); };
  EXPECT_EQ(Swipe::Mode, "TwoAxis") << "no gyroscope on the desktop";

  // 20 px right and 10 px up per frame: 2 and 1 on the motion axes.
  Drag({100, 200}, {20, -10}, 3);
  // The event carries the pitch in x and the yaw in y. A move of 2 to the right and 1 up therefore
  // arrives as 1 and -2.
  EXPECT_EQ(log, (std::vector<std::string>{"active", "two 1 -2", "two 1 -2", "two 1 -2"}))
      << "the press frame only primes, but already starts the activity";
  // Three moves of -2 add up to -6, read back as 354, and three of 1 make a pitch of 3.
  EXPECT_NEAR(RigEuler().y, 360 - 6, kEps) << "a drag to the right turns left";
  EXPECT_NEAR(RigEuler().x, 3, kEps) << "a drag upwards tilts the view down";
  Release();

  // Far upwards: the pitch stops at 85.
  Drag({100, 390}, {0, -400}, 3);
  EXPECT_NEAR(RigEuler().x, 85, kEps);
  Release();
  // Six moves of 30 degrees are needed to cross the whole range: 85 - 180 = -95, which is cut to
  // -85. Five would stop at -65.
  Drag({100, 10}, {0, 300}, 6);
  EXPECT_NEAR(Signed(RigEuler().x), -85, kEps);
}

TEST_F(CameraTest, WithAGyroscopeOnlyTheYawIsSwipedAboutTheWorldsVertical) {
  // The attitude is set before the rig is built, so the rig finds a gyroscope from the start and
  // picks the single axis.
  engine::Sensors::SetAttitude(engine::Euler(20, 0, 0));
  BuildRig();
  EXPECT_EQ(Swipe::Mode, "SingleAxis");
  int twoAxis = 0;
  Swipe::E_TwoAxisSwipe += [&](glm::vec3) { ++twoAxis; };
  Drag({100, 200}, {20, -10}, 2);
  EXPECT_EQ(twoAxis, 0);
  // Two moves of 2 degrees; the 10 px upwards in each are dropped.
  EXPECT_NEAR(RigEuler().y, 360 - 4, kEps);
  EXPECT_NEAR(RigEuler().x, 0, kEps) << "the device sets the pitch";

  // The gyro switched off: two axes again, and the head anchor stays put.
  rig.controller->ToggleGyro();
  EXPECT_FALSE(Varnok::SettingsManager::CurrentUserSettings()->GyroEnabled());
  EXPECT_EQ(Swipe::Mode, "TwoAxis");
  // Compared as a whole and not through a mask: no other lock may be set by the toggle.
  EXPECT_EQ(rig.controller->_lock, CameraController::GyroDisabled);
}

TEST_F(CameraTest, ARolledHeadTurnsAVerticalDragIntoYaw) {
  BuildRig();
  rig.headAnchor->localRotation = engine::Euler(0, 0, 90);
  // Both start at values the checks below reject, so the test also fails if the event is never
  // raised.
  float h = 0, v = 1;
  Swipe::E_TwoAxisSwipe += [&](glm::vec3 e) { v = e.x, h = e.y; };
  // Pressed and moved by hand to get exactly one move; the press frame only sets the starting
  // point.
  engine::Input::QueuePointerDown({100, 200});
  Step();
  engine::Input::QueuePointerMove({100, 180});  // 2 up on "Mouse Y"
  Step();
  EXPECT_NEAR(h, 2, 1e-5);
  EXPECT_NEAR(v, 0, 1e-5);
}

TEST_F(CameraTest, SwipingStaysActiveUntilFourSecondsWithoutADragOrAnExpiry) {
  BuildRig();
  std::vector<bool> changes;
  Swipe::E_SwipeActivityStatusChanged += [&](bool on) { changes.push_back(on); };
  Drag({100, 200}, {10, 0}, 2);
  Release();  // the release frame is the last drag frame
  Step(32);   // 4 s after it
  // Exactly 4 s still counts as active and the next frame ends it. The frame of 0.125 s is a
  // binary fraction, so 32 of them add up to 4 without rounding error.
  EXPECT_EQ(changes, (std::vector<bool>{true}));
  Step();     // 4.125 s
  EXPECT_EQ(changes, (std::vector<bool>{true, false}));

  Drag({100, 200}, {10, 0}, 1);
  Release();
  // Ends the activity without the wait: one frame is enough for the change to be reported.
  Swipe::ExpireSwipe();
  Step();
  EXPECT_EQ(changes, (std::vector<bool>{true, false, true, false}));
}

TEST_F(CameraTest, TwoAxisSwipesWrapAndClampThePitch) {
  BuildRig();
  struct Case {
    // The sum is wrapped to the signed range before it is clamped. 350 is taken as -10, so adding
    // 20 gives 10; 10 + 200 = 210 becomes -150 and ends at -85. Clamping first would turn that
    // last one into +85.
    float startPitch, delta, pitch;
  } cases[] = {{350, 20, 10}, {80, 10, 85}, {-80, -10, -85}, {10, 200, -85}, {0, -30, -30}};
  for (auto& c : cases) {
    // Each case starts again from yaw 40, so the swipe's 5 degrees of yaw must give 45 whatever
    // happens to the pitch.
    rig.root->localRotation = engine::Euler(c.startPitch, 40, 0);
    rig.controller->SwipeRotateTwoAxis({c.delta, 5, 0});
    EXPECT_NEAR(Signed(RigEuler().x), c.pitch, kEps) << c.startPitch << " + " << c.delta;
    EXPECT_NEAR(RigEuler().y, 45, kEps);
    EXPECT_NEAR(Signed(RigEuler().z), 0, kEps);
  }
}

TEST_F(CameraTest, LandingAnglesTurnTheHeadsYawToTheAngle) {
  BuildRig();
  // Gyro off: the rig takes the angle, the head anchor rests.
  rig.controller->SetGyroMode(false);
  rig.headAnchor->localRotation = engine::Euler(10, 30, 0);
  // The head's own yaw of 30 is cleared. If it stayed, it would add to the rig's 90 and the view
  // would land at 120.
  rig.controller->SetCameraLandingAngle(90);
  EXPECT_NEAR(RigEuler().y, 90, kEps);
  // A unit quaternion with w at 1 or -1 is the identity, so this one number shows that the anchor
  // is at rest.
  EXPECT_NEAR(glm::abs(rig.headAnchor->localRotation.w), 1, 1e-6);

  // Gyro on, no device rotation, the head at yaw 30: the rig compensates.
  rig.controller->SetGyroMode(true);
  rig.headAnchor->localRotation = engine::Euler(0, 30, 0);
  rig.controller->SetCameraLandingAngle(90);
  // The rig gets the angle less the head's yaw, 90 - 30 = 60, and the two together look along 90.
  EXPECT_NEAR(RigEuler().y, 60, kEps);
  EXPECT_NEAR(engine::EulerAngles(rig.headAnchor->rotation()).y, 90, kEps);
}

TEST_F(CameraTest, TheGyroLockKeepsTheViewAndItsUnlockHandsTheViewBackToTheDevice) {
  engine::Sensors::SetAttitude(engine::Euler(20, 50, 10));
  BuildRig();
  Step(40);  // 10 x dt smoothing: the head follows the device
  EXPECT_NEAR(glm::abs(glm::dot(rig.headAnchor->localRotation, engine::Euler(20, 50, 10))), 1, 1e-4);
  const glm::vec3 before = View();

  // Locking hands the view from the head anchor to the rig. The rig takes over the direction but
  // not the roll of 10, and the anchor goes to the identity so that the rotation is not applied
  // twice.
  rig.controller->SetGyroMode(false);
  EXPECT_NEAR(glm::dot(View(), before), 1, 1e-4) << "the view direction is kept";
  EXPECT_NEAR(glm::abs(rig.headAnchor->localRotation.w), 1, 1e-6);
  EXPECT_NEAR(Signed(RigEuler().z), 0, kEps) << "without the roll";
  engine::Sensors::SetAttitude(engine::Euler(0, -40, 0));
  Step(10);
  EXPECT_NEAR(glm::dot(View(), before), 1, 1e-4) << "the device moves nothing while locked";

  // The rig has to give up the rotation it took at the lock, or the device's attitude would be
  // added on top of it.
  rig.controller->SetGyroMode(true);
  EXPECT_NEAR(glm::abs(rig.root->localRotation.w), 1, 1e-6) << "the rig back to zero";
  Step(40);
  EXPECT_NEAR(glm::dot(View(), engine::Euler(0, -40, 0) * glm::vec3(0, 0, 1)), 1, 1e-4);
}

TEST_F(CameraTest, UnlockingWithoutADeviceRotationLeavesTheViewAsItIs) {
  BuildRig();
  rig.controller->SetGyroMode(false);
  // With a device the unlock would set the rig back to zero. There is none here to take the view
  // over, so the rig has to keep it.
  rig.root->localRotation = engine::Euler(15, 70, 0);
  const glm::vec3 before = View();
  rig.controller->SetGyroMode(true);
  EXPECT_NEAR(glm::dot(View(), before), 1, 1e-5);
}

TEST_F(CameraTest, TheFieldOfViewFollowsTheScreensWidthOnly) {
  engine::Screen::SetSize(800, 400);
  BuildRig();
  EXPECT_EQ(rig.leftEye->fieldOfView, 60);
  engine::Screen::SetSize(400, 800);
  Step();
  EXPECT_EQ(rig.leftEye->fieldOfView, 102);
  EXPECT_EQ(rig.centerEye->fieldOfView, 102);
  // The shape goes from portrait to landscape here, yet the angle stays at 102: a new height alone
  // does not trigger the choice.
  engine::Screen::SetSize(400, 300);  // same width: nothing changes
  Step();
  EXPECT_EQ(rig.rightEye->fieldOfView, 102);
}

TEST_F(CameraTest, FollowingTheHostIsInterruptedByASwipeAndResumesFourSecondsAfterIt) {
  BuildRig();
  rig.controller->SetGyroMode(false);
  // Following the host is itself one of the lock bits and stands beside the GyroDisabled bit set
  // just before.
  rig.controller->LockLocalHeadRotationTracking(CameraController::SharedExperienceHostTracking);
  rig.controller->SetHeadRotation(glm::vec3(0, 120, 0));
  Step(40);  // 5 s at 2.5 per second
  EXPECT_NEAR(RigEuler().y, 120, 0.5);

  // A swipe without an interruption would do nothing; the drag's activity interrupts first.
  Drag({100, 200}, {50, 0}, 2);
  EXPECT_TRUE(rig.controller->IgnoreSeHostHeadRotation());
  const float swiped = RigEuler().y;
  EXPECT_NEAR(swiped, 110, 0.5) << "the drag turned the rig (10 degrees left)";
  Release();
  // 30 frames are 3.75 s, still inside the 4 s of the interruption; the three after them bring it
  // to 4.125 s.
  Step(30);
  EXPECT_NEAR(RigEuler().y, swiped, kEps) << "no following while interrupted";
  Step(3);  // beyond 4 s: following again
  EXPECT_FALSE(rig.controller->IgnoreSeHostHeadRotation());
  Step(40);
  EXPECT_NEAR(RigEuler().y, 120, 0.5);

  // A shake interrupts too; unlocking ends it at once.
  rig.controller->_shakeIterrupt = true;
  rig.controller->UnlockLocalHeadRotationTracking(CameraController::SharedExperienceHostTracking);
  // The unlock clears its own bit and leaves the gyro's lock in place.
  EXPECT_EQ(rig.controller->_lock, CameraController::GyroDisabled);
}

TEST_F(CameraTest, TheVRModeHeadIgnoresSwipesAndFollowsTheHeadset) {
  engine::Sensors::SetAttitude(engine::Euler(0, 30, 0));
  BuildRig();
  CameraController::VRMode = true;
  rig.controller->SwipeRotateTwoAxis({10, 10, 0});
  rig.controller->SwipeRotateHorizontal(10);
  // The rig is still the identity after both swipes, so the yaw checked below comes from the
  // device alone.
  EXPECT_NEAR(glm::abs(rig.root->localRotation.w), 1, 1e-6);
  Step(40);
  EXPECT_NEAR(engine::EulerAngles(rig.headAnchor->localRotation).y, 30, 0.01);
}

TEST_F(CameraTest, ADestroyedRigNoLongerHearsTheSwipeEvents) {
  BuildRig();
  engine::Destroy(rig.root);
  // Gives the destruction a frame to finish before the events are raised.
  Step();
  Swipe::E_TwoAxisSwipe(glm::vec3(1, 1, 0));
  Swipe::E_SwipeActivityStatusChanged(true);
  Varnok::SE_Thresholds::E_AccelActivityStatusChanged(true);
  // The fixture's shared pointer keeps the controller object in memory, so its fields can still be
  // read after the rig is destroyed.
  EXPECT_FALSE(rig.controller->_swipeIterrupt);
  EXPECT_NEAR(glm::abs(rig.root->localRotation.w), 1, 1e-6);
}

}  // namespace
