#pragma once
// A fixed pool of worker threads, and the main-thread action queue that hands results back:
// MainThread::Post may be called from any thread; the queue runs once per frame.
#include <functional>

namespace engine {

class ThreadPool {
 public:
  static ThreadPool& Shared();
  void Submit(std::function<void()> work);
  // Blocks until every submitted job has run (tests, shutdown).
  void WaitIdle();
};

class MainThread {
 public:
  static void Post(std::function<void()> action);
  // Runs what is queued now (actions posted meanwhile wait for the next call).
  static void RunPending();
  static bool IsMainThread();
};

}  // namespace engine
