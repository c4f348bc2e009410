// The frame shown in a window of another shape keeps its aspect, the pointer maps through
// the same fit, and a screen that turns turns the frame with it.
#include <gtest/gtest.h>

#include "RenderTestSupport.h"
#include "engine/Engine.h"
#include "engine/FrameFit.h"
#include "engine/Screen.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"

namespace {

TEST(FrameFit, TheFrameKeepsItsAspectCentredBetweenBlackBars) {
  struct Case {
    int fw, fh, aw, ah;
    engine::FrameFit expected;
  } cases[] = {
      // A portrait phone on a landscape screen: bars left and right.
      {540, 960, 1600, 1000, {518, 0, 563, 1000, 540, 960}},
      // The same window: no bars.
      {540, 960, 540, 960, {0, 0, 540, 960, 540, 960}},
      // A landscape frame in a portrait window: bars above and below.
      {960, 540, 540, 960, {0, 328, 540, 304, 960, 540}},
      // A window twice the size scales it whole.
      {540, 960, 1080, 1920, {0, 0, 1080, 1920, 540, 960}},
      // No area, no fit.
      {540, 960, 0, 0, {0, 0, 0, 0, 540, 960}},
  };
  for (const Case& c : cases) {
    const engine::FrameFit fit = engine::FitFrame(c.fw, c.fh, c.aw, c.ah);
    EXPECT_EQ(fit.x, c.expected.x) << c.aw << "x" << c.ah;
    EXPECT_EQ(fit.y, c.expected.y) << c.aw << "x" << c.ah;
    EXPECT_EQ(fit.width, c.expected.width) << c.aw << "x" << c.ah;
    EXPECT_EQ(fit.height, c.expected.height) << c.aw << "x" << c.ah;
    if (fit.width > 0) EXPECT_NEAR(static_cast<double>(fit.width) / fit.height, static_cast<double>(c.fw) / c.fh, 0.003);
  }
}

TEST(FrameFit, APointerMapsOntoWhatIsDrawnAndTheBarsLieOutside) {
  const engine::FrameFit fit = engine::FitFrame(540, 960, 1600, 1000);
  // The frame's centre and corners, there and back.
  for (glm::vec2 p : {glm::vec2(270, 480), glm::vec2(0, 0), glm::vec2(539, 959)}) {
    const glm::vec2 back = fit.ToFrame(fit.ToArea(p));
    EXPECT_NEAR(back.x, p.x, 1e-3);
    EXPECT_NEAR(back.y, p.y, 1e-3);
  }
  EXPECT_NEAR(fit.ToArea({270, 480}).x, 799.5, 0.01);
  EXPECT_TRUE(fit.Contains({800, 500}));
  EXPECT_FALSE(fit.Contains({100, 500}));   // the left bar
  EXPECT_FALSE(fit.Contains({1590, 500}));  // the right bar
  EXPECT_LT(fit.ToFrame({100, 500}).x, 0);
}

class ScreenTurnTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::ResetDisplaySettings();
  }
  void TearDown() override {
    engine::render::DetachFromEngine();
    engine::Engine::Get().Reset();
    engine::ResetDisplaySettings();
  }
};

TEST_F(ScreenTurnTest, ALandscapeRequestTurnsTheScreenTheFrameAndTheSafeAreaAndPortraitTurnsThemBack) {
  engine::Screen::SetSize(540, 960);
  engine::Screen::SetSafeArea({0, 40, 540, 900});  // a notch at the top, a gesture bar below
  engine::render::Renderer renderer(rendertest::Headless(540, 960));
  ASSERT_TRUE(renderer.Start());
  engine::render::AttachToEngine(renderer, true);
  auto& engine = engine::Engine::Get();
  engine.Step(0.1);
  EXPECT_EQ(renderer.ReadFrame().width, 540);

  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  engine.Step(0.1);
  EXPECT_EQ(engine::Screen::width(), 960);
  EXPECT_EQ(engine::Screen::height(), 540);
  EXPECT_EQ(renderer.Width(), 960);
  auto frame = renderer.ReadFrame();
  EXPECT_EQ(frame.width, 960);
  EXPECT_EQ(frame.height, 540);
  // Held landscape left, the phone's top is on the left: the notch's strip is there now.
  EXPECT_EQ(engine::Screen::safeArea(), (engine::Rect{40, 0, 900, 540}));

  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  engine.Step(0.1);
  EXPECT_EQ(engine::Screen::width(), 540);
  EXPECT_EQ(renderer.ReadFrame().height, 960);
  EXPECT_EQ(engine::Screen::safeArea(), (engine::Rect{0, 40, 540, 900}));
}

TEST_F(ScreenTurnTest, WithoutTurningTheScreenKeepsItsShape) {
  engine::Screen::SetSize(96, 64);
  engine::render::Renderer renderer(rendertest::Headless(96, 64));
  ASSERT_TRUE(renderer.Start());
  engine::render::AttachToEngine(renderer);
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  engine::Engine::Get().Step(0.1);
  EXPECT_EQ(engine::Screen::width(), 96);
  EXPECT_EQ(renderer.Width(), 96);
}

}  // namespace
