#include <gtest/gtest.h>

#include "engine/Delegate.h"

using namespace engine;

namespace {
struct Listener {
  std::vector<int>* log;
  int id;
  void On(int v) { log->push_back(id * 100 + v); }
};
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
  CallbackKey selfKey;
  selfKey = d.Add([&] {
    ++calls;
    d.Add([&] { calls += 10; });
    d.Remove(selfKey);
  });
  d();
  EXPECT_EQ(calls, 1);
  d();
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
