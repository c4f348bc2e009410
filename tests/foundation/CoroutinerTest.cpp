/*
 * Runs coroutines and delayed calls through the static Coroutiner on a stepped engine clock and
 * checks when they advance, stop and die. Step moves the engine on by whole frames, so the counts
 * and times below are exact. The routines live on a host object named Coroutiner that belongs to
 * the loaded scene, which is why loading another scene ends them.
 */
#include <gtest/gtest.h>

#include <memory>

#include "FoundationFixture.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "foundation/singletons/Coroutiner.h"

using engine::SceneManager;
using Varnok::Coroutiner;

namespace {

// The counter is shared by value, so it stays valid however long the coroutine frame lives. It
// rises once at the start and once for each frame after that.
engine::Routine CountFrames(std::shared_ptr<int> n) {
  while (true) {
    ++*n;
    co_await engine::NextFrame{};
  }
}

class CoroutinerTest : public foundationtest::EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    SceneManager::Register(0, "splash", [] { engine::Object::Create("cover"); });
    SceneManager::Register(1, "viewer", [] { engine::Object::Create("camera"); });
    SceneManager::LoadScene(0);
  }
};

TEST_F(CoroutinerTest, InvokeDelayedWaitsScaledGameTime) {
  foundationtest::LogRecorder log;
  engine::Time::SetTimeScale(0.5f);  // 1/120 s of game time per frame
  int calls = 0;
  // 12 frames give 0.1 s of game time and 13 give about 0.108 s, so 0.105 s falls due exactly at
  // the 13th.
  Coroutiner::InvokeDelayed(0.105f, [&] { ++calls; });
  Coroutiner::InvokeDelayed(0.05f, nullptr);  // waits, then does nothing

  Step(12);  // 0.1 s of game time, 0.2 s of real time
  EXPECT_EQ(calls, 0);
  Step(1);
  EXPECT_EQ(calls, 1);
  Step(30);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(log.Count(engine::LogLevel::Error), 0);
}

TEST_F(CoroutinerTest, HaltCoroutineIgnoresAnEmptyHandleAndStopsItsOwnRoutine) {
  auto n = std::make_shared<int>(0);
  auto handle = Coroutiner::RunCoroutine(CountFrames(n));
  EXPECT_EQ(*n, 1);  // the first step runs inside the call

  Coroutiner::HaltCoroutine(nullptr);
  Step(2);
  EXPECT_EQ(*n, 3);

  Coroutiner::HaltCoroutine(handle);
  Step(2);
  // Still 3 after two more frames, so the stopped routine was not resumed.
  EXPECT_EQ(*n, 3);
}

TEST_F(CoroutinerTest, SecondAssetReleaseWhileOneRunsDoesNothing) {
  Coroutiner::UnloadUnusedAssets();
  EXPECT_TRUE(Coroutiner::isUnloadingAssets());
  Coroutiner::UnloadUnusedAssets();
  EXPECT_TRUE(Coroutiner::isUnloadingAssets());

  Step(1);  // the engine settles the release at the next frame
  EXPECT_FALSE(Coroutiner::isUnloadingAssets());

  Coroutiner::UnloadUnusedAssets();  // a new one may start once the first ended
  EXPECT_TRUE(Coroutiner::isUnloadingAssets());
  Step(1);
  EXPECT_FALSE(Coroutiner::isUnloadingAssets());
}

TEST_F(CoroutinerTest, RoutinesDieWithTheHostOnSceneLoadAndTheNextUseMakesANewHost) {
  auto n = std::make_shared<int>(0);
  Coroutiner::RunCoroutine(CountFrames(n));
  int delayed = 0;
  Coroutiner::InvokeDelayed(0.1f, [&] { ++delayed; });
  auto oldHost = engine::FindObject("Coroutiner");
  ASSERT_TRUE(oldHost);

  SceneManager::LoadScene(1);
  Step(20);
  // The 1 comes from the step run inside RunCoroutine; the load came before any frame could resume
  // the routine.
  EXPECT_EQ(*n, 1);
  EXPECT_EQ(delayed, 0);
  EXPECT_FALSE(engine::IsAlive(oldHost));

  Coroutiner::RunCoroutine(CountFrames(n));
  Step(1);
  // The shared counter goes on from 1: one more inside the call and one for the frame.
  EXPECT_EQ(*n, 3);
  auto newHost = engine::FindObject("Coroutiner");
  ASSERT_TRUE(newHost);
  EXPECT_EQ(newHost->scene(), 1);
}

TEST_F(CoroutinerTest, AssetReleaseFlagIsResetWhenTheHostDiesMidRelease) {
  Coroutiner::UnloadUnusedAssets();
  ASSERT_TRUE(Coroutiner::isUnloadingAssets());

  SceneManager::LoadScene(1);
  // No frame has passed since the load, so the flag falls with the host and not with the end of
  // the release. If it stayed set, the next release would be ignored.
  EXPECT_FALSE(Coroutiner::isUnloadingAssets());

  Coroutiner::UnloadUnusedAssets();
  EXPECT_TRUE(Coroutiner::isUnloadingAssets());
  Step(1);
  EXPECT_FALSE(Coroutiner::isUnloadingAssets());
}

}  // namespace
