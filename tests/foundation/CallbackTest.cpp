/*
 * Checks how a delegate behaves when it is raised through the two extension classes. The tests
 * keep state in locals that the subscribers capture by reference, so a subscriber can change the
 * very delegate that is being raised. They pin down which subscribers still run, what an exception
 * leaves behind and when the variable is cleared.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "foundation/Extensions/ActionExtentions.h"

using Varnok::ActionExtentions;
using Event = engine::Delegate<void(int)>;

namespace {

TEST(RaiseEvents, SubscriptionsRunInOrderOnTheListAsItStoodWhenTheRaiseBegan) {
  Event e;
  std::vector<std::string> calls;
  // Declared before the first lambda so it can be captured by reference; it gets its value only
  // when b is added, before the raise.
  engine::CallbackKey bKey;
  e += [&](int v) {
    calls.push_back("a" + std::to_string(v));
    e += [&](int w) { calls.push_back("late" + std::to_string(w)); };
    e.Remove(bKey);
  };
  bKey = e.Add([&](int v) { calls.push_back("b" + std::to_string(v)); });

  ActionExtentions::InvokeIfNotNull(e, 1);
  // Although a removed b and added a late subscriber before b's turn, b still runs and late does
  // not.
  EXPECT_EQ(calls, (std::vector<std::string>{"a1", "b1"}));

  calls.clear();
  e = nullptr;
  ActionExtentions::InvokeIfNotNull(e, 2);  // unset: nothing
  EXPECT_TRUE(calls.empty());
}

TEST(RaiseEvents, AFailingSubscriberStopsTheRaiseAndTheErrorReachesTheRaiser) {
  Event e;
  std::vector<int> calls;
  e += [&](int) { calls.push_back(1); };
  e += [&](int) { throw std::runtime_error("boom"); };
  e += [&](int) { calls.push_back(3); };
  EXPECT_THROW(ActionExtentions::InvokeIfNotNull(e, 0), std::runtime_error);
  // The 3 is missing because the exception ends the loop before the third subscriber.
  EXPECT_EQ(calls, std::vector<int>{1});
}

TEST(RaiseEvents, InvokeAndClearClearsTheVariableWithWhatSubscribersAdded) {
  Event field;
  int first = 0, added = 0;
  field += [&](int v) {
    first += v;
    // Added to the variable during the raise, so it neither runs nor survives the clearing that
    // follows.
    field += [&](int) { ++added; };
  };
  ActionExtentions::InvokeAndClear(field, field, 5);
  EXPECT_EQ(first, 5);
  EXPECT_EQ(added, 0);
  EXPECT_FALSE(field);

  // An unset callback leaves the variable alone, even when it has been subscribed since.
  Event readBefore = field;
  field += [&](int) { ++added; };
  ActionExtentions::InvokeAndClear(readBefore, field, 1);
  EXPECT_EQ(field.Count(), 1u);
  EXPECT_EQ(added, 0);
}

TEST(RaiseEvents, InvokeAndClearKeepsTheSubscriptionsWhenASubscriberFails) {
  engine::Delegate<void()> field;
  field += [] { throw std::runtime_error("boom"); };
  EXPECT_THROW(ActionExtentions::InvokeAndClear(field, field), std::runtime_error);
  // Clearing comes after the raise, so an exception skips it.
  EXPECT_EQ(field.Count(), 1u);
}

TEST(RaiseEvents, InActionPassesTheArgumentWithoutCopying) {
  struct Big {
    std::vector<int> data = std::vector<int>(100, 7);
  };
  Big original;
  const Big* seen = nullptr;
  Varnok::InAction<Big> action;
  action += [&](const Big& b) { seen = &b; };
  Varnok::InActionExtensions::InvokeIfNotNull(action, original);
  // Comparing addresses proves that the subscriber saw the caller's own object; a copy would hold
  // equal data elsewhere.
  EXPECT_EQ(seen, &original);
}

}  // namespace
