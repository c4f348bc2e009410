/*
 * Checks whether a player's galleries match the local library, and the events of a session search.
 * MakeGallery builds galleries in memory, and the fixture hands them to GalleriesMatch through its
 * GalleryLibrary hook. From there the match data travels as JSON, either straight into TestMatch
 * or through a player's custom property. The hook is static and refers to the fixture, so it has
 * to be reset before the fixture goes. The search request is tested alone, through its three
 * events and the fields they accompany.
 */
#include <gtest/gtest.h>

#include "Networking/DormantSessionPieces.h"
#include "records/Remote/RemoteGallery.h"
#include "records/Remote/RemotePanoramic.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/Pano.h"

using namespace Networking;
using Varnok::Pano::Gallery;

namespace {
// The gallery is constructed with an empty list and the panos are appended afterwards, in the
// order given. That order matters, since matching compares it. A pano's timestamp is set on the
// pano itself, not on its record.
std::shared_ptr<Gallery> MakeGallery(const std::string& id, const std::string& ts, ::SpaceType space,
                                     std::vector<std::pair<std::string, std::string>> panos) {
  RemoteGallery record;
  record.Id = id;
  record.Timestamp = ts;
  record.GallerySpaceType = space;
  auto g = std::make_shared<Gallery>(record, std::vector<std::shared_ptr<Varnok::Pano::PanoramicContent>>{}, nullptr,
                                     nullptr);
  for (auto& [pid, pts] : panos) {
    RemotePanoramic rp;
    rp.Id = pid;
    auto p = std::make_shared<Varnok::Pano::Pano>(rp, true);
    p->Timestamp = pts;
    g->Panoramics.push_back(p);
  }
  return g;
}

class GalleriesMatchTest : public ::testing::Test {
 protected:
  std::vector<std::shared_ptr<Gallery>> library;
  void SetUp() override {
    library = {MakeGallery("user", "1", ::SpaceType::UserSpace, {{"u1", "1"}}),
               MakeGallery("group", "7", ::SpaceType::GroupSpace, {{"g1", "3"}}),
               MakeGallery("public", "5", ::SpaceType::PublicSpace, {{"p1", "1"}, {"p2", "2"}})};
    // The hook returns the library as it is at the time of each call, so a test can change it
    // midway, as clearing it does below.
    GalleriesMatch::GalleryLibrary = [this] { return library; };
  }
  void TearDown() override { GalleriesMatch::Reset(); }
};
}  // namespace

TEST_F(GalleriesMatchTest, LocalDataListsPublicThenGroupGalleriesAndRoundTrips) {
  auto local = GalleriesMatch::GetLocalMatchData();
  ASSERT_EQ(local.Galleries.size(), 2u);
  // The public gallery comes first although the library holds it last, and the user-space gallery
  // is left out.
  EXPECT_EQ(local.Galleries[0].Id, "public");
  EXPECT_EQ(local.Galleries[0].Panos.size(), 2u);
  EXPECT_EQ(local.Galleries[1].Id, "group");
  auto parsed = GalleriesMatch::Parse(GalleriesMatch::GetMatchDataJson());
  ASSERT_TRUE(parsed);
  // Writing to JSON and parsing back must lose nothing, or a player would fail to match their own
  // library.
  EXPECT_TRUE(parsed->Galleries == local.Galleries);
  EXPECT_TRUE(GalleriesMatch::TestMatch(GalleriesMatch::GetMatchDataJson()));
}

TEST_F(GalleriesMatchTest, TestMatchCases) {
  const std::string group = R"({"Id":"group","Timestamp":"7","Panos":[{"Id":"g1","Timestamp":"3"}]})";
  // The keys stand in a different order from those in `group`, so the cases also show that key
  // order has no influence.
  const std::string pub =
      R"({"Panos":[{"Id":"p1","Timestamp":"1"},{"Timestamp":"2","Id":"p2"}],"Timestamp":"5","Id":"public"})";
  struct Case {
    std::string json;
    bool expected;
  };
  // Additional galleries and any order of galleries are accepted. A missing gallery, a differing
  // gallery timestamp or a changed order of panos is not.
  const Case cases[] = {
      {"not json", false},
      {"[1,2]", false},
      {R"({"Galleries":"x"})", false},
      {R"({"Galleries":[)" + pub + "," + group + "]}", true},
      {R"({"Galleries":[{"Id":"extra","Timestamp":"1","Panos":[]},)" + group + "," + pub + "]}", true},
      {R"({"Galleries":[)" + group + "]}", false},  // the public gallery is missing
      {R"({"Galleries":[)" + group + R"(,{"Id":"public","Timestamp":"6","Panos":[{"Id":"p1","Timestamp":"1"},{"Id":"p2","Timestamp":"2"}]}]})",
       false},  // another version
      {R"({"Galleries":[)" + group + R"(,{"Id":"public","Timestamp":"5","Panos":[{"Id":"p2","Timestamp":"2"},{"Id":"p1","Timestamp":"1"}]}]})",
       false},  // panos in another order
  };
  for (const auto& c : cases) EXPECT_EQ(GalleriesMatch::TestMatch(c.json), c.expected) << c.json;

  library.clear();  // nothing required: every parsable text matches
  EXPECT_TRUE(GalleriesMatch::TestMatch(R"({"Galleries":[]})"));
  // Even with nothing required the text must still parse.
  EXPECT_FALSE(GalleriesMatch::TestMatch("{"));
}

TEST_F(GalleriesMatchTest, PlayerPropertyDecides) {
  Player player;
  // A player who has not published the property does not fulfil the condition.
  EXPECT_FALSE(GalleriesMatch::IsFulfilledForPlayer(player));
  player.SetCustomProperty(GalleriesMatch::GALLERIES_KEY, GalleriesMatch::GetMatchDataJson());
  EXPECT_TRUE(GalleriesMatch::IsFulfilledForPlayer(player));
  // A value that is not a string counts as unfulfilled as well.
  player.SetCustomProperty(GalleriesMatch::GALLERIES_KEY, 3);
  EXPECT_FALSE(GalleriesMatch::IsFulfilledForPlayer(player));
  // True for the very player who has just failed the gallery check, so that check is not among the
  // prerequisites asked here.
  EXPECT_TRUE(SessionJoinPrerequisite::AreAllFulfilledForPlayer(player));
  GalleriesMatch::ContentMatchData a{"a", "1"}, b{"a", "1"};
  EXPECT_EQ(a.Hash(), b.Hash());
  // Empty fields give the hash 0, so 0 is an ordinary result here and not an error.
  EXPECT_EQ((GalleriesMatch::ContentMatchData{"", ""}).Hash(), 0u);
}

TEST(SessionSearchRequestTest, FoundLostAndCancel) {
  SessionSearchRequest request("gallery", "key");
  int found = 0, lost = 0, canceled = 0;
  request.E_Found += [&] { ++found; };
  request.E_Lost += [&] { ++lost; };
  request.E_Canceled += [&](SessionSearchRequest& r) {
    ++canceled;
    EXPECT_EQ(&r, &request);
  };
  request.SetAsFound({"room-1", {}});
  EXPECT_TRUE(request.FoundSession);
  EXPECT_EQ(request.FoundSessionName, "room-1");
  ASSERT_TRUE(request.FoundSessionObject);
  // Losing the session clears the flag, the name and the object together, so nothing of room-1
  // remains.
  request.SetAsLost();
  EXPECT_FALSE(request.FoundSession);
  EXPECT_TRUE(request.FoundSessionName.empty());
  EXPECT_FALSE(request.FoundSessionObject);
  request.SetAsFound({"room-2", {}});
  // Cancelling a found session clears the flag but raises only the cancel event: the lost count
  // stays at 1, from the earlier SetAsLost.
  request.Cancel();
  EXPECT_FALSE(request.FoundSession);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(lost, 1);
  EXPECT_EQ(canceled, 1);
}
