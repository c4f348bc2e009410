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

// Debug check of the main-thread rule (object creation, the frame step, texture uploads):
// on in debug builds and in the sanitizer build (VIEWER_DEBUG_ASSERTS).
#if !defined(NDEBUG) || defined(VIEWER_DEBUG_ASSERTS)
#include <cstdio>
#include <cstdlib>
#define ENGINE_ASSERT_MAIN_THREAD(what)                                                  \
  do {                                                                                    \
    if (!::engine::MainThread::IsMainThread()) {                                          \
      std::fprintf(stderr, "%s:%d: %s off the main thread\n", __FILE__, __LINE__, what); \
      std::abort();                                                                       \
    }                                                                                     \
  } while (0)
#else
#define ENGINE_ASSERT_MAIN_THREAD(what) ((void)0)
#endif
