/*
 * Runs coroutines through simulated frames and compares the strings they push into the shared
 * Trace() with the expected order. Host adds the Update and LateUpdate marks and Mark adds one per
 * stage of a routine, while Step runs the frames. SetUp empties the trace, so a test sees just its
 * own marks. Tests of timing and lifetime use local counters and flags, which the routines reach
 * through pointers.
 */
#include "EngineFixture.h"
#include "engine/Log.h"
#include "engine/Routine.h"
#include "engine/ThreadPool.h"

using namespace engine;

namespace {

struct Host : Component {
  void Update() override { Trace().push_back("Update"); }
  void LateUpdate() override { Trace().push_back("LateUpdate"); }
};

// Sets a flag when its frame is destroyed.
struct Guard {
  // Points at a local of the test, so the coroutine frame holding the guard has to be destroyed
  // before that local goes out of scope.
  bool* flag;
  ~Guard() { *flag = true; }
};

// The string is taken by value: a coroutine copies its parameters into its frame, so the text is
// still there after the caller's temporary is gone.
Routine Mark(std::string what) {
  Trace().push_back(what + ".0");
  co_await NextFrame{};
  Trace().push_back(what + ".1");
  co_await EndOfFrame{};
  Trace().push_back(what + ".eof");
}

}  // namespace

class RoutineTest : public EngineTest {
 protected:
  void SetUp() override {
    EngineTest::SetUp();
    Trace().clear();
    host = Object::Create("host")->AddComponent<Host>();
  }
  std::shared_ptr<Host> host;
};

TEST_F(RoutineTest, FrameOrderUpdateRoutinesLateUpdateEndOfFrame) {
  host->StartCoroutine(Mark("m"));
  EXPECT_EQ(Trace(), (std::vector<std::string>{"m.0"}));  // first step inside the start call
  Step();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"m.0", "Update", "m.1", "LateUpdate", "m.eof"}));
}

TEST_F(RoutineTest, NestedRoutineRunsFirstStepAtOnceAndParentGoesOnInSameStep) {
  auto child = []() -> Routine {
    Trace().push_back("child.0");
    co_await NextFrame{};
    Trace().push_back("child.1");
  };
  auto parent = [&]() -> Routine {
    Trace().push_back("parent.0");
    co_await child();
    Trace().push_back("parent.1");
  };
  host->StartCoroutine(parent());
  EXPECT_EQ(Trace(), (std::vector<std::string>{"parent.0", "child.0"}));
  Trace().clear();
  Step();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Update", "child.1", "parent.1", "LateUpdate"}));
}

TEST_F(RoutineTest, WaitSecondsFollowsScaledTimeAndRealtimeIgnoresScale) {
  int scaled = 0, real = 0;
  // The lambda object dies at the end of this statement while its frame lives on. The counter is
  // therefore passed as a parameter, which the frame keeps, and not captured.
  host->StartCoroutine([](int* n) -> Routine { co_await WaitSeconds{0.95}; ++*n; }(&scaled));
  host->StartCoroutine([](int* n) -> Routine { co_await WaitSecondsRealtime{0.95}; ++*n; }(&real));
  Time::SetTimeScale(0.5f);
  Step(10, 0.1);  // 1 s real, 0.5 s scaled
  EXPECT_EQ(scaled, 0);
  EXPECT_EQ(real, 1);
  // 18 frames of 0.05 scaled seconds make 0.9, still short of 0.95; two more make 1.0. Frame 19,
  // exactly on the limit, is not checked, so rounding cannot decide the result.
  Step(8, 0.1);
  EXPECT_EQ(scaled, 0);
  Step(2, 0.1);
  EXPECT_EQ(scaled, 1);
}

TEST_F(RoutineTest, WaitUntilTestsNowThenOncePerFrame) {
  bool flag = true;
  int passes = 0;
  host->StartCoroutine([](bool* f, int* n) -> Routine {
    co_await WaitUntil{[f] { return *f; }};
    ++*n;
    *f = false;
    // The flag has just been cleared, so the immediate test fails and this wait lasts until the
    // test sets the flag again.
    co_await WaitUntil{[f] { return *f; }};
    ++*n;
  }(&flag, &passes));
  EXPECT_EQ(passes, 1);  // already true: no frame passes
  Step(3);
  EXPECT_EQ(passes, 1);
  flag = true;
  Step();
  EXPECT_EQ(passes, 2);
}

TEST_F(RoutineTest, StopByHandleIgnoresEmptyAndDestroysFramesSilently) {
  bool destroyed = false;
  auto h = host->StartCoroutine([](bool* d) -> Routine {
    Guard g{d};
    while (true) co_await NextFrame{};
  }(&destroyed));
  host->StopCoroutine(nullptr);
  Step();
  EXPECT_FALSE(destroyed);
  host->StopCoroutine(h);
  // Checked without a Step in between: the frame is destroyed inside the StopCoroutine call.
  EXPECT_TRUE(destroyed);
  EXPECT_TRUE(h->Ended());
}

TEST_F(RoutineTest, RoutineStopsWhenItStopsItself) {
  Coroutine self;
  int after = 0;
  self = host->StartCoroutine([](Coroutine* me, int* n) -> Routine {
    // The first step runs inside StartCoroutine, before its result is assigned to self. Waiting
    // one frame makes sure that *me holds the handle when it is used.
    co_await NextFrame{};
    (*me)->Stop();
    ++*n;  // runs to the next suspension point, then the frames go
    co_await NextFrame{};
    ++*n;
  }(&self, &after));
  Step(3);
  EXPECT_EQ(after, 1);
}

TEST_F(RoutineTest, RoutinesDieWithDeactivatedOrDestroyedHost) {
  bool a = false, b = false;
  auto forever = [](bool* d) -> Routine {
    Guard g{d};
    while (true) co_await NextFrame{};
  };
  host->StartCoroutine(forever(&a));
  auto other = Object::Create("other")->AddComponent<Host>();
  other->StartCoroutine(forever(&b));
  host->gameObject()->SetActive(false);
  // Deactivation is checked at once, destruction only after a further step.
  EXPECT_TRUE(a);
  Destroy(other->gameObject());
  Step();
  EXPECT_TRUE(b);
  // Starting on an inactive object does nothing.
  EXPECT_EQ(host->StartCoroutine(forever(&a)), nullptr);
}

TEST_F(RoutineTest, StopAllCoroutinesOfOneComponent) {
  int n = 0;
  auto count = [](int* c) -> Routine {
    while (true) {
      co_await NextFrame{};
      ++*c;
    }
  };
  host->StartCoroutine(count(&n));
  host->StartCoroutine(count(&n));
  Step();
  EXPECT_EQ(n, 2);
  host->StopAllCoroutines();
  Step();
  EXPECT_EQ(n, 2);
}

TEST_F(RoutineTest, ExceptionIsLoggedAndEndsTheRoutine) {
  std::vector<std::string> errors;
  int id = Log::AddListener([&](LogLevel l, const std::string& m) {
    if (l == LogLevel::Error) errors.push_back(m);
  });
  auto h = host->StartCoroutine([]() -> Routine {
    co_await NextFrame{};
    throw std::runtime_error("boom");
  }());
  Step();
  // The listener refers to the local errors vector, so it has to be removed before the test
  // returns.
  Log::RemoveListener(id);
  EXPECT_TRUE(h->Ended());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("boom"), std::string::npos);
}

TEST_F(RoutineTest, RunSynchronouslyPassesFrameWaitsAndPollsOperations) {
  auto op = std::make_shared<AsyncOperation>();
  // The operation is completed by work posted to the main thread, which is the thread blocked in
  // RunSynchronously. That call must run posted work while it polls, or the second increment would
  // not come.
  ThreadPool::Shared().Submit([op] { MainThread::Post([op] { op->SetDone(); }); });
  int steps = 0;
  RunSynchronously([](std::shared_ptr<AsyncOperation> o, int* n) -> Routine {
    co_await NextFrame{};
    co_await WaitSeconds{100};
    ++*n;
    co_await o;
    ++*n;
  }(op, &steps));
  EXPECT_EQ(steps, 2);
  EXPECT_TRUE(op->isDone());
  EXPECT_EQ(Time::frameCount(), 0);
}

TEST_F(RoutineTest, EndOfFrameFromEndOfFramePhaseWaitsForNextFrame) {
  host->StartCoroutine([]() -> Routine {
    co_await EndOfFrame{};
    Trace().push_back("eof1");
    // Awaited while the end-of-frame phase is already running; resuming in that same phase would
    // put eof2 into the first frame's trace.
    co_await EndOfFrame{};
    Trace().push_back("eof2");
  }());
  Step();
  EXPECT_EQ(Trace(), (std::vector<std::string>{"Update", "LateUpdate", "eof1"}));
  Step();
  EXPECT_EQ(Trace().back(), "eof2");
}
