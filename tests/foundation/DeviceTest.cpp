/*
 * Checks the build constants, the answers the device class gives for each model, and the coroutine
 * that switches the XR device. The mocked avatar and VR mode answers also depend on a global flag,
 * which the test saves and puts back. The device switch needs a running engine, so only that test
 * uses the engine fixture.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "FoundationFixture.h"
#include "engine/Screen.h"
#include "foundation/singletons/Coroutiner.h"
#include "foundation/startup/BuildInfo.h"
#include "foundation/startup/Temp.h"
#include "foundation/startup/VrDevice.h"

using Varnok::VrDevice;
using Model = VrDevice::VrModel;

namespace {

TEST(BuildConstants, VersionCodeIsMadeOfTheVersionParts) {
  // Major times 1000000 plus minor times 1000 plus build number: 3003302.
  EXPECT_EQ(Varnok::BuildInfo::VersionCode, 3 * 1000000 + 3 * 1000 + 302);
  EXPECT_EQ(std::string(Varnok::BuildInfo::Version),
            std::to_string(Varnok::BuildInfo::VersionMajor) + "." + std::to_string(Varnok::BuildInfo::VersionMinor) +
                "." + std::to_string(Varnok::BuildInfo::VersionBuildNumber));
  EXPECT_EQ(VrDevice::Model, Model::Cardboard);
}

TEST(DeviceModel, SupportAvatarsFollowsTheModelMask) {
  EXPECT_FALSE(VrDevice::SupportAvatars());
  // The index is the numeric value of the model, so reordering the enum changes what this table
  // means.
  const bool expected[10] = {false, true, true, false, false, true, false, true, false, true};
  for (int m = 0; m < 10; ++m) EXPECT_EQ(VrDevice::SupportAvatars(static_cast<Model>(m)), expected[m]) << m;

  // These are the values just outside 0 to 9. The message has to name both the parameter and the
  // rejected number.
  for (int bad : {10, -1}) {
    try {
      VrDevice::SupportAvatars(static_cast<Model>(bad));
      FAIL() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_NE(std::string(e.what()).find("vrModel"), std::string::npos);
      EXPECT_NE(std::string(e.what()).find(std::to_string(bad)), std::string::npos);
    }
  }
}

TEST(DeviceModel, MockedAvatarOfTheRiftFollowsTheVrModeFlag) {
  bool saved = Varnok::Temp::_VRMode;
  Varnok::Temp::_VRMode = false;
  EXPECT_TRUE(VrDevice::UsesMockedAvatar(Model::OculusRift));
  EXPECT_FALSE(VrDevice::VrModeEnabled());
  Varnok::Temp::_VRMode = true;
  EXPECT_FALSE(VrDevice::UsesMockedAvatar(Model::OculusRift));
  EXPECT_TRUE(VrDevice::VrModeEnabled());
  // With the flag on, the Rift answer has turned to false while NonVRWin still gives true, so the
  // flag does not decide for that model.
  EXPECT_TRUE(VrDevice::UsesMockedAvatar(Model::NonVRWin));
  EXPECT_FALSE(VrDevice::UsesMockedAvatar(Model::Cardboard));
  EXPECT_FALSE(VrDevice::UsesMockedAvatar());
  Varnok::Temp::_VRMode = saved;
}

class LoadDevice : public foundationtest::EngineTest {};

TEST_F(LoadDevice, SwitchesTheXrDeviceAndRestoresTheScreenOrientation) {
  // Must be set before the routine starts, since this is the orientation it has to bring back.
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  auto routine = Varnok::Coroutiner::RunCoroutine(VrDevice::LoadVrDevice(VrDevice::VR_SDK_NAME_CARDBOARD));
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);  // the device switch turned the screen

  // The first frame loads the device and restores the orientation, yet the routine needs one more
  // frame to end.
  Step(1);
  EXPECT_STREQ(engine::XRSettings::loadedDeviceName(), "cardboard");
  EXPECT_EQ(engine::Screen::orientation(), engine::ScreenOrientation::LandscapeLeft);
  EXPECT_FALSE(routine->Ended());
  Step(1);
  EXPECT_TRUE(routine->Ended());
  // Leaves the screen in portrait for the tests that run afterwards.
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
}

}  // namespace
