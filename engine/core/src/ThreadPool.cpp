/*
 * Runs submitted jobs on a fixed set of detached worker threads, and separately queues actions for
 * whichever thread calls RunPending. Workers take jobs in the order of submission, but may finish
 * them in another. The pool and the action queue are made on first use and never destroyed, so
 * detached threads can use them until the process ends.
 */
#include "engine/ThreadPool.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {
namespace {

// Set during static initialisation, so it holds the id of the thread that performs it.
const std::thread::id g_mainThread = std::this_thread::get_id();

struct Pool {
  std::mutex m;
  std::condition_variable cv, idle;
  std::deque<std::function<void()>> jobs;
  std::vector<std::thread> threads;
  int busy = 0;
  Pool() {
    // hardware_concurrency may return 0 when unknown, which gives 2 threads; 16 gives 8.
    unsigned n = std::clamp(std::thread::hardware_concurrency(), 2u, 8u);
    for (unsigned i = 0; i < n; ++i) {
      threads.emplace_back([this] {
        while (true) {
          std::function<void()> job;
          {
            std::unique_lock lock(m);
            cv.wait(lock, [this] { return !jobs.empty(); });
            job = std::move(jobs.front());
            jobs.pop_front();
            // Raised under the same lock as the pop, so WaitIdle cannot see an empty queue while a
            // job is in hand but uncounted.
            ++busy;
          }
          job();
          {
            std::lock_guard lock(m);
            --busy;
          }
          idle.notify_all();
        }
      });
      threads.back().detach();
    }
  }
};

struct Queue {
  std::mutex m;
  std::vector<std::function<void()>> actions;
};
Queue& MainQueue() {
  static Queue* q = new Queue();
  return *q;
}

}  // namespace

ThreadPool& ThreadPool::Shared() {
  static ThreadPool p;
  return p;
}

static Pool& ThePool() {
  static Pool* p = new Pool();
  return *p;
}

void ThreadPool::Submit(std::function<void()> work) {
  auto& p = ThePool();
  {
    std::lock_guard lock(p.m);
    p.jobs.push_back(std::move(work));
  }
  p.cv.notify_one();
}

// Must not be called from a job: that job itself keeps `busy` above 0.
void ThreadPool::WaitIdle() {
  auto& p = ThePool();
  std::unique_lock lock(p.m);
  p.idle.wait(lock, [&p] { return p.jobs.empty() && p.busy == 0; });
}

void MainThread::Post(std::function<void()> action) {
  auto& q = MainQueue();
  std::lock_guard lock(q.m);
  q.actions.push_back(std::move(action));
}

void MainThread::RunPending() {
  std::vector<std::function<void()>> now;
  {
    auto& q = MainQueue();
    std::lock_guard lock(q.m);
    // The actions run without the lock, so they may call Post; what they add waits for the next
    // RunPending.
    now.swap(q.actions);
  }
  for (auto& a : now) a();
}

bool MainThread::IsMainThread() { return std::this_thread::get_id() == g_mainThread; }

}  // namespace engine
