// The material fader on a stepped engine: linear fades that land exactly on their end value,
// callbacks inside the starting call when nothing is left to do, and the depth-map change.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/render/Material.h"
#include "viewer/Viewer/MaterialFaderV2.h"

using Varnok::Pano::MaterialFaderV2;

namespace {

// Checks fades by stepping the engine by hand and reading the materials' floats between steps, so
// each expected value follows from the time stepped so far. The engine is one shared instance,
// hence the reset on both sides of a test. The plain fade tests work on materials from Make and
// count callbacks. The derived fixture adds a current pair, a next pair and a player, and sends
// them all through one call in Move.
class MaterialFaderTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Get().Reset(); }
  void TearDown() override { engine::Engine::Get().Reset(); }
  static std::shared_ptr<engine::render::Material> Make(float alpha) {
    auto m = std::make_shared<engine::render::Material>("Unlit/TwoSlotBlend");
    m->SetFloat(kProp, alpha);
    return m;
  }
  // Looked up once and then used across every engine reset, so an id has to stay valid over
  // Reset().
  static inline const int kProp = engine::render::Shader::PropertyToID("_AlphaOverride");
  static inline const int kDisp = engine::render::Shader::PropertyToID("_DisplacementAmount");
};

TEST_F(MaterialFaderTest, FadesThatHaveNothingToDoFinishInsideTheCall) {
  struct Case {
    const char* what;
    float start;
    float duration;
    bool fadeIn;
    bool empty;
    float end;
  };
  // A value already at or past the end is left alone, not clamped: -0.5 stays -0.5. A duration of
  // zero or less jumps to the end value, and an empty list still reports.
  for (const Case& c : {Case{"already at 1", 1.0f, 0.5f, true, false, 1.0f},
                        Case{"beyond 0", -0.5f, 0.5f, false, false, -0.5f},
                        Case{"duration 0 out", 0.7f, 0.0f, false, false, 0.0f},
                        Case{"negative duration in", 0.2f, -1.0f, true, false, 1.0f},
                        Case{"no materials", 0.0f, 0.5f, true, true, 0.0f}}) {
    auto a = Make(c.start), b = Make(c.start);
    MaterialFaderV2::Materials materials;
    if (!c.empty) materials = {a, b};
    int calls = 0;
    if (c.fadeIn)
      MaterialFaderV2::FadeInWithDuration(materials, kProp, c.duration, [&] { ++calls; });
    else
      MaterialFaderV2::FadeOutWithDuration(materials, kProp, c.duration, [&] { ++calls; });
    EXPECT_EQ(calls, 1) << c.what;
    if (!c.empty) {
      EXPECT_FLOAT_EQ(a->GetFloat(kProp), c.end) << c.what;
      EXPECT_FLOAT_EQ(b->GetFloat(kProp), c.end) << c.what;
    }
  }
}

TEST_F(MaterialFaderTest, HalfSecondFadeIsLinearAndEndsInTheFirstFrameAfterItsDuration) {
  auto a = Make(0.0f), b = Make(0.0f);
  int calls = 0;
  MaterialFaderV2::FadeInWithDuration(MaterialFaderV2::Materials{a, b}, kProp, 0.5f, [&] { ++calls; });
  EXPECT_EQ(calls, 0);
  EXPECT_FLOAT_EQ(a->GetFloat(kProp), 0.0f);
  auto& engine = engine::Engine::Get();
  // 0.125 s of 0.5 s is a quarter of the way, so alpha is 0.25.
  engine.Step(0.125);
  EXPECT_NEAR(a->GetFloat(kProp), 0.25f, 1e-5);
  EXPECT_NEAR(b->GetFloat(kProp), 0.25f, 1e-5);
  engine.Step(0.125);
  engine.Step(0.125);
  EXPECT_NEAR(a->GetFloat(kProp), 0.75f, 1e-5);
  EXPECT_EQ(calls, 0);
  // The fourth step makes exactly 0.5 s; the one after it shows that the callback does not run
  // again.
  engine.Step(0.125);
  EXPECT_FLOAT_EQ(a->GetFloat(kProp), 1.0f);
  EXPECT_EQ(calls, 1);
  engine.Step(0.125);
  EXPECT_EQ(calls, 1);
}

TEST_F(MaterialFaderTest, FadeOutFromAPartialValueStartsThere) {
  auto a = Make(0.5f);
  bool done = false;
  MaterialFaderV2::FadeOutWithDuration(a, kProp, 1.0f, [&] { done = true; });
  // The fade spreads the remaining 0.5 over the full second: half the time leaves 0.25. A fixed
  // rate of 1 per second would already be at 0 here.
  engine::Engine::Get().Step(0.5);
  EXPECT_NEAR(a->GetFloat(kProp), 0.25f, 1e-5);
  engine::Engine::Get().Step(0.5);
  EXPECT_TRUE(done);
  EXPECT_FLOAT_EQ(a->GetFloat(kProp), 0.0f);
}

class DepthmapMoveTest : public MaterialFaderTest {
 protected:
  // These are built with the fixture, before SetUp resets the engine; the player is an engine
  // object and is created after that reset.
  std::shared_ptr<engine::render::Material> cur = Make(1), curR = Make(1), next = Make(0), nextR = Make(0);
  std::shared_ptr<engine::Object> player;
  int calls = 0;
  void SetUp() override {
    MaterialFaderTest::SetUp();
    player = engine::Object::Create("Player");
  }
  void Move(float duration, glm::vec3 target) {
    MaterialFaderV2::MoveToNextDepthmapPano(cur, curR, next, nextR, kProp, kDisp, 20.0f, target.x, target.y, target.z,
                                            player, duration, [this] { ++calls; });
  }
};

TEST_F(DepthmapMoveTest, CrossFadesDisplacesAndGlidesThePlayer) {
  Move(1.0f, {4, 0, -2});
  // During the change the current pair sits one queue above the next pair; it is back at 3000 once
  // the change is over.
  EXPECT_EQ(cur->renderQueue(), 3001);
  EXPECT_EQ(next->renderQueue(), 3000);
  // At a quarter of the time the current pair's displacement has risen to 20 * 0.25 = 5, the next
  // pair's has fallen to 20 * 0.75 = 15, and the player has covered a quarter of (4, 0, -2).
  engine::Engine::Get().Step(0.25);
  EXPECT_NEAR(cur->GetFloat(kProp), 0.75f, 1e-5);
  EXPECT_NEAR(nextR->GetFloat(kProp), 0.25f, 1e-5);
  EXPECT_NEAR(curR->GetFloat(kDisp), 5.0f, 1e-4);
  EXPECT_NEAR(next->GetFloat(kDisp), 15.0f, 1e-4);
  EXPECT_NEAR(player->position().x, 1.0f, 1e-5);
  EXPECT_NEAR(player->position().z, -0.5f, 1e-5);
  for (int i = 0; i < 3; ++i) engine::Engine::Get().Step(0.25);
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(cur->GetFloat(kProp), 0.0f);
  EXPECT_FLOAT_EQ(next->GetFloat(kProp), 1.0f);
  for (auto& m : {cur, curR, next, nextR}) EXPECT_FLOAT_EQ(m->GetFloat(kDisp), 0.0f);
  EXPECT_EQ(cur->renderQueue(), 3000);
  EXPECT_NEAR(player->position().x, 4.0f, 1e-5);
}

TEST_F(DepthmapMoveTest, PlayerAtTheTargetMakesAPlainCrossFade) {
  Move(1.0f, {0, 0, 0});
  // Displacement is checked halfway, since at the end it would be 0 in a moving change too.
  engine::Engine::Get().Step(0.5);
  EXPECT_NEAR(cur->GetFloat(kProp), 0.5f, 1e-5);
  for (auto& m : {cur, curR, next, nextR}) EXPECT_FLOAT_EQ(m->GetFloat(kDisp), 0.0f);
}

TEST_F(DepthmapMoveTest, DurationZeroAndFadedOutPairEndInsideTheCall) {
  Move(0.0f, {3, 0, 3});
  EXPECT_EQ(calls, 1);
  EXPECT_FLOAT_EQ(cur->GetFloat(kProp), 0.0f);
  EXPECT_FLOAT_EQ(next->GetFloat(kProp), 1.0f);
  EXPECT_FLOAT_EQ(player->position().x, 3.0f);

  // The current pair is already at alpha 0: nothing moves.
  player->SetPosition({0, 0, 0});
  // The callback still comes inside the call, but the player stays put and the queue is not
  // raised.
  Move(1.0f, {5, 0, 5});
  EXPECT_EQ(calls, 2);
  EXPECT_FLOAT_EQ(player->position().x, 0.0f);
  EXPECT_EQ(cur->renderQueue(), 3000);
  for (auto& m : {cur, curR, next, nextR}) EXPECT_FLOAT_EQ(m->GetFloat(kDisp), 0.0f);
}

}  // namespace
