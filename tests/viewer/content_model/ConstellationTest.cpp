// Resolution of warps and transparent spots, and its upkeep as panos come and go.
#include <gtest/gtest.h>

#include "ViewerContentFixture.h"
#include "viewer/content_model/Pano.h"
#include "viewer/content_model/PanoramicContent.h"
#include "viewer/libraries/PanoLibrary.h"

using namespace Varnok::Pano;

namespace {

// Everything but the id is left empty, since matching goes by id. Two calls with the same id give
// distinct objects, which lets a test tell an older copy from a newer one by pointer.
std::shared_ptr<Pano> PanoWithId(const std::string& id) {
  return std::make_shared<Pano>(id, std::nullopt, PanoType::SphericalMonoStandard, nullptr, nullptr, nullptr, nullptr,
                                false, ContentAttribute::Hidden);
}

// The warp starts with an id and no destination pointer; the constellation fills the pointer in
// when a pano with that id turns up.
std::shared_ptr<Warp> WarpTo(const std::string& id) {
  auto warp = std::make_shared<Warp>();
  warp->DestinationId = id;
  return warp;
}

// Serves the three spot types alike, as they share the DestinationId member. The type must be
// named, because it cannot be deduced from the id.
template <class Spot>
std::shared_ptr<Spot> SpotTo(const std::string& id) {
  auto spot = std::make_shared<Spot>();
  spot->DestinationId = id;
  return spot;
}

// The constellation takes its lists through shared pointers, which may be null. T has to be
// spelled out by the caller, since a braced list gives nothing to deduce it from.
template <class T>
PanoConstellation::List<T> ListOf(std::vector<std::shared_ptr<T>> items) {
  return std::make_shared<std::vector<std::shared_ptr<T>>>(std::move(items));
}

// Two warps, a spot and a depth spot lead to "b"; one warp and a public spot lead to "c". The
// spots are declared before the constellation because it is initialised from them. The handler
// captures this, so a Fixture must not be copied or moved.
struct Fixture {
  std::shared_ptr<Warp> w1 = WarpTo("b"), w2 = WarpTo("c"), w3 = WarpTo("b");
  std::shared_ptr<TransparentSpot> spot = SpotTo<TransparentSpot>("b");
  std::shared_ptr<DepthmapTransparentSpot> depthSpot = SpotTo<DepthmapTransparentSpot>("b");
  std::shared_ptr<TransparentPublicSpot> publicSpot = SpotTo<TransparentPublicSpot>("c");
  PanoConstellation constellation{ListOf<Warp>({w1, w2, w3}), ListOf<TransparentSpot>({spot}),
                                  ListOf<DepthmapTransparentSpot>({depthSpot}),
                                  ListOf<TransparentPublicSpot>({publicSpot})};
  int updates = 0;
  Fixture() {
    constellation.E_OnUpdated += [this] { ++updates; };
  }
};

TEST(Constellation, SetupResolvesWarpsAndSpotsAndKeepsTheLatestCopy) {
  Fixture f;
  auto b = PanoWithId("b"), newerB = PanoWithId("b"), c = PanoWithId("c"), other = PanoWithId("x");
  // Both copies of "b" are passed and the later one wins for warps and spots. Nothing leads to
  // "x", so it does not become a connected panoramic.
  f.constellation.Setup({b, c, other, newerB});
  EXPECT_EQ(f.w1->DestinationPanoramic.lock(), newerB);
  EXPECT_EQ(f.w3->DestinationPanoramic.lock(), newerB);
  EXPECT_EQ(f.w2->DestinationPanoramic.lock(), c);
  EXPECT_EQ(f.spot->DestinationPano.lock(), newerB);
  EXPECT_EQ(f.depthSpot->DestinationPano.lock(), newerB);
  EXPECT_EQ(f.publicSpot->DestinationPano.lock(), c);
  // One entry per destination id, the later copy in the first one's place.
  ASSERT_EQ(f.constellation.ConnectedPanoramics().size(), 2u);
  EXPECT_EQ(f.constellation.ConnectedPanoramics()[0].lock(), newerB);
  EXPECT_EQ(f.constellation.ConnectedPanoramics()[1].lock(), c);
  // Setup raises no event; the counter moves on later additions and removals.
  EXPECT_EQ(f.updates, 0);
}

TEST(Constellation, AddingResolvesEveryWarpAndRemovingClearsEveryWarpAndSpot) {
  Fixture f;
  auto b = PanoWithId("b");
  f.constellation.Setup({b});
  f.spot->DestinationPano.reset();  // as if b came after Setup for the spots

  auto unrelated = PanoWithId("x");
  f.constellation.UpdateOnPanoAdded(unrelated);
  EXPECT_EQ(f.updates, 0);

  auto b2 = PanoWithId("b");
  // Same id, new object: w1 and w3 are moved from b to b2, and each raises its own event.
  f.constellation.UpdateOnPanoAdded(b2);
  EXPECT_EQ(f.updates, 2);  // once per warp
  EXPECT_EQ(f.w1->DestinationPanoramic.lock(), b2);
  EXPECT_EQ(f.w3->DestinationPanoramic.lock(), b2);
  EXPECT_FALSE(f.spot->DestinationPano.lock());  // an addition does not reach the spots
  EXPECT_EQ(f.depthSpot->DestinationPano.lock(), b);
  // Setup merges copies by id, but an addition appends one entry per matching warp: 1 + 2 = 3.
  EXPECT_EQ(f.constellation.ConnectedPanoramics().size(), 3u);  // b, then b2 twice

  f.updates = 0;
  // The addition left this spot on b, so it is pointed at b2 by hand to give the removal a spot to
  // clear.
  f.depthSpot->DestinationPano = b2;
  f.constellation.UpdateOnPanoRemoved(b2);
  // Removal raises a single event although it clears two warps. Both b2 entries go, 3 - 2 = 1, and
  // the older b stays listed.
  EXPECT_EQ(f.updates, 1);
  EXPECT_FALSE(f.w1->DestinationPanoramic.lock());
  EXPECT_FALSE(f.w3->DestinationPanoramic.lock());
  EXPECT_FALSE(f.depthSpot->DestinationPano.lock());
  ASSERT_EQ(f.constellation.ConnectedPanoramics().size(), 1u);
  EXPECT_EQ(f.constellation.ConnectedPanoramics()[0].lock(), b);

  // Removing c clears its warp and its public spot; a pano nothing leads to changes nothing.
  auto c = PanoWithId("c");
  f.constellation.Setup({c});
  // The counter is cleared after Setup, so the next two checks count the removals alone.
  f.updates = 0;
  f.constellation.UpdateOnPanoRemoved(unrelated);
  EXPECT_EQ(f.updates, 0);
  f.constellation.UpdateOnPanoRemoved(c);
  EXPECT_EQ(f.updates, 1);
  EXPECT_FALSE(f.publicSpot->DestinationPano.lock());
  EXPECT_FALSE(f.w2->DestinationPanoramic.lock());
}

TEST(Constellation, TheLibraryKeepsConstellationsCurrent) {
  // The engine is one shared instance, so it is reset before the library is made.
  engine::Engine::Get().Reset();
  PanoLibrary panos;
  auto a = PanoWithId("a");
  a->Warps = ListOf<Warp>({WarpTo("b"), WarpTo("b")});
  a->TransparentSpots = ListOf<TransparentSpot>({SpotTo<TransparentSpot>("b")});
  a->Setup();
  panos.Add(a);
  int updates = 0;
  // Subscribed after a was added, so the count covers just what b's arrival and departure cause.
  a->Constellation->E_OnUpdated += [&] { ++updates; };

  auto b = PanoWithId("b");
  b->Setup();
  panos.Add(b);
  // Adding b to the library reaches a's constellation, which has two warps to "b" and so reports
  // twice.
  EXPECT_EQ(updates, 2);
  EXPECT_EQ(a->Warps->at(1)->DestinationPanoramic.lock(), b);
  // A spot whose destination arrives after Setup stays unresolved.
  EXPECT_FALSE(a->TransparentSpots->at(0)->DestinationPano.lock());

  // A pano added later resolves against what is there, spots included.
  auto c = PanoWithId("c");
  c->Warps = ListOf<Warp>({WarpTo("b")});
  c->TransparentSpots = ListOf<TransparentSpot>({SpotTo<TransparentSpot>("b")});
  c->Setup();
  panos.Add(c);
  EXPECT_EQ(c->Warps->at(0)->DestinationPanoramic.lock(), b);
  EXPECT_EQ(c->TransparentSpots->at(0)->DestinationPano.lock(), b);

  updates = 0;
  EXPECT_TRUE(panos.Remove(b));
  // One event for both of a's warps; c's constellation is cleared as well but has no counter
  // attached.
  EXPECT_EQ(updates, 1);
  for (auto& warp : *a->Warps) EXPECT_FALSE(warp->DestinationPanoramic.lock());
  EXPECT_FALSE(c->Warps->at(0)->DestinationPanoramic.lock());
  EXPECT_FALSE(c->TransparentSpots->at(0)->DestinationPano.lock());

  // A removed pano no longer hears of additions.
  panos.Remove(c);
  // The same b returns. Pano a is still in the library and resolves again, while c was taken out
  // and keeps an empty destination.
  panos.Add(b);
  EXPECT_FALSE(c->Warps->at(0)->DestinationPanoramic.lock());
  EXPECT_EQ(a->Warps->at(0)->DestinationPanoramic.lock(), b);
}

TEST(Constellation, IsAReadOnlyListOfWarpsNeverMissingAList) {
  // Null lists are read as empty ones, so callers can iterate without a null check.
  PanoConstellation empty(nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(empty.Count(), 0u);
  EXPECT_TRUE(empty.TransparentSpots().empty());
  EXPECT_TRUE(empty.DepthmapTransparentSpots().empty());
  EXPECT_TRUE(empty.TransparentPublicSpots().empty());

  Fixture f;
  // Count and indexing cover the three warps, not the spots.
  EXPECT_EQ(f.constellation.Count(), 3u);
  EXPECT_EQ(f.constellation[1], f.w2);
  EXPECT_EQ(f.constellation.IndexOf(f.w3), 2);
  // Membership goes by pointer: a new warp with the same destination id is not in the list.
  EXPECT_FALSE(f.constellation.Contains(WarpTo("b")));
  std::vector<std::shared_ptr<Warp>> copy(4);
  // Three warps from offset 1 fill slots 1 to 3 of 4. From offset 2 they would need 5 slots, so
  // the copy throws.
  f.constellation.CopyTo(copy, 1);
  EXPECT_EQ(copy[1], f.w1);
  EXPECT_THROW(f.constellation.CopyTo(copy, 2), std::out_of_range);

  const std::vector<std::function<void()>> writes = {
      [&] { f.constellation.Add(WarpTo("z")); }, [&] { f.constellation.Clear(); },
      [&] { f.constellation.Remove(f.w1); },     [&] { f.constellation.RemoveAt(0); },
      [&] { f.constellation.Insert(0, f.w1); },  [&] { f.constellation.SetItem(0, f.w2); },
  };
  for (auto& write : writes) {
    try {
      write();
      ADD_FAILURE() << "a write went through";
    } catch (const std::logic_error& e) {
      // The text is compared because std::out_of_range is a logic_error too and would also be
      // caught here.
      EXPECT_STREQ(e.what(), "Only output operations are available on PanoConstellation");
    }
  }
  EXPECT_EQ(f.constellation.Count(), 3u);
  EXPECT_EQ(f.constellation[0], f.w1);
}

}  // namespace
