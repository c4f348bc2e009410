// The two depth-map developer panels as the developer tools build them: the slider overlay
// stepping through its three values, pano settings taken with their defaults, and the
// keyboard tab typing whole numbers into the chosen value.
#include <gtest/gtest.h>

#include "DevTools/DepthmapController.h"
#include "DevTools/DevModeController.h"
#include "DevTools/DevToolsScene.h"
#include "analytics/KafkaAPI.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Settings/SettingsManager.h"
#include "support/TempDir.h"
#include "ui/keyboards/VRKeyboards.h"

using namespace Varnok;

namespace {
// Each test rebuilds the developer-tools scene from nothing; engine, settings, analytics and
// keyboard state is shared by the whole process, so it is reset both before and after. The tests
// look objects up by name, click them, and step frames by hand, since fades and deferred changes
// advance only with the engine. They then compare the controllers' stored values with the label
// texts, which are checked separately because a stored value can change while its label stays as
// it was.
class DepthmapToolsTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  DevToolsScene scene;

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    // Set before the preferences are reloaded and the scene is built, so that both work from this
    // test's own directory.
    engine::platform::SetPersistentDataPath(temp.path());
    engine::PlayerPrefs::Reload();
    SettingsManager::Forget();
    KafkaAPI::Reset();
    VRNumericKeyboardController::Reset();
    scene = DevToolsScene::Build(nullptr);
    Step(1);
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    SettingsManager::Forget();
    KafkaAPI::Reset();
    VRNumericKeyboardController::Reset();
    engine::PlayerPrefs::DeleteAll();
  }
  static void Step(int frames, double dt = 1.0 / 60) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
  static void Click(const std::string& name) {
    // A failed ASSERT leaves only this helper, not the test, so the steps after a missing object
    // still run; the name in the message tells which click was lost.
    auto o = engine::FindObject(name, true);
    ASSERT_TRUE(o) << name;
    EXPECT_TRUE(engine::ui::ExecuteClick(o)) << name;
  }
  static std::string TextOf(const std::string& name) {
    auto o = engine::FindObject(name, true);
    // A missing object reads as "?", so the comparison fails with a visible text instead of
    // dereferencing null. An object that is found must carry a Text.
    return o ? o->GetComponent<engine::ui::Text>()->text : "?";
  }
  // Unlocks the panel and opens its depth-map tab.
  void OpenPanel() {
    // Ten presses, each after a 0.1 s frame, so they are spread over about one second of engine
    // time.
    for (int i = 0; i < 10; ++i) {
      Step(1, 0.1);
      scene.controller->HandleDevActivationButtonClicked();
    }
    Click("AcknowledgeButton");
    Click("DepthmapTabButton");
    Step(2);
  }
  std::shared_ptr<DepthmapTabController> Tab() {
    return engine::FindObject("DepthmapTab", true)->GetComponent<DepthmapTabController>();
  }
};
}  // namespace

TEST_F(DepthmapToolsTest, TheOverlayStepsThroughItsValuesWrappingAroundAndTheSliderEditsTheCurrentOne) {
  auto depth = DepthmapController::Instance();
  ASSERT_TRUE(depth);
  EXPECT_FALSE(depth->Canvas->activeSelf());
  EXPECT_EQ(TextOf("DepthmapMinInfo"), "Min:  5");
  EXPECT_EQ(TextOf("DepthmapMaxInfo"), "Max: 10");
  EXPECT_EQ(TextOf("DepthmapScaleInfo"), "Scale: 500");
  EXPECT_EQ(TextOf("DepthmapSliderInfo"), "Min (5)");

  struct Case {
    const char* button;
    DepthmapSetting setting;
    const char* text;
  } steps[] = {{"DepthmapPrevSetting", DepthmapSetting::Scale, "Scale (500)"},  // back from Min
               {"DepthmapNextSetting", DepthmapSetting::Min, "Min (5)"},        // on from Scale
               {"DepthmapNextSetting", DepthmapSetting::Max, "Max (10)"}};
  OpenPanel();
  Click("DepthmapOverlayButton");
  EXPECT_TRUE(depth->Canvas->activeSelf());
  // The rows run in order on one controller, each starting from the setting the row before left:
  // Min back to Scale, on to Min, on to Max. They cannot be reordered on their own.
  for (const auto& c : steps) {
    Click(c.button);
    EXPECT_EQ(depth->currentSetting, c.setting) << c.button;
    EXPECT_EQ(TextOf("DepthmapSliderInfo"), c.text) << c.button;
    EXPECT_EQ(depth->Slider->value(), c.setting == DepthmapSetting::Min ? 5 : c.setting == DepthmapSetting::Max ? 10 : 500);
  }
  // The current setting is Max here. Seven single steps round the cycle would end on Scale, so
  // landing on Min shows that a value this far out is not walked round.
  depth->ChangeSetting(7);
  EXPECT_EQ(depth->currentSetting, DepthmapSetting::Min);
  // Leads from Min to Max, the value the slider press below has to edit.
  depth->ChangeSetting(1);

  // A press on the slider at three quarters of its 0..1000 range sets the maximum.
  const auto rect = engine::ui::RectTransform::Of(depth->Slider->gameObject())->ScreenRect();
  engine::ui::PointerEventData press;
  // 0.75 of the width gives 0.75 * 1000 = 750; the added 1 keeps the point just inside the
  // rectangle's edge.
  press.position = {rect.x + rect.width * 0.75f, rect.y + 1};
  depth->Slider->OnPointerDown(press);
  EXPECT_FLOAT_EQ(depth->maxValue(), 750);
  EXPECT_EQ(TextOf("DepthmapMaxInfo"), "Max: 750");
  EXPECT_EQ(TextOf("DepthmapSliderInfo"), "Max (750)");
  // The press edits the current setting only, so the minimum keeps its default.
  EXPECT_FLOAT_EQ(depth->minValue(), 5);

  // Reset takes the defaults back without touching what is shown.
  Click("DepthmapResetButton");
  EXPECT_FLOAT_EQ(depth->maxValue(), 10);
  EXPECT_EQ(TextOf("DepthmapMaxInfo"), "Max: 750");
  Click("DepthmapOverlayButton");
  EXPECT_FALSE(depth->Canvas->activeSelf());
}

TEST_F(DepthmapToolsTest, PanoSettingsAreTakenWhereTheyArePresentAndTheDefaultsElsewhere) {
  auto depth = DepthmapController::Instance();
  ASSERT_TRUE(depth);
  struct Case {
    std::optional<float> min, max, scale;
    glm::vec3 expected;
  } cases[] = {{std::nullopt, 42.0f, std::nullopt, {5, 42, 500}},
               {1.5f, std::nullopt, std::nullopt, {1.5f, 10, 500}},
               {0.0f, 3.0f, 250.0f, {0, 3, 250}}};
  // All rows use the same controller, so an absent field must return to its default and not keep
  // the previous row's value: the maximum goes from 42 to 10 in the second row. A minimum of 0 in
  // the third counts as present.
  for (const auto& c : cases) {
    DepthmapContentSettings s{c.min, c.max, c.scale};
    EXPECT_EQ(depth->LoadPanoDepthmapSettings(&s), c.expected);
    EXPECT_EQ(glm::vec3(depth->minValue(), depth->maxValue(), depth->sphereScale()), c.expected);
  }
  // Null settings act like settings with every field absent, replacing the 0, 3, 250 left by the
  // last row.
  EXPECT_EQ(depth->LoadPanoDepthmapSettings(nullptr), glm::vec3(5, 10, 500));
  EXPECT_EQ(TextOf("DepthmapMinInfo"), "Min:  5");  // the texts are not refreshed
}

TEST_F(DepthmapToolsTest, TheKeyboardTabStoresWholeNumbersInTheChosenValueOnly) {
  OpenPanel();
  auto tab = Tab();
  ASSERT_TRUE(tab);
  auto keyboard = VRNumericKeyboardController::Instance();
  ASSERT_TRUE(keyboard);
  EXPECT_EQ(TextOf("DepthmapMaxText"), "10");

  // 42 typed on the keys for the maximum.
  Click("DepthmapMaxButton");
  Step(40);  // the keyboard's fade-in
  EXPECT_TRUE(keyboard->gameObject()->activeSelf());
  EXPECT_EQ(tab->ValueDest, 1);
  Click("Key_4");
  Click("Key_2");
  EXPECT_EQ(keyboard->NumberText->text, "42");
  Click("SubmitButton");
  // 40 frames of 1/60 s are about 0.67 s, enough for the keyboard to close before its object is
  // checked.
  Step(40);
  EXPECT_FLOAT_EQ(tab->maxValue, 42);
  EXPECT_EQ(TextOf("DepthmapMaxText"), "42");
  EXPECT_FALSE(keyboard->gameObject()->activeSelf());

  // Deleting the last digit shows the prompt; the next key replaces it.
  Click("DepthmapScaleButton");
  Step(40);
  // The 42 typed for the maximum is not carried over to the next value.
  EXPECT_EQ(keyboard->NumberText->text, "");
  Click("Key_7");
  Click("Key_del");
  EXPECT_EQ(keyboard->NumberText->text, DepthmapTabController::kPrompt);
  // Deleting on the prompt leaves it whole rather than cutting off its last character.
  Click("Key_del");
  EXPECT_EQ(keyboard->NumberText->text, DepthmapTabController::kPrompt);
  Click("Key_3");
  Click("Key_0");
  Click("Key_1");
  // 3 replaces the prompt, 0 and 1 make it 301, and the delete leaves 30.
  Click("Key_del");
  EXPECT_EQ(keyboard->NumberText->text, "30");
  EXPECT_EQ(keyboard->NumberText->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));

  // Text that is no integer stores nothing, and the keyboard closes all the same.
  keyboard->NumberText->text = "12a";
  keyboard->CallKeyDown("submit");
  Step(40);
  EXPECT_FLOAT_EQ(tab->sphereScale, 500);
  EXPECT_EQ(TextOf("DepthmapScaleText"), "500");
  EXPECT_FALSE(keyboard->gameObject()->activeSelf());

  // With no value chosen a number goes nowhere.
  tab->StartReadingKeyboard(4);
  Step(40);
  Click("Key_9");
  Click("SubmitButton");
  // The 9 shows up in none of the three; the maximum still holds the 42 from the first entry.
  EXPECT_FLOAT_EQ(tab->minValue, 5);
  EXPECT_FLOAT_EQ(tab->maxValue, 42);
  EXPECT_FLOAT_EQ(tab->sphereScale, 500);

  Click("DepthmapDefaultsButton");
  EXPECT_FLOAT_EQ(tab->maxValue, 10);
  EXPECT_EQ(TextOf("DepthmapMaxText"), "42");
}
