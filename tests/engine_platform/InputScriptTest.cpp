/*
 * Feeds input both straight into the Input queue and through timed text scripts, then checks what
 * each frame sees. A script is parsed into events, given to a ScriptPlayer and made current; after
 * that each Step adds 0.1 s and fires the events whose time has been reached. A click by name
 * becomes a press and a release, so the button reacts one frame after the event fires, while a
 * direct click acts in the firing frame. The played events lie halfway between frame times, so
 * rounding in the summed time cannot shift them to another frame.
 */
#include "PlatformFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/platform/XR.h"

using namespace engine;
using engine::platform::ScriptPlayer;

namespace {

class InputScriptTest : public PlatformTest {};

TEST_F(InputScriptTest, EachKeyAndThePointerChangeAtMostOncePerFrame) {
  Input::QueueKey(KeyCode::Escape, true);
  // This release is held back to the second frame, because Escape already went down in the first.
  // Return is a different key, so its press is not delayed.
  Input::QueueKey(KeyCode::Escape, false);
  Input::QueueKey(KeyCode::Return, true);
  Input::QueuePointerDown({10, 20});
  Input::QueuePointerMove({30, 40});
  Input::QueuePointerUp({30, 40});
  Step();
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKey(KeyCode::Escape));
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Return));
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::touchCount(), 1);
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Began);
  EXPECT_EQ(Input::mousePosition(), glm::vec2(30, 40));  // a move is not a transition
  Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_FALSE(Input::GetKeyDown(KeyCode::Return));
  // Return was never released, so it is still held although its down transition lasted one frame.
  EXPECT_TRUE(Input::GetKey(KeyCode::Return));
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  EXPECT_EQ(Input::GetTouch(0).phase, TouchPhase::Ended);
  // The Ended touch lives for one frame, so by the third frame no touch is left.
  Step();
  EXPECT_FALSE(Input::GetKeyUp(KeyCode::Escape));
  EXPECT_EQ(Input::touchCount(), 0);
}

TEST_F(InputScriptTest, ParseSkipsAndLogsBadLinesAndOrdersByTime) {
  auto events = ScriptPlayer::Parse(
      "# a comment line\n"
      "2.0 key Escape   # trailing comment\n"
      "1.5 click SkipButton\n"
      "\n"
      "soon tap 1 2\n"
      "3 wave 1\n"
      "3 tap 1\n"
      "3 key NoSuchKey\n"
      "3 drag 0 0 10 10 -1\n"
      "1.5 tap 270 480\n"
      "4 drag 100 480 400 480 0.5\n");
  ASSERT_EQ(events.size(), 4u);
  EXPECT_EQ(events[0].verb, "click");
  EXPECT_EQ(events[0].args, std::vector<std::string>{"SkipButton"});
  EXPECT_EQ(events[1].verb, "tap");  // same time: file order
  EXPECT_EQ(events[1].line, 10);
  EXPECT_EQ(events[2].verb, "key");
  EXPECT_EQ(events[3].verb, "drag");
  // Each skipped line says what is wrong with it.
  for (const char* line : {"line 5: a line starts with its time", "line 6: unknown verb",
                           "line 7: tap takes X Y (1 argument given)", "line 8: unknown key NoSuchKey (the keys: Escape",
                           "line 9: drag takes X1 Y1 X2 Y2 SECONDS: SECONDS is negative"})
    EXPECT_TRUE(Logged(line)) << line;
  // Line numbers start again at 1 with each Parse.
  ScriptPlayer::Parse("1 click\n1 tap 1 y\n");
  EXPECT_TRUE(Logged("line 1: click takes one object name (0 arguments given)"));
  EXPECT_TRUE(Logged("line 2: tap takes X Y: \"y\" is not a number"));
}

TEST_F(InputScriptTest, EventsFireWhenAppTimeReachesThem) {
  auto es = Object::Create("EventSystem");
  es->AddComponent<ui::EventSystem>();
  es->AddComponent<ui::StandaloneInputModule>();
  auto canvas = Object::Create("Canvas");
  canvas->AddComponent<ui::RectTransform>()->Stretch();
  canvas->AddComponent<ui::Canvas>();
  canvas->AddComponent<ui::GraphicRaycaster>();
  // Places a 100 by 40 button by its top-left corner, so "Target" at (20, 20) has its centre at
  // (70, 40), where the scripted tap must land.
  auto button = [&](const std::string& name, glm::vec2 at) {
    auto o = Object::Create(name, canvas);
    o->AddComponent<ui::RectTransform>()->SetRect(at, {100, 40});
    o->AddComponent<ui::Image>();
    return o->AddComponent<ui::Button>();
  };
  int clicks = 0;
  button("Target", {20, 20})->onClick += [&] { ++clicks; };
  button("Hidden", {20, 100})->gameObject()->SetActive(false);
  button("Locked", {20, 180})->interactable = false;
  // Its y of 2000 is below the screen, so only a direct click can run it.
  button("Offscreen", {20, 2000})->onClick += [&] { ++clicks; };

  // The four events at 0.25 all fire in the frame that reaches 0.3, but only Target gets a finger;
  // the other three are logged and leave the pointer alone.
  ScriptPlayer::SetCurrent(std::make_shared<ScriptPlayer>(ScriptPlayer::Parse(
      "0.25 click Target\n0.25 click Missing\n0.25 click Hidden\n0.25 click Locked\n"
      "0.45 direct-click Locked\n0.45 direct-click Offscreen\n"
      "0.45 key Escape\n"
      "0.65 drag 0 0 100 200 0.4\n")));
  Step(2);  // t = 0.2
  EXPECT_EQ(clicks, 0);
  Step();  // t = 0.3: the finger goes down on the target's centre
  EXPECT_EQ(clicks, 0);
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_EQ(Input::mousePosition(), glm::vec2(70, 40));
  Step();  // t = 0.4: and comes up
  EXPECT_EQ(clicks, 1);
  EXPECT_TRUE(Logged("click Missing: no active object"));
  EXPECT_TRUE(Logged("click Hidden: no active object"));
  EXPECT_TRUE(Logged("click Locked: not interactable"));
  EXPECT_TRUE(Logged("script: click Target (a tap at 70 40)"));
  Step();  // t = 0.5
  // A direct click runs the object's click wherever it is, and still not a locked one's.
  EXPECT_TRUE(Logged("script: direct-click Offscreen"));
  EXPECT_TRUE(Logged("direct-click Locked: not clickable"));
  // One click came from the tap on Target and one from the direct click on Offscreen; the locked
  // button added none.
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(Input::GetKeyDown(KeyCode::Escape));
  EXPECT_TRUE(Logged("script: key Escape"));
  Step();
  EXPECT_TRUE(Input::GetKeyUp(KeyCode::Escape));
  Step();  // t = 0.7: down at the start, moved by an eighth
  EXPECT_TRUE(Input::GetMouseButtonDown(0));
  EXPECT_TRUE(Logged("script: drag 0 0 100 200 0.4"));
  // The drag began at 0.65, so 0.05 of its 0.4 s have passed: an eighth of (100, 200) is (12.5,
  // 25).
  EXPECT_NEAR(Input::mousePosition().x, 12.5f, 1e-3);
  EXPECT_NEAR(Input::mousePosition().y, 25.0f, 1e-3);
  Step(2);  // t = 0.9
  // Now 0.25 of 0.4 s have passed, and 0.625 of 100 is 62.5.
  EXPECT_NEAR(Input::mousePosition().x, 62.5f, 1e-3);
  EXPECT_TRUE(Input::GetMouseButton(0));
  Step(2);  // t = 1.1: the drag ended at 1.05
  EXPECT_TRUE(Input::GetMouseButtonUp(0));
  // The position stops at the end point even though the frame time has run past the end of the
  // drag.
  EXPECT_EQ(Input::mousePosition(), glm::vec2(100, 200));
  EXPECT_TRUE(ScriptPlayer::Current()->finished());
}

TEST_F(InputScriptTest, TheVROverlayButtonsArePressedForTheNextFrame) {
  auto events = ScriptPlayer::Parse("0.15 gear\n0.35 close\n1 gear now\n");
  ASSERT_EQ(events.size(), 2u);
  EXPECT_TRUE(Logged("line 3: gear takes nothing (1 argument given)"));
  ScriptPlayer::SetCurrent(std::make_shared<ScriptPlayer>(events));
  // The event at 0.15 fires in the frame that reaches 0.2, but the button reads as pressed only in
  // the next one, at 0.3, and is up again at 0.4. The close event at 0.35 follows the same pattern
  // and shows at 0.5.
  Step(2);  // t = 0.2: pressed during this frame
  EXPECT_TRUE(Logged("script: gear"));
  EXPECT_FALSE(xr::PhoneVrSdk::IsGearButtonPressed());
  Step();
  EXPECT_TRUE(xr::PhoneVrSdk::IsGearButtonPressed());
  EXPECT_FALSE(xr::PhoneVrSdk::IsCloseButtonPressed());
  Step();  // t = 0.4
  EXPECT_FALSE(xr::PhoneVrSdk::IsGearButtonPressed());
  Step();
  EXPECT_TRUE(xr::PhoneVrSdk::IsCloseButtonPressed());
  Step();
  EXPECT_FALSE(xr::PhoneVrSdk::IsCloseButtonPressed());
}

}  // namespace
