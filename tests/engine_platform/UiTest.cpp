/*
 * Checks UI layout, pointer clicks and tweens against a stepped engine. Taps go into the Input
 * queue, the input module on the "EventSystem" object turns them into clicks, and small counters
 * attached to the buttons record which one was reached. Rects are given in pixels with y running
 * down. A test that wants pointer clicks needs a canvas with a raycaster as well as the event
 * system that the fixture creates.
 */
#include <memory>

#include "PlatformFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Tween.h"

using namespace engine;
using namespace engine::ui;

namespace {

// The position counts from the parent's top-left corner, not from the screen's.
std::shared_ptr<Object> Rect(const std::string& name, const std::shared_ptr<Object>& parent, glm::vec2 pos,
                             glm::vec2 size) {
  auto o = Object::Create(name, parent);
  o->AddComponent<RectTransform>()->SetRect(pos, size);
  return o;
}

// Counts the clicks of each button given to it. The click handlers keep a pointer to this object,
// so it must stay in place for as long as those buttons can be clicked.
struct Clicks {
  int count = 0;
  std::shared_ptr<Button> Add(const std::shared_ptr<Object>& o) {
    // The button needs a graphic for the raycast to hit; without one a tap would pass it by.
    o->AddComponent<Image>();
    auto b = o->AddComponent<Button>();
    b->onClick += [this] { ++count; };
    return b;
  }
};

class UiTest : public PlatformTest {
 protected:
  std::shared_ptr<Object> MakeCanvas(int order = 0) {
    auto c = Object::Create("Canvas" + std::to_string(order));
    c->AddComponent<RectTransform>()->Stretch();
    c->AddComponent<Canvas>()->sortingOrder = order;
    c->AddComponent<GraphicRaycaster>();
    return c;
  }
  void SetUp() override {
    PlatformTest::SetUp();
    auto es = Object::Create("EventSystem");
    es->AddComponent<EventSystem>();
    es->AddComponent<StandaloneInputModule>();
  }
  static void Tap(float x, float y) {
    Input::QueuePointerDown({x, y});
    Input::QueuePointerUp({x, y});
    // The pointer changes state at most once per frame, so the press takes the first frame and the
    // release, with its click, the second.
    Step(2);
  }
};

TEST_F(UiTest, RectsNestInTheirParentsInScreenPixels) {
  auto canvas = MakeCanvas();
  auto panel = Object::Create("Panel", canvas);
  auto prt = panel->AddComponent<RectTransform>();
  prt->anchorMin = {0.5f, 0.5f};
  prt->anchorMax = {1.0f, 1.0f};
  // On the 540 by 960 screen the lower anchor is (270, 480), and the offset moves it to (280,
  // 500). The far corner stays at (540, 960), which leaves 260 by 460.
  prt->offsetMin = {10, 20};
  auto child = Rect("Child", panel, {5, 5}, {50, 40});
  EXPECT_EQ(prt->ScreenRect(), (engine::Rect{280, 500, 260, 460}));
  EXPECT_EQ(child->GetComponent<RectTransform>()->ScreenRect(), (engine::Rect{285, 505, 50, 40}));
  // The rects follow the new size without a Step: the anchor is now at 500, so the child starts at
  // 500 + 10 + 5 = 515 and 500 + 20 + 5 = 525.
  Screen::SetSize(1000, 1000);
  EXPECT_EQ(child->GetComponent<RectTransform>()->ScreenRect(), (engine::Rect{515, 525, 50, 40}));
}

TEST_F(UiTest, TapClicksTheTopmostEligibleTarget) {
  auto low = MakeCanvas(0);
  auto high = MakeCanvas(5);
  Clicks under, over, later, blocked;
  under.Add(Rect("Under", low, {0, 0}, {200, 200}));
  // A higher sorting order wins over hierarchy order.
  over.Add(Rect("Over", high, {0, 0}, {100, 100}));
  // Within a canvas the later sibling is drawn, and hit, on top.
  auto first = Rect("First", low, {300, 0}, {100, 100});
  Clicks firstClicks;
  firstClicks.Add(first);
  later.Add(Rect("Later", low, {300, 0}, {100, 100}));
  // A graphic that is not a raycast target lets the click through.
  auto glass = Rect("Glass", high, {0, 300}, {100, 100});
  glass->AddComponent<Image>()->raycastTarget = false;
  Clicks glassUnder;
  glassUnder.Add(Rect("GlassUnder", low, {0, 300}, {100, 100}));
  // A canvas group that does not block raycasts hides its subtree from the pointer.
  auto group = Rect("Group", high, {300, 300}, {100, 100});
  group->AddComponent<CanvasGroup>()->blocksRaycasts = false;
  blocked.Add(Rect("Blocked", group, {0, 0}, {100, 100}));
  Clicks behindGroup;
  behindGroup.Add(Rect("BehindGroup", low, {300, 300}, {100, 100}));

  Tap(50, 50);
  Tap(150, 150);
  // Hits both "First" and "Later", which share a rect, so the count shows which of the two lies on
  // top.
  Tap(350, 50);
  Tap(50, 350);
  Tap(350, 350);
  EXPECT_EQ(over.count, 1);
  EXPECT_EQ(under.count, 1);  // only the tap outside "Over"
  EXPECT_EQ(later.count, 1);
  EXPECT_EQ(firstClicks.count, 0);
  EXPECT_EQ(glassUnder.count, 1);
  EXPECT_EQ(blocked.count, 0);
  EXPECT_EQ(behindGroup.count, 1);
}

TEST_F(UiTest, ClickNeedsPressAndReleaseOnOneInteractableActiveButton) {
  auto canvas = MakeCanvas();
  Clicks a, b, c;
  auto buttonA = a.Add(Rect("A", canvas, {0, 0}, {100, 100}));
  b.Add(Rect("B", canvas, {200, 0}, {100, 100}));
  // Press on A, release on B: no click.
  Input::QueuePointerDown({50, 50});
  // The press must be handled over A in a frame of its own before the pointer lifts over B.
  Step();
  Input::QueuePointerUp({250, 50});
  Step();
  EXPECT_EQ(a.count + b.count, 0);

  buttonA->interactable = false;
  Tap(50, 50);
  EXPECT_EQ(a.count, 0);
  buttonA->interactable = true;
  // The group sits on the canvas and so locks every button below it, even though the button's own
  // flag is true again.
  canvas->AddComponent<CanvasGroup>()->interactable = false;
  Tap(50, 50);
  // A direct click obeys the group as well and reports false when it does not run.
  EXPECT_FALSE(ExecuteClick(buttonA->gameObject()));
  EXPECT_EQ(a.count, 0);
  canvas->GetComponent<CanvasGroup>()->interactable = true;
  EXPECT_TRUE(ExecuteClick(buttonA->gameObject()));
  EXPECT_EQ(a.count, 1);

  // The label inside a button forwards the click to it.
  auto withLabel = Rect("C", canvas, {0, 200}, {100, 100});
  c.Add(withLabel);
  Rect("Label", withLabel, {0, 0}, {100, 100})->AddComponent<Text>();
  Tap(50, 250);
  EXPECT_EQ(c.count, 1);
  withLabel->SetActive(false);
  EXPECT_FALSE(ExecuteClick(withLabel));

  // Without an enabled input module nothing is dispatched.
  FindObject("EventSystem")->GetComponent<StandaloneInputModule>()->SetEnabled(false);
  Tap(50, 50);
  // Still 1 from the direct click above, so the last tap added nothing.
  EXPECT_EQ(a.count, 1);
}

TEST_F(UiTest, TweenReachesItsTargetOverItsDurationThenCompletes) {
  auto canvas = MakeCanvas();
  auto group = canvas->AddComponent<CanvasGroup>();
  group->alpha = 0;
  bool done = false;
  // Runs from the value the getter returns to 1 over 0.5 s. Steps of 0.125 s are exact in binary,
  // so two of them give exactly half.
  Tween::To(group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, 0.5f)
      ->OnComplete([&] { done = true; });
  EXPECT_FLOAT_EQ(group->alpha, 0.0f);  // the first step comes in the next frame
  Step(2, 0.125);
  EXPECT_FLOAT_EQ(group->alpha, 0.5f);
  Step(1, 0.125);
  // Three steps make 0.375 s, short of the 0.5 s duration; the fourth reaches it and completes the
  // tween in that same frame.
  EXPECT_FALSE(done);
  Step(1, 0.125);
  EXPECT_FLOAT_EQ(group->alpha, 1.0f);
  EXPECT_TRUE(done);

  // Starts from the current alpha of 1, so after 0.375 of its 1 s the value is 1 - 0.375 = 0.625.
  auto killed = Tween::To(group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, 1.0f);
  bool killedDone = false;
  killed->OnComplete([&] { killedDone = true; });
  Step(3, 0.125);
  EXPECT_FLOAT_EQ(group->alpha, 0.625f);
  killed->Kill();
  float at = group->alpha;
  // Twenty frames are 2 s, well past the tween's duration, so a tween still running would have
  // changed the value and completed.
  Step(20);
  EXPECT_FLOAT_EQ(group->alpha, at);
  EXPECT_FALSE(killedDone);

  // A tween whose owner died stops without completing.
  bool orphanDone = false;
  // The lambdas share ownership of the group, so its memory outlives the canvas; the tween must
  // stop because its owner was destroyed, not because the pointer is gone.
  Tween::To(group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, 0.2f)
      ->OnComplete([&] { orphanDone = true; });
  DestroyImmediate(canvas);
  // These 0.5 s exceed the 0.2 s duration, so a surviving tween would have completed by now.
  Step(5);
  EXPECT_FALSE(orphanDone);
}

}  // namespace
