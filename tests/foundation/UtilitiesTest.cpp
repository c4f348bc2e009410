/*
 * Exercises small independent helpers: lock reasons, rounding and easing, priority sorting, colour
 * parsing, component search, the interface table, pairs, events and time stamps. Most tests need
 * no engine and call the helper directly; the component search uses the fixture because it builds
 * an object tree. Colour errors are read back through a log recorder. Interface registrations last
 * for the whole process, so that test uses interface types of its own.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "FoundationFixture.h"
#include "foundation/Utils/Locker.h"
#include "foundation/Utils/Utilities.h"

using namespace Varnok;

namespace {

TEST(LockSets, EachReasonIsLockedAndUnlockedOnItsOwn) {
  Locker locker;
  EXPECT_FALSE(locker.IsLocked());
  locker.Unlock(Locks::Tutorial);  // never set: nothing changes
  EXPECT_EQ(locker.Locks(), Locks::None);

  locker.Lock(Locks::PanoLoading);
  locker.Lock(Locks::ViewingFloorPlan);
  // Takes away one reason only; the locker stays locked while another remains.
  locker.Unlock(Locks::PanoLoading);
  EXPECT_TRUE(locker.IsLocked());
  EXPECT_EQ(locker.Locks(), Locks::ViewingFloorPlan);
  locker.Unlock(Locks::SpectateMode);
  EXPECT_EQ(locker.Locks(), Locks::ViewingFloorPlan);
  locker.Unlock(Locks::ViewingFloorPlan);
  EXPECT_FALSE(locker.IsLocked());
}

TEST(MathHelpers, RoundStepsByATenthOverThePlacesWithHalvesToEven) {
  struct Case {
    float value;
    int places;
    float expected;
  };
  // The step is 0.1 / places, and places below 1 count as 1. For 0.125 and 2 places the step is
  // 0.05: 0.125 / 0.05 = 2.5, which goes to the even 2 and gives 0.1. For 0.175 it is 3.5, which
  // goes to 4 and gives 0.2. With 3 places, 3.333 is about 99.99 steps of 0.0333, so 100 steps
  // give 3.3333.
  const Case cases[] = {
      {0.123f, 2, 0.1f},  {0.125f, 2, 0.1f},  {0.175f, 2, 0.2f},   {0.975f, 2, 1.0f},
      {0.37f, 2, 0.35f},  {-0.125f, 2, -0.1f}, {0.25f, 1, 0.2f},   {0.35f, 1, 0.4f},
      {0.25f, 0, 0.2f},   {1.26f, -3, 1.3f},   {3.333f, 3, 3.3333333f},
  };
  for (auto& c : cases) EXPECT_FLOAT_EQ(MathHelper::Round(c.value, c.places), c.expected) << c.value << " " << c.places;
}

TEST(MathHelpers, QuadraticEaseInOutMeetsBothEndsInBothDirections) {
  EXPECT_FLOAT_EQ(MathHelper::QuadraticEaseInOut(0.5f, 0, 1), 0.5f);
  // The first half follows 2t², so 0.25 gives 0.125. The second half mirrors it as 1 - 2(1 - t)²,
  // so 0.75 gives 0.875.
  EXPECT_FLOAT_EQ(MathHelper::QuadraticEaseInOut(0.25f, 0, 1), 0.125f);
  EXPECT_FLOAT_EQ(MathHelper::QuadraticEaseInOut(0.75f, 0, 1), 0.875f);
  // The second pair runs downwards, so a formula that assumes from < to would fail.
  for (auto [from, to] : {std::pair{2.0f, 6.0f}, std::pair{6.0f, 2.0f}}) {
    EXPECT_FLOAT_EQ(MathHelper::QuadraticEaseInOut(0, from, to), from);
    EXPECT_FLOAT_EQ(MathHelper::QuadraticEaseInOut(1, from, to), to);
  }
}

struct Item : ISortable {
  int priority;
  explicit Item(int p) : priority(p) {}
  int Priority() const override { return priority; }
  // Null is enough, as the comparison here rests on priority alone.
  std::shared_ptr<engine::Object> gameObject() const override { return nullptr; }
};

TEST(Sorting, NoneSortsFirstThenAscendingPriority) {
  SortableComparer cmp;
  Item a(3), b(3), c(-1);
  EXPECT_EQ(cmp.Compare(&a, &a), 0);
  // Different objects with equal priority compare as equal; identity plays no part.
  EXPECT_EQ(cmp.Compare(&a, &b), 0);
  EXPECT_EQ(cmp.Compare(nullptr, &c), -1);
  EXPECT_EQ(cmp.Compare(&c, nullptr), 1);
  EXPECT_EQ(cmp.Compare(nullptr, nullptr), 0);
  EXPECT_LT(cmp.Compare(&c, &a), 0);

  std::vector<const ISortable*> list{&a, nullptr, &c};
  // The comparer also serves as the less-than predicate, and null comes ahead even of the negative
  // priority.
  std::stable_sort(list.begin(), list.end(), cmp);
  EXPECT_EQ(list, (std::vector<const ISortable*>{nullptr, &c, &a}));
}

TEST(Colors, ParseReadsHexPairsAndFallsBackToOpaqueBlack) {
  // Compares channels with a small tolerance, since pairs such as 80 become fractions of 255.
  auto near = [](engine::Color c, engine::Color e) {
    return std::abs(c.r - e.r) < 1e-6f && std::abs(c.g - e.g) < 1e-6f && std::abs(c.b - e.b) < 1e-6f &&
           std::abs(c.a - e.a) < 1e-6f;
  };
  EXPECT_TRUE(near(ColorHelper::Parse("#FF0000"), {1, 0, 0, 1}));
  // Lower-case digits are accepted, and a fourth pair sets alpha: hex 80 is 128, so 128/255.
  // Without it alpha is 1.
  EXPECT_TRUE(near(ColorHelper::Parse("#00ff0080"), {0, 1, 0, 128 / 255.0f}));

  foundationtest::LogRecorder log;
  // Three ways to be invalid: no leading #, a digit that is not hex, and a wrong number of digits.
  // Each returns opaque black and logs one error.
  EXPECT_TRUE(near(ColorHelper::Parse("FF0000"), {0, 0, 0, 1}));
  EXPECT_TRUE(near(ColorHelper::Parse("#GG0000"), {0, 0, 0, 1}));
  EXPECT_TRUE(near(ColorHelper::Parse("#FF00"), {0, 0, 0, 1}));
  auto lines = log.Lines();
  ASSERT_EQ(lines.size(), 3u);
  EXPECT_EQ(lines[0], std::make_pair(engine::LogLevel::Error, std::string("Invalid color string: FF0000")));
  EXPECT_EQ(lines[1].first, engine::LogLevel::Error);
  EXPECT_EQ(lines[2].first, engine::LogLevel::Error);

  // A long colour text from a document is quoted in part only.
  foundationtest::LogRecorder longLog;
  // Of the 100000 characters the log keeps the first 40 and adds "...".
  ColorHelper::Parse(std::string(100000, 'F'));
  ASSERT_EQ(longLog.Lines().size(), 1u);
  EXPECT_EQ(longLog.Lines()[0].second, "Invalid color string: " + std::string(40, 'F') + "...");
}

struct Rect : engine::Component {};

class Finder : public foundationtest::EngineTest {};

TEST_F(Finder, CollectsDescendantsInPreOrderButNotTheParent) {
  auto canvas = engine::Object::Create("canvas");
  // The root has a matching component too, so the results show that the search starts below it.
  canvas->AddComponent<Rect>();
  auto a = engine::Object::Create("a", canvas);
  auto a1 = engine::Object::Create("a1", a);
  auto b = engine::Object::Create("b", canvas);
  b->SetActive(false);  // inactive ones count too
  auto ra = a->AddComponent<Rect>();
  auto ra1 = a1->AddComponent<Rect>();
  auto rb = b->AddComponent<Rect>();
  b->AddComponent<Rect>();  // only the first on a node

  RecursiveComponentFinder<Rect> withNodes(canvas, true);
  // Depth first: a, then its child a1, then the sibling b. The node list below has the same order,
  // so equal indexes belong together.
  EXPECT_EQ(withNodes.GetResults(), (std::vector<std::shared_ptr<Rect>>{ra, ra1, rb}));
  ASSERT_NE(withNodes.GetTransforms(), nullptr);
  EXPECT_EQ(*withNodes.GetTransforms(), (std::vector<std::shared_ptr<engine::Object>>{a, a1, b}));

  RecursiveComponentFinder<Rect> plain(canvas, false);
  EXPECT_EQ(plain.GetResults().size(), 3u);
  // Without the flag there is no node list at all: null, not an empty one.
  EXPECT_EQ(plain.GetTransforms(), nullptr);
}

struct IService {
  virtual ~IService() = default;
};
struct ServiceA : IService {};
struct ServiceB : IService {};
struct IUnregistered {
  virtual ~IUnregistered() = default;
};

TEST(SmallUtilities, InterfaceTableAnswersWithTheFirstRegistration) {
  static const auto a = std::make_shared<ServiceA>();  // registrations last for the process
  static const auto b = std::make_shared<ServiceB>();
  InterfaceTable::RegisterObject<IService>(a);
  InterfaceTable::RegisterObject<IService>(b);
  // Neither the second service nor this repeated registration replaces the first entry.
  InterfaceTable::RegisterObject<IService>(a);
  EXPECT_EQ(InterfaceTable::GetInterface<IService>(), a);
  EXPECT_EQ((InterfaceTable::GetObject<ServiceA, IService>()), a);
  // The second service was registered, but only the first entry answers, and it is not a ServiceB.
  EXPECT_EQ((InterfaceTable::GetObject<ServiceB, IService>()), nullptr);
  EXPECT_EQ(InterfaceTable::GetInterface<IUnregistered>(), nullptr);
}

TEST(SmallUtilities, PairsEventHolderAndUnixTime) {
  auto t = Tuple<>::New(std::vector<int>{1}, std::string("b"));
  EXPECT_EQ(t.Item1, std::vector<int>{1});
  EXPECT_EQ(t.Item2, "b");

  int got = 0;
  engine::Delegate<void(int)> action;
  action += [&](int v) { got = v; };
  EventHolder<int> holder(action);
  holder.RunEvent(4);
  EXPECT_EQ(got, 4);
  // A holder without an action is allowed, and running it does nothing.
  EventHolder<int> empty(nullptr);
  EXPECT_NO_THROW(empty.RunEvent(1));

  long long now = std::time(nullptr);
  long long stamp = std::stoll(DateTimeHelper::NowInUnixFormat());
  // The stamp is whole seconds as decimal text; the margin covers the clock moving on between the
  // two readings.
  EXPECT_LE(std::llabs(stamp - now), 2);
}

}  // namespace
