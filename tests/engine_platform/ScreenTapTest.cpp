// A script's `click NAME` taps the object's centre through the screen: the event system's
// raycast decides what the tap reaches, and a tap that would not reach it is logged with
// the reason and skipped.
#include <glm/gtc/constants.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "PlatformFixture.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/TapCheck.h"

using namespace engine;
using namespace engine::ui;
using engine::platform::ScriptPlayer;

namespace {

class ScreenTapTest : public PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    auto es = Object::Create("EventSystem");
    es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
    canvas_ = MakeCanvas("Canvas", 0);
  }
  static std::shared_ptr<Object> MakeCanvas(const std::string& name, int order) {
    auto c = Object::Create(name);
    c->AddComponent<RectTransform>()->Stretch();
    c->AddComponent<Canvas>()->sortingOrder = order;
    c->AddComponent<GraphicRaycaster>();
    return c;
  }
  std::shared_ptr<Button> AddButton(const std::string& name, glm::vec2 at, glm::vec2 size = {100, 40},
                                    std::shared_ptr<Object> parent = nullptr) {
    auto o = Object::Create(name, parent ? parent : canvas_);
    o->AddComponent<RectTransform>()->SetRect(at, size);
    o->AddComponent<Image>();
    auto b = o->AddComponent<Button>();
    b->onClick += [this, name] { clicked_.push_back(name); };
    return b;
  }
  void Play(const std::string& script, int frames) {
    ScriptPlayer::SetCurrent(std::make_shared<ScriptPlayer>(ScriptPlayer::Parse(script)));
    Step(frames);
  }
  std::shared_ptr<Object> canvas_;
  std::vector<std::string> clicked_;
};

TEST_F(ScreenTapTest, AClickIsAFingerOnTheCentreAndTheRaycastDecidesWhatItReaches) {
  AddButton("Target", {200, 300});
  // A label inside a button is part of it: the tap reaches the button through it.
  auto labelled = AddButton("Labelled", {200, 400});
  auto label = Object::Create("Label", labelled->gameObject());
  label->AddComponent<RectTransform>()->Stretch();
  label->AddComponent<Image>();
  Play("0 click Target\n0.3 click Labelled\n", 6);
  EXPECT_EQ(clicked_, (std::vector<std::string>{"Target", "Labelled"}));
  EXPECT_TRUE(Logged("script: click Target (a tap at 250 320)"));
  // The tap went through the input queue like the mouse: the pointer is where it lifted.
  EXPECT_EQ(Input::mousePosition(), glm::vec2(250, 420));
}

TEST_F(ScreenTapTest, ATapThatWouldNotReachItsObjectIsLoggedWithTheReasonAndSkipped) {
  AddButton("BelowTheEdge", {200, 940}, {100, 60});  // centre at y 970 of 960
  AddButton("Covered", {200, 100});
  auto cover = Object::Create("Sheet", MakeCanvas("Over", 5));
  cover->AddComponent<RectTransform>()->SetRect({0, 0}, {540, 200});
  cover->AddComponent<Image>();
  AddButton("Locked", {200, 300})->interactable = false;
  auto faded = AddButton("Faded", {200, 400});
  faded->gameObject()->AddComponent<CanvasGroup>()->alpha = 0;
  auto passing = AddButton("LetThrough", {200, 500});
  passing->gameObject()->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  auto bare = Object::Create("NoGraphic", canvas_);
  bare->AddComponent<RectTransform>()->SetRect({200, 600}, {100, 40});
  bare->AddComponent<Button>()->onClick += [this] { clicked_.push_back("NoGraphic"); };
  auto inert = Object::Create("Inert", canvas_);
  inert->AddComponent<RectTransform>()->SetRect({200, 700}, {100, 40});
  inert->AddComponent<Image>();

  Play("0 click BelowTheEdge\n0 click Covered\n0 click Locked\n0 click Faded\n0 click LetThrough\n"
       "0 click NoGraphic\n0 click Inert\n",
       4);
  EXPECT_TRUE(clicked_.empty());
  const char* expected[] = {
      "line 1: click BelowTheEdge: off the screen (its centre 250,970 lies outside the 540x960 screen); skipped",
      "line 2: click Covered: covered by Sheet; skipped",
      "line 3: click Locked: not interactable; skipped",
      "line 4: click Faded: transparent; skipped",
      "line 5: click LetThrough: not interactable (its canvas group lets taps through); skipped",
      "line 6: click NoGraphic: not a raycast target (nothing takes the tap at 250,620); skipped",
      "line 7: click Inert: not clickable; skipped",
  };
  for (const char* line : expected) EXPECT_TRUE(Logged(line)) << line;
  // Nothing was pressed for them.
  EXPECT_FALSE(Input::GetMouseButton(0));
  EXPECT_EQ(Input::mousePosition(), glm::vec2(0, 0));
}

TEST_F(ScreenTapTest, InVRModeAWorldControlIsTappedInTheEyeItIsDrawnIn) {
  auto cameraObject = Object::Create("Eye");
  cameraObject->tag = "MainCamera";
  auto camera = cameraObject->AddComponent<render::Camera>();
  auto world = Object::Create("WorldCanvas");
  world->AddComponent<RectTransform>()->SetRect({0, 0}, {2, 2});
  auto worldCanvas = world->AddComponent<Canvas>();
  worldCanvas->renderMode = RenderMode::WorldSpace;
  worldCanvas->worldCamera = camera;
  world->AddComponent<GraphicRaycaster>();
  world->SetPosition({-1, 1, 4});  // its top-left corner; the rect runs right and down
  AddButton("Warp", {0.5f, 0.5f}, {1, 1}, world);

  XRSettings::enabled = true;
  ASSERT_EQ(camera->FrameViewports(Screen::width(), Screen::height()).size(), 2u);
  auto point = ScreenCentreOf(FindObject("Warp"));
  ASSERT_TRUE(point);
  EXPECT_NEAR(point->x, 135, 1);  // the left eye's middle
  EXPECT_NEAR(point->y, 480, 1);
  Play("0 click Warp\n", 3);
  EXPECT_EQ(clicked_, (std::vector<std::string>{"Warp"}));

  // Flat, the same control is in the middle of the one view.
  XRSettings::enabled = false;
  point = ScreenCentreOf(FindObject("Warp"));
  ASSERT_TRUE(point);
  EXPECT_NEAR(point->x, 270, 1);
  // Turned away, no camera shows it.
  cameraObject->SetRotation(glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0)));
  Play("0 click Warp\n", 3);
  EXPECT_TRUE(Logged("click Warp: off the screen (no camera shows it); skipped"));
}

}  // namespace
