/*
 * Drives the flat, VR, global and dialog message widgets through stepped frames and checks what is
 * visible on them. Messages go in through static Post calls, or through a poster object for the
 * dialog kind, and results are read back from alpha, text, rect and position. The static toast
 * state outlives a test, so the first fixture resets it on both sides of a test. Time moves when a
 * test steps the engine, so durations are counted in frames, 60 to a second.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "WidgetsFixture.h"
#include "engine/Screen.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "foundation/startup/Temp.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/ToastPoster.h"

using namespace Varnok;

namespace {

class Toasts : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    FlatToast::Reset();
    VrToast::Reset();
    GlobalToastPoster::Reset();
    ToastReadiness::Reset();
    Temp::_VRMode = false;
    Step();
  }
  // Tests hook static events and readiness checks with lambdas that refer to their own locals.
  // Those locals are gone by now, so the static state is reset before anything else can run the
  // lambdas.
  void TearDown() override {
    FlatToast::Reset();
    VrToast::Reset();
    GlobalToastPoster::Reset();
    ToastReadiness::Reset();
    Temp::_VRMode = false;
    WidgetsTest::TearDown();
  }

  // A toast template: a rect with a canvas group at alpha 0 and a text child.
  template <class T>
  std::shared_ptr<T> MakeToast(const std::function<void(T&)>& scene = nullptr) {
    std::shared_ptr<engine::Object> o = Inactive(engine::TypeName<T>());
    // Later checks rest on these numbers: the centre lies at x = 100 + 200 / 2 = 200, and the
    // untouched height is 60.
    engine::ui::RectTransform::Of(o)->SetRect({100, 800}, {200, 60});
    o->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
    std::shared_ptr<engine::Object> label = engine::Object::Create("Text", o);
    engine::ui::RectTransform::Of(label)->Stretch();
    label->AddComponent<engine::ui::Text>();
    auto toast = o->AddComponent<T>();
    // Runs between adding the component and activating the object, so that a start cover or head
    // is in place when the creation hooks run.
    if (scene) scene(*toast);
    o->SetActive(true);
    return toast;
  }

  // Texts in the order they came on screen, with the frames each stayed visible.
  struct Shown {
    std::string text;
    int frames = 0;
  };
  template <class T>
  static std::vector<Shown> Watch(const std::shared_ptr<T>& toast, int frames) {
    std::vector<Shown> shown;
    bool wasVisible = false;
    for (int i = 0; i < frames; ++i) {
      Step();
      const bool visible = toast->canvasGroup()->alpha > 0;
      // A message is counted when alpha rises from 0, and its text is read on that frame. Two
      // messages are told apart only if at least one frame at alpha 0 lies between them. The entry
      // pushed here also makes back() valid on the next line.
      if (visible && !wasVisible) shown.push_back({toast->text()->text, 0});
      if (visible) ++shown.back().frames;
      wasVisible = visible;
    }
    return shown;
  }
};

TEST_F(Toasts, ShortTextsAreDroppedAndLongerOnesShown) {
  auto toast = MakeToast<FlatToast>();
  // The limit lies between five and six. The last text has three characters of four bytes each, so
  // twelve bytes or six UTF-16 units; it is shown, so the length is not counted in characters.
  const struct {
    std::string text;
    bool shown;
  } cases[] = {{"", false}, {"12345", false}, {"123456", true}, {"\xF0\x9F\x98\x80\xF0\x9F\x98\x80\xF0\x9F\x98\x80", true}};
  for (auto& c : cases) {
    FlatToast::Post(c.text, 0);
    EXPECT_EQ(toast->isDisplayingToast(), c.shown) << c.text;
    // A message takes about 180 frames. Letting it finish keeps it from still being on screen when
    // the next case checks isDisplayingToast.
    Watch(toast, 200);
  }
}

TEST_F(Toasts, EachMessageHoldsAtLeastTheDisplayTime) {
  auto toast = MakeToast<FlatToast>();
  // The expected times fit a hold of at least 2 s plus 1 s for both fades: asking for 0 or 1 gives
  // 2 + 1 = 3, asking for 8 gives 8 + 1 = 9. The longest takes 540 frames, within the 700 watched.
  for (auto [asked, seconds] : {std::pair{0.0f, 3.0f}, {1.0f, 3.0f}, {8.0f, 9.0f}}) {
    FlatToast::Post("A message", asked);
    auto shown = Watch(toast, 700);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_NEAR(shown[0].frames, seconds * 60, 3) << asked;  // fade in + hold + fade out
  }
}

TEST_F(Toasts, QueuedMessagesShowOneAfterTheOtherAndTheEmptyQueueIsAnnouncedOnce) {
  auto toast = MakeToast<FlatToast>();
  int emptied = 0;
  bool lastGone = false;
  FlatToast::E_QueueEmptied += [&] {
    ++emptied;
    // Taken while the event is being raised: by then the last message must have faded out and left
    // the queue, not merely have started to fade.
    lastGone = toast->canvasGroup()->alpha <= 0.001f && toast->queuedCount() == 0;
  };
  FlatToast::Post("first message", 0);
  FlatToast::Post("second message", 0);
  FlatToast::Post("third message", 0);
  // Three messages of 180 frames need 540, so 700 leave room to catch a fourth showing or a second
  // event.
  auto shown = Watch(toast, 700);
  ASSERT_EQ(shown.size(), 3u);
  EXPECT_EQ(shown[0].text, "first message");
  EXPECT_EQ(shown[2].text, "third message");
  for (auto& s : shown) EXPECT_NEAR(s.frames, 180, 3);
  EXPECT_EQ(emptied, 1);
  EXPECT_TRUE(lastGone);
}

TEST_F(Toasts, MessagesWaitForTheStartCoverAndForTheContentManager) {
  auto coverObject = Inactive("Cover");
  coverObject->AddComponent<engine::ui::Image>();
  auto cover = coverObject->AddComponent<ImageTimedFader>();
  cover->FadingType = FadeType::FadeOut;
  cover->initialAlpha = 1;
  cover->FadingSpeed = 60;
  coverObject->SetActive(true);
  auto toast = MakeToast<FlatToast>([&](FlatToast& t) { t.m_sceneStartFader = cover; });

  FlatToast::Post("waiting for the cover", 0);
  // Two seconds without activating the cover: the message has to stay queued, neither shown nor
  // lost.
  Step(120);
  EXPECT_FALSE(toast->isDisplayingToast());
  cover->Activate();  // holds 1 s, then fades out and finishes
  StepUntil([&] { return !cover->IsBusy; }, 200);
  // The wait is bounded by one second plus a frame, which allows for readiness being looked at
  // about once a second instead of each frame.
  EXPECT_LE(StepUntil([&] { return toast->isDisplayingToast(); }, 120), 61);
  // The first message must be gone, or isDisplayingToast would be true below for the wrong reason.
  Watch(toast, 200);

  bool panoLoading = true;
  ToastReadiness::ContentManagerReady = [&] { return !panoLoading; };
  FlatToast::Post("after the pano loaded", 0);
  Step(150);
  EXPECT_FALSE(toast->isDisplayingToast());
  panoLoading = false;
  EXPECT_LE(StepUntil([&] { return toast->isDisplayingToast(); }, 120), 61);  // within about a second
}

TEST_F(Toasts, WithoutStartCoversAToastIsReadyAtOnce) {
  auto toast = MakeToast<FlatToast>();
  FlatToast::Post("no cover in this scene", 0);
  // No frame is stepped after the post, so the display has to begin inside Post itself.
  EXPECT_TRUE(toast->isDisplayingToast());
}

TEST_F(Toasts, TheToastGrowsWithItsText) {
  auto toast = MakeToast<FlatToast>();
  FlatToast::Post("A somewhat longer message", 0);
  // The toast is as wide as its text on one line plus 100 pixels, whatever width the template had.
  const float want = engine::ui::PreferredSize(*toast->text()).x + 100;
  EXPECT_NEAR(toast->toastTransform()->ScreenRect().width, want, 0.5f);
  EXPECT_NEAR(toast->toastTransform()->ScreenRect().x + want / 2, 200, 0.5f);  // around its centre
  EXPECT_NEAR(toast->toastTransform()->ScreenRect().height, 60, 0.5f);
  Watch(toast, 200);

  // A message wider than the screen wraps inside a toast as wide as the screen.
  engine::Screen::SetSize(400, 900);
  // The text is far wider than 400 pixels on one line, so the width stops at the screen's and the
  // height has to grow to hold the wrapped lines.
  FlatToast::Post(std::string(30, 'w') + " and a good many more words after the long one", 0);
  const engine::Rect r = toast->toastTransform()->ScreenRect();
  EXPECT_NEAR(r.width, 400, 0.5f);
  EXPECT_GT(r.height, 60);
  EXPECT_GE(r.height, engine::ui::WrappedSize(*toast->text(), r.width).y);
  Watch(toast, 200);
  // The height must go back to the template's 60; otherwise one long message would leave all later
  // ones too tall.
  FlatToast::Post("Short again", 0);
  EXPECT_NEAR(toast->toastTransform()->ScreenRect().height, 60, 0.5f);
}

TEST_F(Toasts, VrToastFloatsTwoUnitsOutAlongTheHorizontalLineOfSight) {
  auto head = engine::Object::Create("Head");
  head->SetPosition({0, 0.1f, 0});
  auto toast = MakeToast<VrToast>([&](VrToast& t) { t.m_headTransform = head; });
  // The first look is turned to +x and pitched 30 degrees up. Its horizontal part is only 0.87
  // long, yet the toast is a full 2 units out, so that part is normalised first. The height is 0.9
  // below the head: 0.1 - 0.9 = -0.8. Looking straight up leaves no horizontal direction, and the
  // toast then stays directly below the head.
  const struct {
    glm::quat look;
    glm::vec3 at;
  } cases[] = {
      {glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(-30.0f), glm::vec3(1, 0, 0)),
       {2, -0.8f, 0}},
      {glm::angleAxis(glm::radians(-90.0f), glm::vec3(1, 0, 0)), {0, -0.8f, 0}},  // straight up
  };
  for (auto& c : cases) {
    head->SetRotation(c.look);
    VrToast::Post("Look at this", 0);
    auto p = toast->gameObject()->position();
    EXPECT_NEAR(p.x, c.at.x, 1e-4);
    EXPECT_NEAR(p.y, c.at.y, 1e-4);
    EXPECT_NEAR(p.z, c.at.z, 1e-4);
    const glm::vec3 facing = toast->gameObject()->forward();
    // The toast's forward points from the head to the toast, away from the viewer, and tilts down
    // with the line of sight although the position ignores pitch.
    const glm::vec3 sight = glm::normalize(p - head->position());
    EXPECT_GT(glm::dot(facing, sight), 0.9999f);
    Watch(toast, 200);
  }
}

TEST_F(Toasts, GlobalPosterPicksTheToastOfTheModeAndRelaysTheEmptyQueue) {
  auto flat = MakeToast<FlatToast>();
  auto vr = MakeToast<VrToast>([](VrToast& t) { t.m_headTransform = engine::Object::Create("Head"); });
  engine::Object::Create("GlobalToastPoster")->AddComponent<GlobalToastPoster>();
  Step();  // Start: relays the flat toast's queue
  int relayed = 0;
  GlobalToastPoster::E_QueueEmptied += [&] { ++relayed; };
  GlobalToastPoster::Post("flat mode message", 0);
  EXPECT_TRUE(flat->isDisplayingToast());
  // The mode is looked up at each post, so flipping the flag between two posts is enough to switch
  // toasts.
  Temp::_VRMode = true;
  GlobalToastPoster::Post("vr mode message", 0);
  EXPECT_TRUE(vr->isDisplayingToast());
  // Stepping moves the whole engine, so the VR message runs out in these frames too.
  Watch(flat, 200);
  EXPECT_EQ(relayed, 1);  // the VR queue's emptying is not relayed
}

class DialogToasts : public widgetstest::WidgetsTest {
 protected:
  std::shared_ptr<ToastPoster> MakePoster() {
    auto o = Inactive("Messages");
    // Starts opaque so that the test can see the poster make its label transparent on activation.
    o->AddComponent<engine::ui::Text>()->color.a = 1;
    auto poster = o->AddComponent<ToastPoster>();
    o->SetActive(true);
    return poster;
  }
};

TEST_F(DialogToasts, MessagesShowInTurnAndTheEmptiedEventFiresOnce) {
  Step();
  auto poster = MakePoster();
  EXPECT_EQ(poster->label()->color.a, 0.0f);
  int emptied = 0;
  poster->EmptiedQueue += [&] { ++emptied; };
  poster->Post("one");
  poster->Post("two");
  Step(3);
  EXPECT_EQ(poster->label()->text, "one");
  // 18 frames in all, past the fade in of 0.25 s or 15 frames.
  Step(15);
  EXPECT_NEAR(poster->label()->color.a, 1.0f, 1e-4);
  // 138 frames in all: the first message ended at about 120, so the second is on screen.
  Step(120);  // 0.25 + 1.5 + 0.25 s per message
  EXPECT_EQ(poster->label()->text, "two");
  StepUntil([&] { return !poster->isDisplayingMessage(); }, 300);
  EXPECT_EQ(emptied, 1);
  poster->Post("three");
  StepUntil([&] { return !poster->isDisplayingMessage(); }, 300);
  EXPECT_EQ(emptied, 1);  // cleared after raising
}

TEST_F(DialogToasts, AnInactivePosterIgnoresPostsAndDisablingForgetsTheQueue) {
  Step();
  auto poster = MakePoster();
  poster->gameObject()->SetActive(false);
  poster->Post("dropped");
  poster->gameObject()->SetActive(true);
  Step(5);
  EXPECT_FALSE(poster->isDisplayingMessage());
  EXPECT_TRUE(poster->label()->text.empty());

  int emptied = 0;
  poster->EmptiedQueue += [&] { ++emptied; };
  poster->Post("shown");
  poster->Post("forgotten");
  // Past the 15 frames of fade in, so the label is opaque when the poster is disabled.
  Step(20);
  poster->SetEnabled(false);
  EXPECT_EQ(poster->label()->color.a, 0.0f);
  EXPECT_FALSE(poster->isDisplayingMessage());
  poster->SetEnabled(true);
  // Five seconds would be enough for both messages at 2 s each. The label still holds the old
  // text, transparent, which shows that the queued message was dropped and that dropping it does
  // not count as emptying the queue.
  Step(300);
  EXPECT_EQ(poster->label()->text, "shown");
  EXPECT_EQ(emptied, 0);
}

}  // namespace
