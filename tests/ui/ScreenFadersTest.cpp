#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "WidgetsFixture.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "support/PixelSupport.h"
#include "ui/widgets/HeadPositioner.h"
#include "ui/widgets/ScreenFaders.h"

using namespace Varnok;
using testsupport::PixelAt;

namespace {

// A white camera view of 64 x 64 pixels on the headless renderer, the fader on the camera.
class ScreenFaders : public widgetstest::WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    engine::Screen::SetSize(64, 64);
    engine::render::RendererConfig config;
    config.width = config.height = 64;
    renderer_ = std::make_unique<engine::render::Renderer>(config);
    engine::render::AttachToEngine(*renderer_);
    camera_ = engine::Object::Create("Camera");
    auto camera = camera_->AddComponent<engine::render::Camera>();
    camera->backgroundColor = {1, 1, 1, 1};
  }
  void TearDown() override {
    camera_.reset();
    engine::Engine::Get().Reset();
    engine::render::DetachFromEngine();
    renderer_.reset();
    WidgetsTest::TearDown();
  }
  int Red(int x, int y) { return PixelAt(renderer_->ReadFrame(), x, y)[0]; }
  int Centre() { return Red(32, 32); }
  int Corner() { return Red(1, 1); }

  std::unique_ptr<engine::render::Renderer> renderer_;
  std::shared_ptr<engine::Object> camera_;
};

TEST_F(ScreenFaders, BlackFadeDarkensLinearlyHoldsBlackAndClearsAgain) {
  auto fader = camera_->AddComponent<ScreenFader>();
  Step();
  int called = 0;
  fader->FadeIn([&] { ++called; });
  Step();
  EXPECT_GT(Centre(), 250);  // drawn at alpha 0 in the first frame
  Step(23);                  // alpha 23/48 drawn
  EXPECT_NEAR(Centre(), 255 * (1 - 23.0 / 48), 4);
  EXPECT_EQ(called, 0);
  StepUntil([&] { return called > 0; }, 30);
  EXPECT_EQ(called, 1);
  Step(10);  // done fading in: the view stays black
  EXPECT_LT(Centre(), 3);
  EXPECT_EQ(called, 1);

  int out = 0;
  fader->E_OnFadedOut += [&] { ++out; };
  fader->FadeOut();
  Step();
  EXPECT_LT(Centre(), 3);  // the fade out starts from black: no clear frame between
  Step(24);
  EXPECT_NEAR(Centre(), 255 * (24.0 / 48), 4);
  StepUntil([&] { return out > 0; }, 30);
  Step();
  EXPECT_GT(Centre(), 250);
  EXPECT_FALSE(fader->isDrawing());
}

TEST_F(ScreenFaders, ANewFadeFinishesTheRunningOneAtOnce) {
  auto fader = camera_->AddComponent<ScreenFader>();
  Step();
  int first = 0, out = 0;
  fader->FadeIn([&] {
    ++first;
    throw std::runtime_error("a failing handler");  // ignored
  });
  Step(5);
  fader->FadeIn([&] { ++first; });
  EXPECT_EQ(first, 1);  // the first fade finished at once
  fader->E_OnFadedOut += [&] { ++out; };
  Step(10);
  fader->FadeOut();  // cuts the second fade in short: its handler runs now
  EXPECT_EQ(first, 2);
  Step(10);
  int cb = 0;
  fader->FadeIn([&] { ++cb; });  // during the fade out
  EXPECT_EQ(out, 1);
  Step();
  EXPECT_GT(Centre(), 250);  // from alpha 0 again
  StepUntil([&] { return cb > 0; }, 60);
  EXPECT_EQ(cb, 1);
  EXPECT_EQ(first, 2);
}

TEST_F(ScreenFaders, RadialWipeClosesFromTheEdgesAndOpensAgain) {
  auto o = camera_;
  o->SetActive(false);
  auto fader = o->AddComponent<RadialFader>();
  o->SetActive(true);
  int in = 0, out = 0;
  fader->OnFadedIn() += [&] { ++in; };
  fader->OnFadedOut() += [&] { ++out; };
  Step();
  EXPECT_GT(Centre(), 250);  // not drawn before a fade
  fader->FadeIn();
  Step();
  EXPECT_GT(Centre(), 250);
  EXPECT_GT(Corner(), 250);
  Step(47);  // 0.8 s: the outer radius has closed past the corners, not the centre
  EXPECT_LT(Corner(), 5);
  EXPECT_GT(Centre(), 150);
  EXPECT_EQ(in, 0);
  const int framesToCover = 48 + StepUntil([&] { return in > 0; }, 60);
  EXPECT_NEAR(framesToCover, 78, 1);  // 1.3 s
  Step(20);
  EXPECT_LT(Centre(), 5);  // stays covered
  EXPECT_LT(Corner(), 5);

  fader->FadeOut();
  Step(6);
  EXPECT_LT(Centre(), 5);  // the outer radius waits 0.2 s
  const int framesToClear = 6 + StepUntil([&] { return out > 0; }, 120);
  EXPECT_NEAR(framesToClear, 72, 1);  // 1.2 s
  Step();
  EXPECT_GT(Centre(), 250);
  EXPECT_GT(Corner(), 250);
  EXPECT_FALSE(fader->isFading());
}

TEST_F(ScreenFaders, RadialFadeInDuringAFadeOutCoversAgainFromTheFullRadius) {
  auto fader = camera_->AddComponent<RadialFader>();
  int in = 0, out = 0;
  fader->OnFadedIn() += [&] { ++in; };
  fader->OnFadedOut() += [&] { ++out; };
  fader->FadeIn();
  StepUntil([&] { return in == 1; }, 120);
  fader->FadeOut();
  Step(40);
  fader->FadeIn();
  Step();
  EXPECT_GT(Corner(), 250);  // both radii back at 2
  EXPECT_NEAR(StepUntil([&] { return in == 2; }, 120), 77, 1);
  EXPECT_EQ(out, 0);  // the paused fade out never completes
  Step(60);
  EXPECT_EQ(out, 0);
}

TEST(MaskFaders, SizesAreComparedAsWholeNumbers) {
  engine::Engine::Get().Reset();
  engine::Screen::SetSize(1000, 1000);
  auto o = engine::Object::Create("Mask");
  auto rect = engine::ui::RectTransform::Of(o);
  auto fader = o->AddComponent<MaskFader>();
  fader->Mask = rect;
  rect->SetRect({0, 0}, {100.6f, 99.4f});
  EXPECT_TRUE(fader->isFadedIn());
  EXPECT_FALSE(fader->isFadedOut());
  rect->SetRect({0, 0}, {299.5f, 199.2f});  // 300 and 199: within one of the starting size
  EXPECT_TRUE(fader->isFadedOut());
  EXPECT_FALSE(fader->isFadedIn());
  engine::Engine::Get().Reset();
}

}  // namespace

namespace {

class HeadPositionerTest : public widgetstest::WidgetsTest {
 protected:
  void TearDown() override {
    HeadPositioner::ResetStatics();
    WidgetsTest::TearDown();
  }
};

// Turning at once: a look along a direction (with a correction on top) and back to rest;
// the correction undoes the camera rotator's yaw while XR is off.
TEST_F(HeadPositionerTest, LooksAlongADirectionAndUndoesTheRotatorsYaw) {
  auto rig = engine::Object::Create("Rig");
  auto positioner = rig->AddComponent<HeadPositioner>();
  Step();
  EXPECT_EQ(positioner->GetViewCorrection(), glm::quat(1, 0, 0, 0)) << "no rotator: no correction";

  positioner->LookAt({1, 0, 0}, glm::quat(1, 0, 0, 0));
  EXPECT_TRUE(positioner->IsViewCorrectionApplied());
  EXPECT_NEAR(glm::distance(rig->forward(), glm::vec3(1, 0, 0)), 0, 1e-5f);
  positioner->LookAt({0, 0, 1}, glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
  EXPECT_NEAR(positioner->GetPlayerTransformRotation(), 90, 1e-3f);
  positioner->ResetAnchor();
  EXPECT_FALSE(positioner->IsViewCorrectionApplied());
  EXPECT_NEAR(positioner->GetPlayerTransformRotation(), 0, 1e-3f);

  auto rotator = engine::Object::Create("Rotator")->AddComponent<CameraRotator>();
  rotator->SetRotation({0, 30, 0});
  EXPECT_FLOAT_EQ(rotator->mouseX, 30);
  HeadPositioner::_cameraRotator = rotator;
  const glm::quat corrected = positioner->GetViewCorrection() * rotator->gameObject()->localRotation;
  EXPECT_NEAR(HeadPositioner::Yaw(corrected), 0, 1e-3f);
}

}  // namespace
