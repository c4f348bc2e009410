// Readers of session properties, the guided-session key and the room lookup.
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "SessionsFixture.h"

using namespace Networking;
using Model = Varnok::VrDevice::VrModel;

// The mode may arrive as an int, a byte, a float or text holding a number: 0 is CrossTour, 1
// TourOnly and 2 FreeRoam. A missing key, an empty value, other text or a number without a mode,
// such as 9, gives Sticky.
TEST(SharedExperienceNetExtensions, FollowModeAndReadersFallBackToTheirDefaults) {
  struct Case {
    PropertyTable props;
    FollowMode expected;
  };
  const Case cases[] = {
      {{}, FollowMode::Sticky},
      {{{"followMode", int32_t{2}}}, FollowMode::FreeRoam},
      {{{"followMode", uint8_t{1}}}, FollowMode::TourOnly},
      {{{"followMode", 0.0f}}, FollowMode::CrossTour},
      {{{"followMode", std::string("2")}}, FollowMode::FreeRoam},
      {{{"followMode", std::string("x")}}, FollowMode::Sticky},
      {{{"followMode", int32_t{9}}}, FollowMode::Sticky},
      {{{"followMode", PropertyValue{}}}, FollowMode::Sticky},
  };
  for (auto& c : cases) EXPECT_EQ(SharedExperienceNetExtensions::GetFollowMode(c.props), c.expected);
  EXPECT_EQ(SharedExperienceNetExtensions::GetPanoId(PropertyTable{}), "");
  // Only a missing panoId falls back to empty text; one of another type throws, so code that reads
  // rooms from outside has to be ready for it.
  EXPECT_THROW(SharedExperienceNetExtensions::GetPanoId(PropertyTable{{"panoId", int32_t{3}}}), std::bad_variant_access);
  Room room;
  EXPECT_EQ(SharedExperienceNetExtensions::GetVideoTime(room), 0.0f);
  EXPECT_FALSE(SharedExperienceNetExtensions::GetLandingAngleOverride(room));
  // Text that is not a number counts as no override, the same as a missing key.
  room.CustomProperties["LandingAngle"] = std::string("bad");
  EXPECT_FALSE(SharedExperienceNetExtensions::GetLandingAngleOverride(room));
}

TEST(SharedExperienceNetExtensions, DeviceModelOfAPlayer) {
  auto player = [](PropertyTable props) {
    engine::rooms::PlayerState s;
    s.CustomProperties = std::move(props);
    return Player(s);
  };
  // A null player is accepted and gives Unknown, so callers need no check of their own.
  EXPECT_EQ(SharedExperienceNetExtensions::GetVRDeviceModel(nullptr), Model::Unknown);
  auto cardboard = player({{"Platform", std::string("Cardboard")}});
  EXPECT_EQ(SharedExperienceNetExtensions::GetVRDeviceModel(&cardboard), Model::Cardboard);
  // Platform may hold the model's number as text as well as its name; names are matched with their
  // case, so "cardboard" below is not recognised.
  auto numbered = player({{"Platform", std::string("6")}});
  EXPECT_EQ(SharedExperienceNetExtensions::GetVRDeviceModel(&numbered), Model::HTCVive);
  auto unknownName = player({{"Platform", std::string("cardboard")}});
  EXPECT_EQ(SharedExperienceNetExtensions::GetVRDeviceModel(&unknownName), Model::Unknown);
  // Without a Platform the IsNativeUser flag decides: true gives Unknown, while false or no flag
  // at all gives Web.
  auto native = player({{"IsNativeUser", true}});
  EXPECT_EQ(SharedExperienceNetExtensions::GetVRDeviceModel(&native), Model::Unknown);
  auto web = player({{"IsNativeUser", false}});
  EXPECT_EQ(SharedExperienceNetExtensions::GetVRDeviceModel(&web), Model::Web);
  auto bare = player({});
  EXPECT_EQ(SharedExperienceNetExtensions::GetVRDeviceModel(&bare), Model::Web);
  EXPECT_EQ(SharedExperienceNetExtensions::GetSEVersion(bare), 1);
}

// A name of its own for this group of tests; the set-up and the gallery helper come from
// SessionsTest.
class GuidedKeyTest : public SessionsTest {};

TEST_F(GuidedKeyTest, TheKeyComesFromTheGalleryThenTheUserThenTheSpace) {
  auto key = [](std::shared_ptr<Varnok::Pano::Gallery> g) { return SharedExperienceNetExtensions::GetGuidedSessionKey(g); };
  // Free roaming has no guided session, so the key is empty even though the gallery has an id.
  auto free = MakeGallery("g", {}, FollowMode::FreeRoam);
  EXPECT_EQ(key(free), "");
  auto cross = MakeGallery("g", {}, FollowMode::CrossTour);  // kept as TourOnly by the record
  EXPECT_EQ(key(cross), "g");
  // Set directly on the object, because the record turns CrossTour into TourOnly and this branch
  // could not be reached through it.
  cross->ForcedFollowMode = FollowMode::CrossTour;
  EXPECT_EQ(key(cross), "g");  // no parent: its own id
  // In CrossTour the parent's id is the key, so galleries under one project share a session.
  cross->ParentId = "project";
  EXPECT_EQ(key(cross), "project");
  // With no forced mode on either side the space decides: a public space gives no key, otherwise
  // the gallery's own id is used.
  EXPECT_EQ(key(MakeGallery("g", {}, std::nullopt, ::SpaceType::PublicSpace)), "");
  EXPECT_EQ(key(MakeGallery("g", {})), "g");
  auto user = std::make_shared<Varnok::UserInfo>();
  user->ForcedFollowMode = static_cast<int>(FollowMode::CrossTour);
  user->MainOrganization = std::make_shared<Varnok::Organization>();
  user->MainOrganization->SpaceId = "org";
  Varnok::UserInfo::Set(user);
  // The user's forced mode overrides the public space rule, and with CrossTour the key is the
  // space id of the user's organization.
  EXPECT_EQ(key(MakeGallery("g", {}, std::nullopt, ::SpaceType::PublicSpace)), "org");
  // UserInfo::Set shares this object, so the change takes effect without setting it again.
  user->ForcedFollowMode = static_cast<int>(FollowMode::FreeRoam);
  EXPECT_EQ(key(MakeGallery("g", {})), "");
  EXPECT_EQ(key(free), "");
}

TEST_F(GuidedKeyTest, ALookupAmongSeveralMatchingRoomsTakesTheFullestThenTheFirstByName) {
  auto searcher = SessionSearcher::Instance();
  auto room = [](std::string name, std::string gallery, std::string key, int players) {
    RoomInfo r;
    r.Name = std::move(name);
    r.PlayerCount = players;
    r.CustomProperties = {{"galleryId", gallery}, {"guidedSession", key}};
    return r;
  };
  // Rooms "a" and "b" tie with 2 players and "a" wins by name, although "b" is listed first; "c"
  // has only 1.
  searcher->OnReceivedRoomListUpdate({room("b", "g", "", 2), room("a", "g", "", 2), room("c", "g", "", 1), room("g", "x", "k", 1)});
  EXPECT_TRUE(searcher->RoomInfoAvailable);
  // Empty key: by the "galleryId" property; a key: by room name.
  EXPECT_EQ(searcher->GetAvailableSessionForGallery("g", "")->Name, "a");
  // With a key the gallery id is compared with the room's name: room "g" matches although its
  // galleryId is "x".
  EXPECT_EQ(searcher->GetAvailableSessionForGallery("g", "k")->Name, "g");
  EXPECT_FALSE(searcher->GetAvailableSessionForGallery("zz", "").has_value());
  EXPECT_EQ(searcher->GetSessionForGuidedKey("")->Name, "a");
  EXPECT_EQ(searcher->GetSessionForGuidedKey("k")->Name, "g");
  EXPECT_EQ(SessionUtils::GetRoomsInfoLog({room("a", "g", "", 2)}), "Available rooms: \na :: IsOpen: True PlayerCount: 2");

  // A room listed with a number where a text key belongs is skipped, not the whole search.
  auto numbered = [&](const char* key) {
    // Five players and a name that sorts before "b" would make this room win on both counts, so
    // finding "b" below proves that it was skipped.
    RoomInfo r = room("0-" + std::string(key), "g", "", 5);
    r.CustomProperties[key] = int32_t{7};
    return r;
  };
  searcher->OnReceivedRoomListUpdate({numbered("galleryId"), numbered("guidedSession"), numbered("panoId"), room("b", "g", "", 2)});
  EXPECT_EQ(searcher->GetAvailableSessionForGallery("g", "")->Name, "b");
  EXPECT_EQ(searcher->GetSessionForGuidedKey("")->Name, "b");
}
