/*
 * Drives the text, numeric and phone keyboards with simulated key calls, clicks and typing, and
 * checks which codes reach the subscribers and when a keyboard shows or hides. Text() builds a
 * text keyboard and records its codes in `any`. CallKeyDown delivers at once, while transitions
 * and queued physical keys need Step to run frames first. The current scene and Temp::_VRMode are
 * global, and are set before a keyboard is shown or its template chosen.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetsFixture.h"
#include "engine/Assets.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/platform/TouchScreenKeyboard.h"
#include "engine/render/Camera.h"
#include "foundation/startup/Temp.h"
#include "input/InputManagement/StateManager.h"
#include "support/LogCapture.h"
#include "ui/keyboards/CBDKeyboardController.h"
#include "ui/keyboards/VRKeyboards.h"

using namespace Varnok;
using widgetstest::WidgetsTest;

namespace {

class Keyboards : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    engine::platform::Frame::Install();
    // Scenes 0 and 1 load nothing; they exist so that LoadScene can switch between the splash
    // scene and another one, which changes the keyboard's height in VR.
    engine::SceneManager::Register(0, "Splash", [] {});
    engine::SceneManager::Register(1, "Viewer", [] {});
  }
  void TearDown() override {
    engine::platform::Frame::Uninstall();
    // The hook is static and can hold a lambda that refers to a test's local vector, so it must
    // not outlive the test.
    VRKeyboardBase::SubscribeToPanoSelection = nullptr;
    WidgetsTest::TearDown();
  }
  // A shown text keyboard with a canvas group and one key button.
  std::shared_ptr<VRKeyboardController> Text() {
    auto o = Inactive("Keyboard");
    auto k = o->AddComponent<VRKeyboardController>();
    k->_canvasGroup = o->AddComponent<engine::ui::CanvasGroup>();
    o->SetActive(true);
    k->SubscribeToAnyKeyDown([this](const std::string& key) { any.push_back(key); });
    return k;
  }
  std::vector<std::string> any;
};

TEST_F(Keyboards, UpperCaseDeliversCapitalsAndStillRunsTheLettersOwnHandlers) {
  auto k = Text();
  int perKey = 0, submits = 0;
  std::vector<std::string> alnum;
  k->SubscribeToKeyDown("A", [&] { ++perKey; });  // stored lower-cased
  k->SubscribeToKeyDown("submit", [&] { ++submits; });
  k->SubscribeToAlphanumericKeyDown([&](const std::string& key) { alnum.push_back(key); });
  // Upper case changes what the general subscribers receive, not the lookup of a letter's own
  // handler, which is kept under "a". "submit" is a named key: it keeps its spelling and does not
  // reach the alphanumeric subscribers.
  k->IsUpperCase = true;
  k->CallKeyDown("a");
  k->CallKeyDown("submit");
  EXPECT_EQ(any, (std::vector<std::string>{"A", "submit"}));
  EXPECT_EQ(alnum, std::vector<std::string>{"A"});
  EXPECT_EQ(perKey, 1);
  EXPECT_EQ(submits, 1);
}

TEST_F(Keyboards, LockedInputIgnoresCharactersButNotNamedKeys) {
  auto k = Text();
  int submits = 0;
  k->SubscribeToKeyDown("submit", [&] { ++submits; });
  k->LockInput();
  k->CallKeyDown("7");
  k->CallKeyDown("submit");
  EXPECT_EQ(any, std::vector<std::string>{"submit"});
  EXPECT_EQ(submits, 1);
  k->UnlockInput();
  k->CallKeyDown("7");
  EXPECT_EQ(any.back(), "7");
}

TEST_F(Keyboards, AKeyButtonReportsItsCodeThroughItsGroup) {
  auto k = Text();
  auto key = Inactive("Key_Q");
  auto button = key->AddComponent<VRButton>();
  button->KeyCode = "q";
  // The click travels from the button to its group and from there to the keyboard, so both links
  // are set before the key goes live.
  button->ButtonsGroup = key->AddComponent<VRButtonsGroup>();
  button->ButtonsGroup->VRKeyboard = k;
  key->SetActive(true);
  EXPECT_TRUE(engine::ui::ExecuteClick(key));
  EXPECT_EQ(any, std::vector<std::string>{"q"});
}

TEST_F(Keyboards, ShowAndHideDropCallsDuringATransition) {
  auto k = Text();
  k->gameObject()->SetActive(false);
  int hidden = 0;
  k->Hide(1, [&] { ++hidden; });  // inactive: never runs the callback
  k->Show();
  EXPECT_TRUE(k->IsInTransition());
  Step(40);
  EXPECT_FALSE(k->IsInTransition());
  EXPECT_FLOAT_EQ(k->_canvasGroup->alpha, 1.0f);
  EXPECT_TRUE(k->_canvasGroup->interactable);
  // Starts a transition, so the Show right after it is ignored and the object ends up inactive.
  // The count of 1 comes from this call alone.
  k->Hide(0, [&] { ++hidden; });
  k->Show();  // dropped
  Step(40);
  EXPECT_FALSE(k->gameObject()->activeSelf());
  EXPECT_EQ(hidden, 1);
}

TEST_F(Keyboards, APanoSelectionOrTheDefaultInputStateHidesAShownKeyboard) {
  std::vector<std::function<void()>> selections;
  VRKeyboardBase::SubscribeToPanoSelection = [&](std::function<void()> f) { selections.push_back(std::move(f)); };
  auto k = Text();
  Step();  // Start
  ASSERT_EQ(selections.size(), 1u);
  k->Show();
  Step(40);
  selections[0]();
  Step(40);
  EXPECT_FALSE(k->gameObject()->activeSelf());
  k->Show();
  Step(40);
  // Passing through another state first makes the entry into Default a real change.
  StateManager::SetState("Hud");
  StateManager::SetState("Default");
  Step(40);
  EXPECT_FALSE(k->gameObject()->activeSelf());
}

// The eyes are at 1.6, so the keyboard stands 0.5 below them in scene 0 and 0.25 below in scene 1.
// The 90 degree turn points the view along +x, and the 30 degree tilt must not pull the keyboard
// closer: it stays 1 unit away, measured on the ground plane. No frame runs after Show, which
// places it directly.
TEST_F(Keyboards, InVrModeTheKeyboardStandsAheadAndBelowTheEyes) {
  Temp::_VRMode = true;
  for (int scene : {0, 1}) {
    engine::SceneManager::LoadScene(scene);
    auto camObject = engine::Object::Create("MainCamera");
    auto cam = camObject->AddComponent<engine::render::Camera>();
    camObject->SetPosition({0, 1.6f, 0});
    camObject->SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                           glm::angleAxis(glm::radians(30.0f), glm::vec3(1, 0, 0)));  // looking down
    auto k = Text();
    k->eventCamera = cam;
    k->Show();
    const glm::vec3 at = k->gameObject()->position();
    const glm::vec3 ahead = glm::normalize(glm::vec3(cam->gameObject()->forward().x, 0, cam->gameObject()->forward().z));
    EXPECT_NEAR(at.y, scene == 0 ? 1.1f : 1.35f, 1e-4f) << "scene " << scene;
    EXPECT_NEAR(glm::length(glm::vec2(at.x, at.z)), 1.0f, 1e-4f);
    EXPECT_GT(glm::dot(glm::vec3(at.x, 0, at.z), ahead), 0.99f);
  }
}

TEST_F(Keyboards, TheNumericKeyboardIsMadeFromItsTemplateAndReadsThePhysicalKeys) {
  int made = 0;
  engine::Resources::RegisterTemplate(VRNumericKeyboardController::NonVRKeyboardTemplatePath, [&] {
    ++made;
    auto o = engine::Object::Create("NumericKeyboard");
    o->AddComponent<VRNumericKeyboardController>();
    return o;
  });
  auto k = VRNumericKeyboardController::Instance();
  ASSERT_TRUE(k);
  // A second call returns the same keyboard, so the template's factory runs once.
  EXPECT_EQ(VRNumericKeyboardController::Instance(), k);
  EXPECT_EQ(made, 1);
  std::vector<std::string> keys;
  k->SubscribeToAnyKeyDown([&](const std::string& key) { keys.push_back(key); });
  engine::Input::QueueKey(engine::KeyCode::Keypad7, true);
  Step();
  engine::Input::QueueKey(engine::KeyCode::Keypad7, false);
  // Enter and 0 go down in the same frame, and just one code is reported for that frame.
  engine::Input::QueueKey(engine::KeyCode::Return, true);
  engine::Input::QueueKey(engine::KeyCode::Alpha0, true);  // 0 wins over Enter
  Step();
  engine::Input::QueueKey(engine::KeyCode::Return, false);
  engine::Input::QueueKey(engine::KeyCode::Alpha0, false);
  engine::Input::QueueKey(engine::KeyCode::Backspace, true);
  Step();
  engine::Input::QueueKey(engine::KeyCode::Backspace, false);
  // An inactive keyboard reads no keys, so the second press of 7 adds nothing to the list.
  k->gameObject()->SetActive(false);
  engine::Input::QueueKey(engine::KeyCode::Keypad7, true);
  Step();
  EXPECT_EQ(keys, (std::vector<std::string>{"7", "0", "del"}));
}

TEST_F(Keyboards, AMissingTemplateIsLoggedAndGivesNoKeyboard) {
  testsupport::LogCapture log;
  engine::SceneManager::LoadScene(0);
  Temp::_VRMode = true;  // the splash scene's VR template, not registered here
  EXPECT_EQ(VRNumericKeyboardController::Instance(), nullptr);
  EXPECT_TRUE(log.Contains("Keyboards/FlatVRKeyboard"));
}

TEST_F(Keyboards, ThePhoneFieldMirrorsTheSystemKeyboard) {
  auto o = Inactive("MagicCodeInput");
  auto c = o->AddComponent<CBDKeyboardController>();
  c->MagicCodeField = engine::Object::Create("Code")->AddComponent<engine::ui::Text>();
  c->PlaceholderText = engine::Object::Create("Placeholder");
  // Activation opens the system keyboard, which is why current() is checked without a frame in
  // between.
  o->SetActive(true);
  auto keyboard = engine::platform::TouchScreenKeyboard::current();
  ASSERT_TRUE(keyboard);
  EXPECT_FALSE(keyboard->autocorrection);
  EXPECT_TRUE(engine::platform::TouchScreenKeyboard::hideInput);
  Step();
  EXPECT_TRUE(c->PlaceholderText->activeSelf());
  engine::platform::TouchScreenKeyboard::Type("ab1");
  Step();
  EXPECT_EQ(c->MagicCodeField->text, "ab1");
  EXPECT_EQ(c->MagicCodeField->color, (engine::Color{0.5f, 0.5f, 0.5f, 1}));
  EXPECT_FALSE(c->PlaceholderText->activeSelf());
  CBDKeyboardController::HideKeyboard();
  engine::platform::TouchScreenKeyboard::Type("zz");  // hidden: takes no typing
  CBDKeyboardController::ReopenKeyboard();
  // Removes the 1 from "ab1", which shows that the text survives hiding and reopening. Had "zz"
  // been taken in, the result would be "ab1z".
  engine::platform::TouchScreenKeyboard::DeleteBackward();
  Step();
  EXPECT_EQ(c->MagicCodeField->text, "ab");
}

}  // namespace
