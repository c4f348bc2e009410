// The debug components a developer drops into a scene: what each logs, shows or moves.
#include <gtest/gtest.h>

#include <cmath>

#include <glm/gtc/quaternion.hpp>

#include "DevMode/GyroTrackingSetupForTesting.h"
#include "DevTools/DebugViews.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "support/LogCapture.h"

using namespace Varnok;

namespace {

class DebugViewsTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Get().Reset(); }
  void TearDown() override {
    GyroTrackingSetupForTesting::TestMode = false;
    engine::Engine::Get().Reset();
  }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  static std::vector<std::string> Errors(const testsupport::LogCapture& log) {
    std::vector<std::string> out;
    for (auto& [level, line] : log.Lines())
      if (level == engine::LogLevel::Error) out.push_back(line);
    return out;
  }
};

// One message per enable and per disable, telling an object switched off from a
// component switched off.
TEST_F(DebugViewsTest, TheActivationCheckerLogsEachEnableAndDisable) {
  testsupport::LogCapture log;
  auto o = engine::Object::Create("Watched");
  auto checker = o->AddComponent<ActivationChecker>();
  checker->SetEnabled(false);
  checker->SetEnabled(true);
  o->SetActive(false);
  o->SetActive(true);
  auto errors = Errors(log);
  ASSERT_EQ(errors.size(), 5u);
  auto has = [](const std::string& line, const char* text) { return line.find(text) != std::string::npos; };
  EXPECT_TRUE(has(errors[0], "Enabled"));
  EXPECT_TRUE(has(errors[1], "Game Object disabled")) << errors[1];
  EXPECT_TRUE(has(errors[2], "Enabled"));
  EXPECT_TRUE(has(errors[3], "Script deactivated")) << errors[3];
  EXPECT_TRUE(has(errors[4], "Enabled"));
}

// Each frame one line with the safe area in force and the orientation.
TEST_F(DebugViewsTest, TheSafeAreaLineFollowsTheScreen) {
  engine::Screen::SetSize(1080, 1920);
  engine::Screen::SetSafeArea({0, 80, 1080, 1800});
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  testsupport::LogCapture log;
  engine::Object::Create("Spam")->AddComponent<DebugSpam>();
  Step();
  engine::Screen::SetSize(1920, 1080);
  engine::Screen::SetSafeArea({});
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  Step();
  std::vector<std::string> lines;
  for (auto& [level, line] : log.Lines())
    if (level == engine::LogLevel::Info && line.find("SArea: ") != std::string::npos) lines.push_back(line);
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_NE(lines[0].find("SArea: (x:0.00, y:80.00, width:1080.00, height:1800.00) Portrait"), std::string::npos) << lines[0];
  EXPECT_NE(lines[1].find("SArea: (x:0.00, y:0.00, width:1920.00, height:1080.00) LandscapeLeft"), std::string::npos) << lines[1];
  engine::ResetDisplaySettings();
}

// The rotation labels right-align each quaternion part in ten characters.
TEST_F(DebugViewsTest, TheRotationLabelsShowEachQuaternionPartInTenCharacters) {
  auto o = engine::Object::Create("Shown");
  auto t = engine::Object::Create("Turned");
  t->localRotation = glm::quat(0.5f, 0.5f, -0.5f, 0.25f);
  auto debug = o->AddComponent<CameraRotationDebug>();
  debug->t1 = t;
  debug->label1 = o->AddComponent<engine::ui::Text>();
  Step();
  EXPECT_EQ(debug->label1->text, "x:        0.5, y:       -0.5, z:       0.25");
}

// The rotation reset acts only in the gyro test mode, once, then switches itself off.
TEST_F(DebugViewsTest, TheRotationResetActsOnceAndOnlyInTheGyroTestMode) {
  for (bool testMode : {false, true}) {
    GyroTrackingSetupForTesting::TestMode = testMode;
    auto o = engine::Object::Create("Head");
    o->localRotation = glm::angleAxis(1.0f, glm::vec3(0, 1, 0));
    auto reset = o->AddComponent<CameraRotationDebuger>();
    Step();
    EXPECT_FALSE(reset->enabled());
    EXPECT_EQ(o->localRotation == glm::quat(1, 0, 0, 0), testMode);
  }
}

// The tester sits on the unit sphere at its longitude and latitude.
TEST_F(DebugViewsTest, TheRuntimeTesterFollowsItsLongitudeAndLatitude) {
  auto o = engine::Object::Create("Marker");
  auto tester = o->AddComponent<RuntimeTester>();
  tester->Longitude = 90;
  tester->Latitude = 0;
  Step();
  const glm::vec3 first = o->position();
  EXPECT_NEAR(glm::length(first), 1.0f, 1e-4f);
  tester->Latitude = 90;
  Step();
  EXPECT_NEAR(glm::length(o->position()), 1.0f, 1e-4f);
  EXPECT_NEAR(std::abs(o->position().y), 1.0f, 1e-4f);
  EXPECT_GT(glm::distance(first, o->position()), 1.0f);
}

}  // namespace

namespace {

// The yaw lines read 0 to 360 degrees; the players' lines follow connects and disconnects.
TEST_F(DebugViewsTest, TheBanditShowsTheRigsYawsAndThePlayersViewCorrections) {
  auto o = engine::Object::Create("Bandit");
  auto label = o->AddComponent<engine::ui::Text>();
  auto head = engine::Object::Create("HeadPositioner");
  head->localRotation = glm::angleAxis(glm::radians(-90.0f), glm::vec3(0, 1, 0));
  auto bandit = o->AddComponent<DebugBandit>();
  bandit->_headPositioner = head;
  bandit->_playersLabel = engine::Object::Create("Players")->AddComponent<engine::ui::Text>();
  Step();
  EXPECT_EQ(label->text, "HP: 270\nCR: 0\nTS: 0\nCE: 0\nF: 0\n");
  bandit->OnPlayerConnected(2, 45.5f);
  bandit->OnPlayerConnected(1, 10);
  EXPECT_EQ(bandit->_playersLabel->text, "player #1::[10]\nplayer #2::[45.5]\n");
  bandit->OnPlayerDisconnected(1);
  EXPECT_EQ(bandit->_playersLabel->text, "player #2::[45.5]\n");
}

}  // namespace
