/*
 * Checks tasks that run at once up to their first wait and are then resumed by Step. Results and
 * exceptions travel to the awaiting task, and a spawned task without an awaiter has its error
 * logged. The last test follows a worker's result, which is posted to the main thread and
 * delivered by the next step.
 */
#include "EngineFixture.h"
#include "engine/Log.h"
#include "engine/Task.h"
#include "engine/ThreadPool.h"

using namespace engine;

class TaskTest : public EngineTest {};

namespace {
// Takes one frame per loop pass, so AfterFrames(2) gives 20 in the second step; with 0 it would
// finish without waiting.
Task<int> AfterFrames(int frames) {
  for (int i = 0; i < frames; ++i) co_await NextFrame{};
  co_return frames * 10;
}
}  // namespace

TEST_F(TaskTest, StartsAtOnceAndResumesOnLaterFrames) {
  int seen = -1;
  auto outer = [](int* out) -> Task<> {
    *out = 0;
    int v = co_await AfterFrames(2);
    *out = v;
  }(&seen);
  EXPECT_EQ(seen, 0);
  EXPECT_FALSE(outer.IsCompleted());
  Step();
  EXPECT_EQ(seen, 0);
  Step();
  EXPECT_EQ(seen, 20);
  EXPECT_TRUE(outer.IsCompleted());
}

TEST_F(TaskTest, DelayEndsWithCancellationWhenTokenIsCancelled) {
  CancellationTokenSource cts;
  bool cancelled = false, finished = false;
  auto t = [](CancellationToken tok, bool* c, bool* f) -> Task<> {
    try {
      co_await Delay{10000, tok};
      *f = true;
    } catch (const OperationCanceled&) {
      *c = true;
    }
  }(cts.Token(), &cancelled, &finished);
  Step(3);
  EXPECT_FALSE(cancelled);
  cts.Cancel();
  Step();
  EXPECT_TRUE(cancelled);
  EXPECT_FALSE(finished);
}

TEST_F(TaskTest, DelayUsesRealTime) {
  bool done = false;
  auto t = [](bool* d) -> Task<> {
    co_await Delay{250};
    *d = true;
  }(&done);
  // Two steps make 200 ms, short of the 250 ms delay; the third makes 300 ms.
  Step(2, 0.1);
  EXPECT_FALSE(done);
  Step(1, 0.1);
  EXPECT_TRUE(done);
}

TEST_F(TaskTest, ErrorsReachTheAwaiterAndDetachedErrorsAreLogged) {
  auto failing = []() -> Task<int> {
    co_await NextFrame{};
    throw std::runtime_error("bad");
  };
  std::vector<std::string> errors;
  int id = Log::AddListener([&](LogLevel l, const std::string& m) {
    if (l == LogLevel::Error) errors.push_back(m);
  });
  // Awaited and caught, from a temporary or from a named task dropped afterwards: the
  // awaiter handled it, nothing is logged.
  std::vector<std::string> caught;
  auto t = [&]() -> Task<> {
    try {
      co_await failing();
    } catch (const std::exception& e) {
      caught.push_back(e.what());
    }
    try {
      auto named = failing();
      co_await named;
    } catch (const std::exception& e) {
      caught.push_back(e.what());
    }
  }();
  // The two failing tasks run one after the other and each waits one frame, hence two steps.
  Step(2);
  EXPECT_EQ(caught, (std::vector<std::string>{"bad", "bad"}));
  // The streamed message is evaluated only when the check fails, so front() is not called on an
  // empty vector.
  EXPECT_TRUE(errors.empty()) << errors.front();

  Spawn(failing());
  Spawn([]() -> Task<> {
    co_await NextFrame{};
    throw OperationCanceled();
  }());
  Step();
  Log::RemoveListener(id);
  ASSERT_EQ(errors.size(), 1u);  // the cancellation is silent
  EXPECT_NE(errors[0].find("bad"), std::string::npos);
}

TEST_F(TaskTest, CancelAfterTimesOutByTheWallClock) {
  CancellationTokenSource cts;
  cts.CancelAfter(0);
  // No Step comes before this check: a timeout of zero has to take effect without a frame passing.
  EXPECT_TRUE(cts.IsCancellationRequested());
  EXPECT_THROW(cts.Token().ThrowIfCancellationRequested(), OperationCanceled);
  EXPECT_FALSE(CancellationToken::None().IsCancellationRequested());
}

TEST_F(TaskTest, WorkerResultReachesMainThreadInTheNextFrame) {
  int result = 0;
  ThreadPool::Shared().Submit([&result] {
    EXPECT_FALSE(MainThread::IsMainThread());
    MainThread::Post([&result] { result = 7; });
  });
  // Makes sure the worker has already posted its callback. The 0 checked next then means that the
  // callback is waiting for a frame, not that the worker is late.
  ThreadPool::Shared().WaitIdle();
  EXPECT_EQ(result, 0);
  Step();
  EXPECT_EQ(result, 7);
}
