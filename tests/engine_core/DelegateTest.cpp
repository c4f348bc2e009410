/*
 * Checks the multicast Delegate: subscribers run in the order they were added, and a raise works
 * on the list as it was when the raise began. Removal goes by key or by equality of callbacks,
 * which holds for the same object and method or the same function pointer, but not for two copies
 * of a lambda.
 */
#include <gtest/gtest.h>

#include "engine/Delegate.h"

using namespace engine;

namespace {
struct Listener {
  // The logged value tells who was called with what: id 2 raised with 1 logs 201.
  std::vector<int>* log;
  int id;
  void On(int v) { log->push_back(id * 100 + v); }
};

// Plain functions cannot capture, so they reach the test's log through this pointer. It is valid
// only while that test runs, which sets it first and clears it last.
std::vector<int>* freeLog = nullptr;
void First(int v) { freeLog->push_back(v); }
void Second(int v) { freeLog->push_back(10 * v); }
}  // namespace

TEST(Delegate, CallsInOrderOnSnapshotAndRemovesLastMatch) {
  std::vector<int> log;
  Listener a{&log, 1}, b{&log, 2};
  Delegate<void(int)> d;
  d += Bind(&a, &Listener::On);
  d += Bind(&b, &Listener::On);
  d += Bind(&a, &Listener::On);
  d(1);
  EXPECT_EQ(log, (std::vector<int>{101, 201, 101}));
  d -= Bind(&a, &Listener::On);  // the last A goes
  log.clear();
  d(2);
  EXPECT_EQ(log, (std::vector<int>{102, 202}));
  d -= Bind(&b, &Listener::On);
  d -= Bind(&b, &Listener::On);  // not subscribed: nothing
  log.clear();
  d(3);
  EXPECT_EQ(log, (std::vector<int>{103}));
}

TEST(Delegate, SubscriberChangesAffectOnlyLaterRaises) {
  Delegate<void()> d;
  int calls = 0;
  // Declared before Add because the lambda refers to it; the key is filled in by the time the
  // first raise runs.
  CallbackKey selfKey;
  selfKey = d.Add([&] {
    ++calls;
    d.Add([&] { calls += 10; });
    d.Remove(selfKey);
  });
  d();
  EXPECT_EQ(calls, 1);
  d();
  // The first raise added 1 and swapped the subscriber for its successor, which adds 10 in the
  // second: 1 + 10 = 11.
  EXPECT_EQ(calls, 11);
}

TEST(Delegate, ThrowingSubscriberStopsTheRaise) {
  Delegate<void()> d;
  int after = 0;
  d += [] { throw std::runtime_error("x"); };
  d += [&] { ++after; };
  EXPECT_THROW(d(), std::runtime_error);
  EXPECT_EQ(after, 0);
}

TEST(Delegate, FunctionPointersMatchByIdentityLambdasNever) {
  std::vector<int> log;
  freeLog = &log;
  Delegate<void(int)> d;
  d += &First;
  d += &Second;
  d += std::function<void(int)>(&First);
  d -= &First;  // the last First, the one inside the std::function
  d(1);
  EXPECT_EQ(log, (std::vector<int>{1, 10}));
  // A std::function holding a function pointer matches the bare pointer that was subscribed, and
  // the other way round above.
  d -= std::function<void(int)>(&Second);
  log.clear();
  d(2);
  EXPECT_EQ(log, (std::vector<int>{2}));

  auto lambda = [&](int v) { log.push_back(100 * v); };
  d += lambda;
  d -= lambda;  // another copy, another key: nothing goes
  log.clear();
  d(3);
  EXPECT_EQ(log, (std::vector<int>{3, 300}));

  using Fn = void (*)(int);
  const Callback<void(int)> none(Fn{nullptr}), alsoNone(Fn{nullptr});
  EXPECT_FALSE(static_cast<bool>(none));
  // Two empty callbacks do not count as equal.
  EXPECT_FALSE(none == alsoNone);
  EXPECT_TRUE(Callback<void(int)>(&First) == Callback<void(int)>(std::function<void(int)>(&First)));
  freeLog = nullptr;
}
