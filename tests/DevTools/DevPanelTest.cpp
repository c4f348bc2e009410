// The hidden developer panel as the viewer scene builds it: unlocking, toggles over the
// developer settings, saving across a restart, resetting, value panels and reports.
#include <gtest/gtest.h>

#include "DevTools/DebugInfoDisplayController.h"
#include "DevTools/DevModeController.h"
#include "DevTools/DevPanelTabManager.h"
#include "DevTools/DevToolsScene.h"
#include "DevTools/LoadTimeNotifier.h"
#include "records/LoginPlugin/UserInfo.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"
#include "engine/ui/Button.h"
#include "foundation/Settings/SettingsManager.h"
#include "engine/Log.h"
#include "engine/imgui/ImGuiLayer.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "support/TempDir.h"
#include "ui/widgets/ConsoleWindow.h"

using namespace Varnok;

namespace {
// Each test gets an empty engine, a manual clock, a data path in its own temp directory and
// cleared static state, so prefs, settings and queued events of one test do not reach the next.
// Build() may be called again inside a test to play an app restart; state that lives outside the
// scene, such as the settings in memory, the test must then drop itself.
class DevPanelTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  DevToolsScene scene;

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    engine::platform::SetPersistentDataPath(temp.path());
    engine::PlayerPrefs::Reload();
    engine::PlayerPrefs::DeleteAll();
    SettingsManager::Forget();
    KafkaAPI::Reset();
    NetworkConnectionTester::Reset();
    LoadTimeNotifier::Reset();
    Build();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    SettingsManager::Forget();
    KafkaAPI::Reset();
    NetworkConnectionTester::Reset();
    LoadTimeNotifier::Reset();
    engine::PlayerPrefs::DeleteAll();
  }
  // A new viewer scene: the old objects go, a fresh locked panel comes.
  void Build() {
    // Only the engine's objects and the scene are replaced here. The settings in memory, the prefs
    // and the queued Kafka records stay, so event counts run on across a rebuild.
    engine::Engine::Get().Reset();
    scene = DevToolsScene::Build(nullptr);
    Step(1);
  }
  static void Step(int frames, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
  // The clock moves on by `gap` before each click, so the gap also lies between the first press
  // and whatever came before it. Press(1, 5.0) therefore presses once after five seconds.
  void Press(int times, double gap = 0.1) {
    for (int i = 0; i < times; ++i) {
      Step(1, gap);
      Click("DevModeActivation");
    }
  }
  // Calls the button's handler directly, without a pointer or a hit test. The lookup also finds
  // inactive objects. A failed ASSERT leaves only this helper; the calling test goes on.
  static void Click(const std::string& name) {
    auto o = engine::FindObject(name, true);
    ASSERT_TRUE(o) << name;
    auto b = o->GetComponent<engine::ui::Button>();
    ASSERT_TRUE(b) << name;
    b->onClick();
  }
  // A missing object gives "?", so a comparison fails with a readable value.
  static std::string LabelOf(const std::string& name) {
    auto o = engine::FindObject(name, true);
    return o ? o->GetComponent<engine::ui::Text>()->text : "?";
  }
  // Picks the queued records by their dynamic type. The result is the total since SetUp, not since
  // the last call, so tests compare running totals.
  template <class T>
  static int Sent() {
    int n = 0;
    for (auto& r : KafkaAPI::Queued()) n += std::dynamic_pointer_cast<const T>(r) != nullptr;
    return n;
  }
  // Ten presses 0.1 s apart reach the activation, which also opens the panel behind its warning.
  // The panel is left open and acknowledged, so a following Press(1) closes it.
  void Unlock() {
    Press(10);
    ASSERT_TRUE(scene.controller->IsPanelOpen());
    Click("AcknowledgeButton");
    Step(1);
  }
};
}  // namespace

TEST_F(DevPanelTest, TenQuickPressesUnlockButAPauseStartsTheCountAgain) {
  Press(9);
  // With the 0.1 s that Press adds, 1.1 s lie between the ninth press and the next one. That press
  // counts as 1 again, and the nine presses end at 9, one short of unlocking.
  Step(1, 1.0);  // a pause of a full second
  Press(9);
  EXPECT_FALSE(scene.controller->m_isDevModeActivated);
  EXPECT_FALSE(scene.controller->IsPanelOpen());
  EXPECT_EQ(Sent<KafkaEvents::DevModeActivation>(), 0);
  Press(1);  // the tenth within 1 s of each previous one (the press after the pause counted as 1)
  EXPECT_TRUE(scene.controller->m_isDevModeActivated);
  EXPECT_TRUE(scene.controller->IsPanelOpen());
  EXPECT_TRUE(engine::FindObject("WarningScreen", true)->activeSelf());
  EXPECT_EQ(Sent<KafkaEvents::DevModeActivation>(), 1);
  const std::string first = engine::PlayerPrefs::GetString(DevModeController::FirstActivationKey);
  EXPECT_FALSE(first.empty());

  // Unlocked: each press now opens or closes the panel.
  Press(1);
  EXPECT_FALSE(scene.controller->IsPanelOpen());
  // Once the panel is unlocked the time between presses no longer matters: a press after five
  // seconds still toggles it.
  Press(1, 5.0);
  EXPECT_TRUE(scene.controller->IsPanelOpen());

  // A new scene starts locked; the first-activation stamp stays as it was.
  Build();
  EXPECT_FALSE(scene.controller->m_isDevModeActivated);
  // The limit applies between neighbouring presses, not to the whole row: these ten take 5 s in
  // all and still unlock.
  Press(10, 0.5);
  EXPECT_TRUE(scene.controller->m_isDevModeActivated);
  // One activation from before the rebuild and one after it, since Build keeps the queue.
  EXPECT_EQ(Sent<KafkaEvents::DevModeActivation>(), 2);
  EXPECT_EQ(engine::PlayerPrefs::GetString(DevModeController::FirstActivationKey), first);
}

TEST_F(DevPanelTest, ToggleSavedSurvivesARestartAndResetRestoresDefaultsWithoutSaving) {
  Unlock();
  EXPECT_TRUE(engine::FindObject("GeneralTab", true)->activeSelf());
  EXPECT_FALSE(SettingsManager::CurrentDevSettings()->MipMaps());
  Click("MipMapsToggle");
  EXPECT_TRUE(SettingsManager::CurrentDevSettings()->MipMaps());
  Click("FpsToggle");
  EXPECT_TRUE(engine::FindObject("FpsBox", true)->activeSelf());
  const std::string file = SettingsManager::DefaultDevSettingsPath();
  EXPECT_FALSE(engine::files::Exists(file));  // changes live in memory until saved
  // Saving writes the file and queues one event; neither toggle click above had written anything.
  Click("SaveButton");
  EXPECT_TRUE(engine::files::Exists(file));
  EXPECT_EQ(Sent<KafkaEvents::DevModeSettingsSaved>(), 1);

  // A restart: the settings come back from the file, and the panel shows them.
  SettingsManager::Forget();
  Build();
  EXPECT_TRUE(SettingsManager::CurrentDevSettings()->MipMaps());
  Unlock();
  EXPECT_TRUE(engine::FindObject("MipMapsToggle", true)->GetComponent<DevToggle>()->isOn());

  // Reset has to reach three places: the settings object, the toggle that displays the value, and
  // the FPS box that the earlier click had switched on.
  Click("ResetButton");
  EXPECT_FALSE(SettingsManager::CurrentDevSettings()->MipMaps());
  EXPECT_FALSE(engine::FindObject("MipMapsToggle", true)->GetComponent<DevToggle>()->isOn());
  EXPECT_FALSE(engine::FindObject("FpsBox", true)->activeSelf());
  Press(1);  // close
  SettingsManager::Forget();
  // Reads the file again after the reset and the closing of the panel. MipMaps comes back as true,
  // the saved value, so neither of them touched the file.
  SettingsManager::LoadDevSettings();
  EXPECT_TRUE(SettingsManager::CurrentDevSettings()->MipMaps());  // reset did not write the file
}

// The max-FPS switch keeps the mode and runs the display-frequency routine, which ends a
// frame later on its host.
TEST_F(DevPanelTest, TheMaxFpsSwitchKeepsTheModeAndRunsTheFrequencyRoutine) {
  Unlock();
  // The routine host must not exist yet, or finding it after the click would prove nothing.
  ASSERT_FALSE(engine::FindObject("Coroutiner", true));
  // The test compares with the starting value, so it holds whichever way the mode is set by
  // default.
  const bool before = SettingsManager::CurrentDevSettings()->MaxFPSMode();
  Click("MaxFpsToggle");
  EXPECT_EQ(SettingsManager::CurrentDevSettings()->MaxFPSMode(), !before);
  EXPECT_TRUE(engine::FindObject("Coroutiner", true)) << "the routine runs on the routine host";
  // Lets the first routine finish before the switch is flipped back.
  Step(2);
  Click("MaxFpsToggle");
  EXPECT_EQ(SettingsManager::CurrentDevSettings()->MaxFPSMode(), before);
}

// The tab bar shows one tab at a time, and does nothing while the warning stands.
TEST_F(DevPanelTest, TheTabBarShowsOneTabAtATimeOnceTheWarningIsAcknowledged) {
  auto tabs = DevPanelTabManager::Instance();
  ASSERT_TRUE(tabs);
  auto general = engine::FindObject("GeneralTab", true), depth = engine::FindObject("DepthmapTab", true);
  // Unlock() is not used here because it would acknowledge the warning, and the first check needs
  // the warning still standing.
  Press(10);
  tabs->ShowTab(DevPanelTabManager::kDepthmapTab);
  EXPECT_FALSE(tabs->tabActive) << "behind the warning";
  EXPECT_FALSE(depth->activeSelf());
  Click("AcknowledgeButton");
  struct Case {
    const char* button;
    bool depthShown;
  };
  // The depth tab comes twice, with the general tab between, so switching is checked in both
  // directions. tabActive is true for the depth tab and false for the general one.
  for (const Case& c : {Case{"DepthmapTabButton", true}, Case{"GeneralTabButton", false}, Case{"DepthmapTabButton", true}}) {
    EXPECT_TRUE(engine::ui::ExecuteClick(engine::FindObject(c.button))) << c.button;
    EXPECT_EQ(tabs->tabActive, c.depthShown) << c.button;
    EXPECT_EQ(depth->activeSelf(), c.depthShown) << c.button;
    EXPECT_EQ(general->activeSelf(), !c.depthShown) << c.button;
  }
  tabs->ShowTab(2);
  EXPECT_TRUE(tabs->tabActive) << "an unknown tab changes nothing";
  EXPECT_TRUE(depth->activeSelf());
  Press(1);  // the unlock control closes the panel
  EXPECT_FALSE(scene.controller->IsPanelOpen());
  EXPECT_FALSE(tabs->tabActive) << "a hidden tab manager shows no tab";
}

TEST_F(DevPanelTest, ClosingReportsOnlyChangedSwitches) {
  Unlock();
  // The list of changes is empty, so closing queues no event at all.
  Press(1);  // close without changes
  EXPECT_EQ(Sent<KafkaEvents::DevModeChangedValues>(), 0);
  Press(1);
  Click("MipMapsToggle");
  Click("MipMapsToggle");
  Click("DepthmapToggle");  // not a reported switch
  EXPECT_TRUE(SettingsManager::CurrentDevSettings()->DisableDepthmaps());
  // Two clicks bring MipMaps back to off, yet it is listed: a switch counts as changed once it was
  // clicked, and the map holds its latest value, 0 for off. The depth-map switch did change its
  // setting but is missing from the map.
  EXPECT_EQ(scene.controller->ChangedValues(), (std::map<std::string, float>{{"Mipmaps", 0.0f}}));
  Press(1);
  EXPECT_EQ(Sent<KafkaEvents::DevModeChangedValues>(), 1);
  Press(1);  // a new opening starts a new list
  EXPECT_TRUE(scene.controller->ChangedValues().empty());
  // The close button only hides the panel.
  Click("PirateModeToggle");
  // This way of closing queues no report even though a switch was clicked since the opening, so
  // the total stays at 1.
  Click("CloseButton");
  EXPECT_FALSE(scene.controller->IsPanelOpen());
  EXPECT_EQ(Sent<KafkaEvents::DevModeChangedValues>(), 1);
}

TEST_F(DevPanelTest, ValuePanelsStepWithinTheirBounds) {
  Unlock();
  // Fixes the starting level, so the sequence of labels below does not depend on the quality
  // settings in force.
  engine::QualitySettings::antiAliasing = 0;
  scene.controller->RefreshLabels();
  std::vector<std::string> seen;
  for (int i = 0; i < 4; ++i) {
    Click("MSAA+");
    seen.push_back(LabelOf("MSAA_ValueLabel"));
  }
  for (int i = 0; i < 4; ++i) {
    Click("MSAA-");
    seen.push_back(LabelOf("MSAA_ValueLabel"));
  }
  // Going up the value runs 2, 4, 8 and then stays at 8; going down it runs 4, 2, 0 and stays at
  // 0. The step from 2 goes straight to 0, with no 1 between.
  EXPECT_EQ(seen, (std::vector<std::string>{"2", "4", "8", "8", "4", "2", "0", "0"}));
  Click("MSAA+");
  EXPECT_EQ(SettingsManager::CurrentDevSettings()->Msaa(), 2);

  struct Bound {
    std::string prefix;
    float min, max;
    float (DevSettings::*get)() const;
  };
  for (const Bound& b : {Bound{"RS", 0.1f, 10.0f, &DevSettings::RenderScale},
                         Bound{"RVPS", 0.0f, 1.0f, &DevSettings::ViewportScale},
                         Bound{"GS", 0.0f, 10.0f, &DevSettings::GyroSmoothing}}) {
    SCOPED_TRACE(b.prefix);
    // 120 presses are meant to hit the bound from any start. For RS the range is 9.9 wide, so a
    // large step of about 0.083 or more is enough, and the surplus presses check that the value
    // stops there.
    for (int i = 0; i < 120; ++i) Click(b.prefix + "++");
    EXPECT_FLOAT_EQ((*SettingsManager::CurrentDevSettings().*b.get)(), b.max);
    for (int i = 0; i < 120; ++i) Click(b.prefix + "--");
    EXPECT_FLOAT_EQ((*SettingsManager::CurrentDevSettings().*b.get)(), b.min);
    Click(b.prefix + "+");
    // One small step up from the minimum: RS gives 0.11, RVPS 0.01 and GS 0.1. The tolerance
    // absorbs float rounding.
    EXPECT_NEAR((*SettingsManager::CurrentDevSettings().*b.get)(), b.min + (b.prefix == "GS" ? 0.1f : 0.01f), 1e-5);
    EXPECT_EQ(LabelOf(b.prefix + "_ValueLabel"), NumberText((*SettingsManager::CurrentDevSettings().*b.get)()));
  }
  // RVPS was left one small step above its minimum, and the engine's own viewport scale must have
  // followed the setting.
  EXPECT_FLOAT_EQ(engine::XRSettings::renderViewportScale, SettingsManager::CurrentDevSettings()->ViewportScale());
  // The bounds and callbacks are usable, but the object is bare, so the constructor refuses it
  // with an exception.
  EXPECT_THROW(ValuePanelController<float>("X", engine::Object::Create("empty"), [] { return 0.0f; }, [](float) {},
                                           0.0f, 1.0f, [](float v) { return v; }, [](float v) { return v; }),
               std::invalid_argument);
}

TEST_F(DevPanelTest, ConnectionLightFollowsTheProbeAndTheToggle) {
  auto led = engine::FindObject("ConnectionStatusLED", true);
  EXPECT_FALSE(led->activeSelf());
  Unlock();
  Click("ConnectionStatusToggle");
  EXPECT_TRUE(led->activeSelf());
  EXPECT_TRUE(SettingsManager::CurrentDevSettings()->ConnectionStatusDisplay());
  auto image = scene.overlay->_connectionStatusLED;
  struct Case {
    ConnectionStatus status;
    engine::Color color;
  };
  for (const Case& c : {Case{ConnectionStatus::Warning, {1, 0.92156863f, 0.015686275f, 1}},
                        Case{ConnectionStatus::NoConnection, {1, 0, 0, 1}},
                        Case{ConnectionStatus::Undefined, {0, 0, 1, 1}}, Case{ConnectionStatus::Ok, {0, 1, 0, 1}}}) {
    // No frame is stepped between the status change and the check: the light is recoloured inside
    // this call, by the event handler. The colours are yellow, red, blue and green in the order of
    // the cases.
    NetworkConnectionTester::SetCurrentStatus(c.status);
    EXPECT_EQ(image->color, c.color);
  }
  Click("ConnectionStatusToggle");
  EXPECT_FALSE(led->activeSelf());

  // A destroyed overlay no longer listens.
  engine::DestroyImmediate(scene.overlay);
  NetworkConnectionTester::SetCurrentStatus(ConnectionStatus::NoConnection);
  EXPECT_EQ(NetworkConnectionTester::E_StatusChanged.Count(), 0u);
}

TEST_F(DevPanelTest, DevUserIconFollowsTheCurrentUser) {
  auto icon = engine::FindObject("DevUserWarningIcon", true);
  EXPECT_FALSE(icon->activeSelf());
  UserInfo::IsDevUser = true;
  // The icon changes within this call, without a frame step, so the flag has to be set before the
  // event is raised.
  UserInfo::E_Set();
  EXPECT_TRUE(icon->activeSelf());
  // Besides checking the way back, this leaves the static flag off for later tests; the fixture
  // does not reset it.
  UserInfo::IsDevUser = false;
  UserInfo::E_Set();
  EXPECT_FALSE(icon->activeSelf());
}

// Runs without the fixture, so it resets the engine itself at both ends. The window's content is
// judged by the number of vertices ImGui produced in the last frame.
TEST(LogWindow, ShowsItsLinesInAnImGuiWindow) {
  engine::Engine::Get().Reset();
  engine::Screen::SetSize(320, 240);
  engine::render::RendererConfig rc;
  rc.width = 320;
  rc.height = 240;
  engine::render::Renderer renderer(rc);
  engine::render::AttachToEngine(renderer);
  auto o = engine::Object::Create("Console");
  auto console = o->AddComponent<ConsoleWindow>();
  console->ShowOnGUI = true;
  engine::Engine::Get().Step(1.0 / 60);
  // The vertex count before the test logs its own lines is the baseline for the comparison below.
  const int empty = engine::imgui::ImGuiLayer::LastVertexCount();
  EXPECT_GT(empty, 0);  // the window frame
  for (int i = 0; i < 5; ++i) engine::Log::Info("a line for the log window " + std::to_string(i));
  engine::Engine::Get().Step(1.0 / 60);
  engine::Engine::Get().Step(1.0 / 60);
  EXPECT_GE(console->count(), 5);  // the renderer's start line may come too
  EXPECT_NE(console->text().find("a line for the log window 4"), std::string::npos);
  // Each line has 21 characters besides its spaces, and a glyph is a quad of 4 vertices. Counting
  // 20 per line gives a lower bound of 5 * 20 * 4 = 400 vertices on top of the baseline.
  EXPECT_GT(engine::imgui::ImGuiLayer::LastVertexCount(), empty + 5 * 20 * 4);  // glyph quads
  engine::DestroyImmediate(o);
  engine::Engine::Get().Step(1.0 / 60);
  EXPECT_EQ(engine::imgui::ImGuiLayer::LastVertexCount(), 0);
  // The ImGui layer and the engine let go of the renderer here, while it still exists; it is a
  // local and is destroyed when the test returns.
  engine::imgui::ImGuiLayer::Reset();
  engine::render::DetachFromEngine();
  engine::Engine::Get().Reset();
}
