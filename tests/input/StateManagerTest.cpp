// Named input states: state-change callbacks and their order, per-state delivery, and the
// slot rules for subscribing and unsubscribing.
#include "InputFixture.h"

using namespace inputtest;
using Varnok::State;

namespace {

class StateManagerTest : public ::testing::Test {
 protected:
  void SetUp() override { StateManager::Reset(); }
  void TearDown() override { StateManager::Reset(); }
};

TEST_F(StateManagerTest, ChangingStateRunsToCallbacksThenFromToCallbacksAndNothingForTheSameState) {
  std::vector<std::string> calls;
  StateManager::SubscribeToStateChangeEvent("Default", "HUD", [&] { calls.push_back("Default->HUD"); });
  StateManager::SubscribeToStateChangeEvent("HUD", [&] {
    calls.push_back("to HUD, current " + StateManager::CurrentStateName());
  });
  StateManager::SubscribeToStateChangeEvent("Default", [&] { calls.push_back("to Default"); });

  StateManager::SetState("Default");  // already current
  EXPECT_TRUE(calls.empty());
  StateManager::SetState("HUD");
  EXPECT_EQ(calls, (std::vector<std::string>{"to HUD, current HUD", "Default->HUD"}));
  calls.clear();
  StateManager::SetState("HUD");
  EXPECT_TRUE(calls.empty());
  StateManager::SetState("Default");
  EXPECT_EQ(calls, (std::vector<std::string>{"to Default"}));

  // A state nobody has heard of is made, and nothing runs.
  calls.clear();
  EXPECT_FALSE(StateManager::HasState("Menu"));
  StateManager::SetState("Menu");
  EXPECT_TRUE(StateManager::HasState("Menu"));
  EXPECT_EQ(StateManager::CurrentStateName(), "Menu");
  EXPECT_TRUE(calls.empty());
}

TEST_F(StateManagerTest, InputGoesOnlyToTheCurrentState) {
  int taps = 0;
  StateManager::SubscribeToStateInputEvent<InputEventArgs>(InputType::Tap, [&](InputEventArgs) { ++taps; }, {"HUD"});
  StateManager::HandleInput(InputType::Tap, InputEventArgs(0, false, 0, false));
  EXPECT_EQ(taps, 0);
  StateManager::SetState("HUD");
  StateManager::HandleInput(InputType::Tap, InputEventArgs(0, false, 0, false));
  EXPECT_EQ(taps, 1);
  // Another input type of the same state has its own slot.
  StateManager::HandleInput(InputType::Hold, InputEventArgs(0, false, 0, false));
  EXPECT_EQ(taps, 1);
}

TEST_F(StateManagerTest, SlotsCountSubscriptionsAndReplaceCallbacksOfAnotherKind) {
  State state;
  int bound = 0, plain = 0;
  struct Counter {
    int* n;
    void On(InputEventArgs) { ++*n; }
  } counter{&bound};
  auto cb = engine::Bind(&counter, &Counter::On);
  state.SubscribeToInputEvent<InputEventArgs>(InputType::Tap, cb);
  state.SubscribeToInputEvent<InputEventArgs>(InputType::Tap, cb);
  state.HandleInput(InputType::Tap, InputEventArgs());
  EXPECT_EQ(bound, 2);  // subscribed twice: runs twice
  state.UnsubscribeFromInputEvent<InputEventArgs>(InputType::Tap, cb);
  state.HandleInput(InputType::Tap, InputEventArgs());
  EXPECT_EQ(bound, 3);  // unsubscribed once: one left

  // Unsubscribing something never subscribed changes nothing.
  struct Other {
    void On(InputEventArgs) {}
  } other;
  state.UnsubscribeFromInputEvent<InputEventArgs>(InputType::Tap, engine::Bind(&other, &Other::On));
  state.HandleInput(InputType::Tap, InputEventArgs());
  EXPECT_EQ(bound, 4);

  // A no-argument callback takes the slot over; an argument event then finds nothing.
  state.SubscribeToInputEvent(InputType::Tap, engine::Callback<void()>([&] { ++plain; }));
  state.HandleInput(InputType::Tap, InputEventArgs());
  state.HandleInput(InputType::Tap);
  EXPECT_EQ(bound, 4);
  EXPECT_EQ(plain, 1);

  // An input type outside the enumeration has no slot.
  EXPECT_THROW(state.HandleInput(static_cast<InputType>(42)), std::out_of_range);
}

TEST_F(StateManagerTest, UnsubscribingFromAnUnknownStateCreatesItAndAThrowingCallbackStopsTheRest) {
  StateManager::UnsubscribeFromStateInputEvent<InputEventArgs>(InputType::Tap, engine::CallbackKey{}, {"Keyboard"});
  EXPECT_TRUE(StateManager::HasState("Keyboard"));

  int after = 0;
  StateManager::SubscribeToStateInputEvent<InputEventArgs>(
      InputType::End, [](InputEventArgs) { throw std::runtime_error("boom"); }, {"Default"});
  StateManager::SubscribeToStateInputEvent<InputEventArgs>(InputType::End, [&](InputEventArgs) { ++after; },
                                                           {"Default"});
  EXPECT_THROW(StateManager::HandleInput(InputType::End, InputEventArgs()), std::runtime_error);
  EXPECT_EQ(after, 0);
}

}  // namespace
