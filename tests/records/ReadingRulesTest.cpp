// The gallery document's reading rules as a table of small documents.
#include <gtest/gtest.h>

#include <functional>

#include "records/Remote/RemoteData.h"
#include "records/SceneObject/InfoSpot.h"

namespace {

using Check = std::function<void(const RemoteData&)>;
// Runs small documents through FromText and checks what the records hold, or that reading fails.
// Gallery, Pano, Warp and Spot nest the given members into a full document, each building on the
// one before it, and G, P, W and TS go the same way back to the first record of that kind.
// RunCases joins the two: it reads each document and passes the result to the case's check, while
// a case with nullptr for a check must throw FormatError. Deep nesting and the conversions into
// scene elements do not fit the table and have tests of their own.
struct Case {
  std::string what;
  std::string doc;
  Check check;  // none: the whole document must fail
};

// members is the inside of one JSON object without its braces: "Id":"a" becomes
// {"Galleries":[{"Id":"a"}]}. It is not escaped or checked, so a case can repeat a key or hold a
// bad value.
std::string Gallery(const std::string& members) { return R"({"Galleries":[{)" + members + "}]}"; }
std::string Pano(const std::string& members) { return Gallery(R"("Panos":[{)" + members + "}]"); }
std::string Warp(const std::string& members) { return Pano(R"("Warps":[{)" + members + "}]"); }
std::string Spot(const std::string& list, const std::string& members) { return Pano("\"" + list + "\":[{" + members + "}]"); }

// The references returned here and below point into d and last no longer than it. at(0) throws if
// the list is empty or absent.
const RemoteGallery& G(const RemoteData& d) { return *Items(d.Galleries).at(0); }
const RemotePanoramic& P(const RemoteData& d) { return *Items(G(d).Panos).at(0); }
const RemoteWarp& W(const RemoteData& d) { return Items(P(d).Warps).at(0); }
const TransparentSpot& TS(const RemoteData& d) { return *Items(P(d).TransparentSpots).at(0); }

void RunCases(const std::vector<Case>& cases) {
  for (auto& c : cases) {
    // The checks are shared between many cases, so a failing line alone would not tell which
    // document was read; the trace adds its name and text to each failure.
    SCOPED_TRACE(c.what + ": " + c.doc);
    if (!c.check) {
      EXPECT_THROW(engine::json::FromText<RemoteData>(c.doc), engine::json::FormatError);
      continue;
    }
    RemoteData d;
    try {
      d = engine::json::FromText<RemoteData>(c.doc);
    } catch (const std::exception& e) {
      ADD_FAILURE() << "unexpected failure: " << e.what();
      continue;
    }
    // Runs outside the try, so an exception from a check, such as at(0) on an empty list, is not
    // taken for a reading failure; it ends the whole test. An ASSERT inside a check returns from
    // that check alone, and the next case still runs.
    c.check(d);
  }
}

TEST(ReadingRules, KeysOrderAndStamping) {
  RunCases({
      {"exact key, then ignoring case; the later key wins", R"({"Galleries":[{"id":"a","NAME":"n","ID":"b"}]})",
       [](const RemoteData& d) {
         // Neither "id" nor "ID" is the exact spelling, so both match by ignoring case and the
         // second one overwrites the first.
         EXPECT_EQ(G(d).Id, "b");
         EXPECT_EQ(G(d).Name, "n");
       }},
      {"unknown keys ignored at every level",
       R"({"Extra":{"x":[1,{"y":null}]},"Galleries":[{"Id":"a","Nope":3,"Panos":[{"Id":"p","Deep":{"Warps":"not a list"}}]}]})",
       [](const RemoteData& d) { EXPECT_EQ(P(d).Id, "p"); }},
      {"UserInfo before Galleries stamps nobody", R"({"UserInfo":{"Name":"u"},"Galleries":[{"Id":"a"},{"Id":"b"}]})",
       [](const RemoteData& d) {
         // The owner is handed out at the moment "UserInfo" is read, to the galleries present by
         // then. Those read afterwards are not visited again.
         for (auto& g : Items(d.Galleries)) EXPECT_FALSE(g->Owner);
       }},
      {"UserInfo after Galleries stamps every gallery", R"({"Galleries":[{"Id":"a"},{"Id":"b"}],"UserInfo":{"Name":"u"}})",
       [](const RemoteData& d) {
         for (auto& g : Items(d.Galleries)) EXPECT_EQ(g->Owner, d.UserInfo());
         EXPECT_EQ(d.UserInfo()->Name, "u");
       }},
      {"a project stamps with its Id as read so far",
       R"({"Projects":[{"Galleries":[{"Id":"g1"}],"Id":"p","Projects":[{"Id":"s","Galleries":[{"Id":"g2"}]}]}]})",
       [](const RemoteData& d) {
         auto& p = *Items(d.Projects).at(0);
         // The project's Id is still empty when its galleries are read, so g1 gets "". By the time
         // its sub-project is read the Id is "p", and that sub-project has its own "s" before it
         // reaches g2.
         EXPECT_EQ(Items(p.Galleries()).at(0)->ParentId, "");
         auto& s = *Items(p.Projects()).at(0);
         EXPECT_EQ(s.ParentId, "p");
         EXPECT_EQ(Items(s.Galleries()).at(0)->ParentId, "s");
       }},
      {"a null project list is stored as none", R"({"Projects":[{"Id":"p","Galleries":null}]})",
       [](const RemoteData& d) { EXPECT_FALSE(Items(d.Projects).at(0)->Galleries()); }},
      {"ContentId after Content wins", Pano(R"("Content":{"Id":"a","Timestamp":"1"},"ContentId":"b")"),
       [](const RemoteData& d) {
         EXPECT_EQ(P(d).Content.Id, "b");
         EXPECT_EQ(P(d).Content.Timestamp, "1");
       }},
      {"Content after ContentId replaces the file", Pano(R"("ContentId":"b","Timestamp":"2","Content":{"Id":"a"})"),
       [](const RemoteData& d) {
         // The new file replaces the old one whole, so neither the id "b" nor a timestamp from
         // before it is left over.
         EXPECT_EQ(P(d).Content.Id, "a");
         EXPECT_EQ(P(d).Content.Timestamp, "");
       }},
  });
}

TEST(ReadingRules, DefaultsAndNulls) {
  RunCases({
      {"gallery lists absent: empty", Gallery(R"("Id":"a")"),
       [](const RemoteData& d) {
         // Absent and null differ for a gallery: an absent list is there and empty, a null one, as
         // in the next case, is not there at all. Code that walks these lists has to cope with
         // both.
         ASSERT_TRUE(G(d).Bgm && G(d).Panos && G(d).Videos);
         EXPECT_TRUE(G(d).Panos->empty());
         EXPECT_EQ(G(d).GallerySpaceType, SpaceType::UserSpace);
         EXPECT_EQ(G(d).GalleryFadeStyle, FadeStyle::None);
         EXPECT_FALSE(G(d).MiniMap);
       }},
      {"gallery lists null: none", Gallery(R"("Bgm":null,"Panos":null,"Videos":null)"),
       [](const RemoteData& d) {
         EXPECT_FALSE(G(d).Bgm || G(d).Panos || G(d).Videos);
         EXPECT_TRUE(G(d).isInvalid());
       }},
      {"pano lists absent: none", Pano(R"("Id":"p")"),
       [](const RemoteData& d) {
         // The opposite default to a gallery's: a pano list that is absent is none, not an empty
         // list.
         EXPECT_FALSE(P(d).Warps || P(d).TransparentSpots || P(d).Bgm);
         EXPECT_EQ(P(d).PanoFadeStyle, FadeStyle::None);
       }},
      {"a track without LoopCount plays endlessly", Gallery(R"("Bgm":[{"Id":"t"},{"Id":"u","LoopCount":3}])"),
       [](const RemoteData& d) {
         EXPECT_EQ(Items(G(d).Bgm).at(0)->LoopCount, -1);
         EXPECT_EQ(Items(G(d).Bgm).at(1)->LoopCount, 3);
       }},
      {"null text reads as empty", Gallery(R"("Name":"x","name":null)"), [](const RemoteData& d) { EXPECT_EQ(G(d).Name, ""); }},
      {"null number resets, unless skipped",
       Pano(R"("InfoSpots":[{"Longitude":5,"longitude":null}],"Warps":[{"Longitude":5,"longitude":null}])"),
       [](const RemoteData& d) {
         // The same pair of keys gives two results: an info spot takes null as 0, while a warp
         // skips it and keeps the 5.
         EXPECT_EQ(Items(P(d).InfoSpots).at(0).Longitude, 0);
         EXPECT_EQ(W(d).Longitude, 5);
       }},
      {"warp LandingAngle null: no angle", Warp(R"("LandingAngle":10,"landingAngle":null)"),
       [](const RemoteData& d) {
         // Null clears the flag, yet LandingAngle() still holds a value, 0, so the flag is what
         // tells whether an angle was given.
         EXPECT_FALSE(W(d).IsAngleSet);
         EXPECT_EQ(*W(d).LandingAngle(), 0);
       }},
      {"warp LandingAngle given", Warp(R"("LandingAngle":-30.5)"),
       [](const RemoteData& d) {
         EXPECT_TRUE(W(d).IsAngleSet);
         EXPECT_EQ(*W(d).LandingAngle(), -30.5);
       }},
      {"pano LandingAngle null is skipped", Pano(R"("LandingAngle":30,"landingangle":null)"),
       [](const RemoteData& d) {
         // Unlike a warp, a pano skips the null: the angle of 30 and its flag both stay.
         EXPECT_TRUE(P(d).IsAngleSet);
         EXPECT_EQ(P(d).PanoLandingAngle, 30);
       }},
      {"pano LandingAngle then IsAngleSet false: no angle", Pano(R"("LandingAngle":90,"IsAngleSet":false)"),
       [](const RemoteData& d) { EXPECT_FALSE(P(d).IsAngleSet); }},
      {"pano IsAngleSet false then LandingAngle: angle", Pano(R"("IsAngleSet":false,"LandingAngle":90)"),
       [](const RemoteData& d) { EXPECT_TRUE(P(d).IsAngleSet); }},
      {"pano Size and Depthmap null skipped", Pano(R"("Size":2.5,"size":null,"Depthmap":null)"),
       [](const RemoteData& d) {
         EXPECT_EQ(P(d).Size, 2.5);
         EXPECT_FALSE(P(d).Depthmap);
       }},
      {"branding files: null skipped, absent none",
       Gallery(R"("CustomSettings":{"Logo":{"Id":"l"},"logo":null,"Warp":null,"ViewerSetting":null})"),
       [](const RemoteData& d) {
         auto& b = *G(d).CustomSettings;
         ASSERT_TRUE(b.Logo);
         // The later "logo" matches the same member but is null, so it does not wipe out the file
         // already read.
         EXPECT_EQ(b.Logo->Id, "l");
         EXPECT_FALSE(b.Warp || b.Watermark || b.ViewerSettings);
       }},
      {"video settings defaults and null destination",
       Gallery(R"("Videos":[{"Settings":{}},{"Settings":{"Destination":null,"Loop":null}}])"),
       [](const RemoteData& d) {
         // Three states to keep apart: a missing key takes the default (true, empty text, 0), a
         // given value replaces it, and null leaves Loop and Destination with no value at all.
         auto& v = Items(G(d).Videos);
         EXPECT_EQ(v.at(0)->Settings->Loop, true);
         EXPECT_EQ(v.at(0)->Settings->Destination, "");
         EXPECT_EQ(v.at(0)->Settings->Delay, 0);
         EXPECT_FALSE(v.at(1)->Settings->Destination);
         EXPECT_FALSE(v.at(1)->Settings->Loop);
       }},
      {"frames default to an empty list", Spot("AnimationSpots", R"("Id":"a")"),
       [](const RemoteData& d) { EXPECT_TRUE(Items(P(d).AnimationSpots).at(0)->Frames); }},
      {"optional file sizes", Gallery(R"("ThumbnailContent":{"Id":"t","Size":9007199254740993,"CreationDate":null})"),
       [](const RemoteData& d) {
         // This is 2 to the 53rd plus 1, the first whole number a double cannot hold. Read by way
         // of a double it would come back as 9007199254740992.
         EXPECT_EQ(G(d).ThumbnailContent.Size, 9007199254740993);
         EXPECT_FALSE(G(d).ThumbnailContent.CreationDate);
       }},
  });
}

TEST(ReadingRules, EnumsByNameOrNumber) {
  // SpaceType is the strict one: text alone, either the exact name or a number written as text
  // within the enum. Null, empty text, another case and a bare 2 all fail the document.
  auto space = [](SpaceType t) { return [t](const RemoteData& d) { EXPECT_EQ(G(d).GallerySpaceType, t); }; };
  // ForcedFollowMode takes a number or a name in any case, and null leaves an earlier value
  // standing. The parameter is optional so that a case can also expect that no mode was set.
  auto follow = [](std::optional<FollowMode> m) { return [m](const RemoteData& d) { EXPECT_EQ(G(d).ForcedFollowMode, m); }; };
  // For a warp, empty text and null both mean Pano, even after an earlier "Video". The names
  // floorplan and cave have to read as Minimap and Lobby.
  auto warpType = [](WarpDestinationType t) { return [t](const RemoteData& d) { EXPECT_EQ(W(d).WarpDestinationType, t); }; };
  // Empty text and null give UNKNOWN here, but a name in the wrong case, such as "image", still
  // fails.
  auto media = [](MediaSpotType t) {
    return [t](const RemoteData& d) { EXPECT_EQ(Items(P(d).MediaSpots).at(0)->SpotType, t); };
  };
  // A transparent spot starts as Undefined, not Pano, and skips null, so an earlier 1 stays Video;
  // a warp given null goes back to Pano.
  auto spotType = [](WarpDestinationType t) { return [t](const RemoteData& d) { EXPECT_EQ(TS(d).DestinationType, t); }; };
  RunCases({
      {"SpaceType by name", Gallery(R"("SpaceType":"GroupSpace")"), space(SpaceType::GroupSpace)},
      {"SpaceType number in text", Gallery(R"("SpaceType":"2")"), space(SpaceType::PublicSpace)},
      {"SpaceType empty", Gallery(R"("SpaceType":"")"), nullptr},
      {"SpaceType null", Gallery(R"("SpaceType":null)"), nullptr},
      {"SpaceType unknown", Gallery(R"("SpaceType":"Public")"), nullptr},
      {"SpaceType is case-sensitive", Gallery(R"("SpaceType":"publicspace")"), nullptr},
      {"SpaceType is text, not a number", Gallery(R"("SpaceType":2)"), nullptr},
      {"gallery FadeStyle", Gallery(R"("FadeStyle":"Fade3D")"),
       [](const RemoteData& d) { EXPECT_EQ(G(d).GalleryFadeStyle, FadeStyle::Fade3D); }},
      {"gallery FadeStyle case", Gallery(R"("FadeStyle":"fade3d")"), nullptr},
      {"pano FadeStyle empty", Pano(R"("FadeStyle":"")"), nullptr},
      {"pano FadeStyle unknown", Pano(R"("FadeStyle":"Wipe")"), nullptr},
      {"ForcedFollowMode by number", Gallery(R"("ForcedFollowMode":3)"), follow(FollowMode::Sticky)},
      {"ForcedFollowMode by name, any case", Gallery(R"("ForcedFollowMode":"TOURONLY")"), follow(FollowMode::TourOnly)},
      {"ForcedFollowMode null skipped", Gallery(R"("ForcedFollowMode":0,"forcedfollowmode":null)"), follow(FollowMode::CrossTour)},
      {"ForcedFollowMode absent", Gallery(R"("Id":"a")"), follow(std::nullopt)},
      {"ForcedFollowMode unknown", Gallery(R"("ForcedFollowMode":"Lead")"), nullptr},
      {"warp floorplan ignoring case", Warp(R"("DestinationType":"floorplan")"), warpType(WarpDestinationType::Minimap)},
      {"warp empty type", Warp(R"("DestinationType":"")"), warpType(WarpDestinationType::Pano)},
      {"warp null type", Warp(R"("DestinationType":"Video","destinationtype":null)"), warpType(WarpDestinationType::Pano)},
      {"warp Cave", Warp(R"("DestinationType":"cave")"), warpType(WarpDestinationType::Lobby)},
      {"warp unknown type", Warp(R"("DestinationType":"Roof")"), nullptr},
      {"media type empty", Spot("MediaSpots", R"("Type":"")"), media(MediaSpotType::UNKNOWN)},
      {"media type null", Spot("MediaSpots", R"("Type":null)"), media(MediaSpotType::UNKNOWN)},
      {"media type", Spot("MediaSpots", R"("Type":"SOUND")"), media(MediaSpotType::SOUND)},
      {"media type is case-sensitive", Spot("MediaSpots", R"("Type":"image")"), nullptr},
      {"spot type default", Spot("TransparentSpots", R"("Id":"s")"), spotType(WarpDestinationType::Undefined)},
      {"spot type by number", Spot("TransparentSpots", R"("DestinationType":1)"), spotType(WarpDestinationType::Video)},
      {"spot type by name, any case", Spot("TransparentSpots", R"("DestinationType":"pANO")"), spotType(WarpDestinationType::Pano)},
      {"spot type null skipped", Spot("TransparentSpots", R"("DestinationType":1,"destinationType":null)"),
       spotType(WarpDestinationType::Video)},
      {"spot type unknown", Spot("TransparentSpots", R"("DestinationType":"Door")"), nullptr},
      {"pano Type is not checked", Pano(R"("Type":"Hologram")"), [](const RemoteData& d) { EXPECT_EQ(P(d).Type, "Hologram"); }},
      // Numbers outside their enum are bad values, by number or in text.
      {"SpaceType number in text outside the enum", Gallery(R"("SpaceType":"7")"), nullptr},
      {"ForcedFollowMode number outside the enum", Gallery(R"("ForcedFollowMode":4)"), nullptr},
      {"ForcedFollowMode negative", Gallery(R"("ForcedFollowMode":-1)"), nullptr},
      {"spot type number outside the enum", Spot("TransparentSpots", R"("DestinationType":99)"), nullptr},
  });
}

// A float ends near 3.4e38 and a double near 1.8e308. 1e39 is a sound double, so it has to be
// caught where it is narrowed to float, or it could end up as infinity; 3e38 still fits, which
// shows that the check is not too tight.
TEST(ReadingRules, NumbersThatOverflowTheirMemberFailTheDocument) {
  RunCases({
      {"pano landing angle beyond float", Pano(R"("LandingAngle":1e39)"), nullptr},
      {"warp landing angle beyond float", Warp(R"("LandingAngle":-1e39)"), nullptr},
      {"music volume beyond float", Gallery(R"("Bgm":[{"Volume":1e39}])"), nullptr},
      {"size beyond double", Gallery(R"("Size":1e400)"), nullptr},
      {"a large angle that fits", Pano(R"("LandingAngle":3e38)"),
       [](const RemoteData& d) { EXPECT_FLOAT_EQ(P(d).PanoLandingAngle, 3e38f); }},
  });
}

TEST(ReadingRules, DeepNestingIsAFormatErrorNotACrash) {
  // A few hundred KB of nested projects, or of nested values in the user's profile.
  std::string deep;
  deep.reserve(600000);
  // Each turn opens an object and a list, so 50000 turns make 100000 levels of JSON.
  for (int i = 0; i < 50000; ++i) deep += R"({"Projects":[)";
  for (int i = 0; i < 50000; ++i) deep += "]}";
  std::string profile = R"({"UserInfo":{"Name":"a","ProfileInfo":)" + std::string(200000, '[') +
                        std::string(200000, ']') + "}}";
  for (const std::string* doc : {&deep, &profile}) {
    // A plain try is used because the message matters too: a FormatError for some other reason,
    // such as bad syntax, must not pass as the depth limit at work.
    try {
      engine::json::FromText<RemoteData>(*doc);
      ADD_FAILURE() << "a deep document was read";
    } catch (const engine::json::FormatError& e) {
      EXPECT_NE(std::string(e.what()).find("nested deeper"), std::string::npos) << e.what();
    }
  }
  // Real documents nest far less than the limit: 19 levels of projects (40 of JSON) read.
  std::string twenty = R"({"Projects":[)";
  // Each turn adds two levels of JSON, and with the outer object and its list that makes 19 * 2 +
  // 2 = 40. The innermost project ends up with an empty list.
  for (int i = 0; i < 19; ++i) twenty += R"({"Id":"p)" + std::to_string(i) + R"(","Projects":[)";
  for (int i = 0; i < 19; ++i) twenty += "]}";
  twenty += "]}";
  auto d = engine::json::FromText<RemoteData>(twenty);
  const RemoteProject* p = Items(d.Projects).at(0).get();
  int levels = 1;
  // Counting starts at 1 for the first project and stops at the one whose list is empty, so 18
  // steps give 19. The raw pointer stays good because d keeps the tree alive.
  while (!Items(p->Projects()).empty()) {
    p = Items(p->Projects()).at(0).get();
    ++levels;
  }
  EXPECT_EQ(levels, 19);
}

// A wrong type fails the whole document wherever it stands under a known key; there is no partial
// result. Under an unknown key it does no harm, as the "Deep" case further up shows. 3000000000 is
// well formed but passes the 2147483647 that a 32-bit int can hold.
TEST(ReadingRules, ABadValueAnywhereFailsTheDocument) {
  RunCases({
      {"not JSON", R"({"Galleries":[)", nullptr},
      {"root not an object", "[]", nullptr},
      {"text for an int", R"({"StatusCode":"200"})", nullptr},
      {"int out of range", R"({"StatusCode":3000000000})", nullptr},
      {"fraction for an int", Gallery(R"("Bgm":[{"LoopCount":1.5}])"), nullptr},
      {"object for a list", Gallery(R"("Panos":{})"), nullptr},
      {"number for a bool", Gallery(R"("Bgm":[{"PlayEarly":1}])"), nullptr},
      {"text for a float, deep in a spot", Spot("TransparentSpots", R"("Points":[{"Longitude":"10"}])"), nullptr},
      {"text for an int64", Gallery(R"("ThumbnailContent":{"Size":"big"})"), nullptr},
      {"number for a text", Pano(R"("ThumbnailId":7)"), nullptr},
      {"a list for a record", Gallery(R"("MiniMap":[])"), nullptr},
      {"bad user record", R"({"UserInfo":{"Name":5}})", nullptr},
  });
}

TEST(Conversions, RecordsIntoSceneElements) {
  RemoteInfoSpot info;
  info.Id = "i";
  info.Title = "T";
  info.Description = "D";
  info.Longitude = 10;
  info.Latitude = -5;
  auto spot = info.ToInfoSpot();
  EXPECT_EQ(spot->Id, "i");
  EXPECT_EQ(spot->Title, "T");
  EXPECT_EQ(spot->Description, "D");
  EXPECT_EQ(spot->CylindricalCoordinates(), glm::vec3(10, -5, SceneElement::BaseRadius));
  // info sets no size, so this is the default of the element.
  EXPECT_EQ(spot->Size, 1);

  RemoteGallery g;
  EXPECT_TRUE(g.isInvalid());
  g.ThumbnailContent.Id = "t";
  EXPECT_TRUE(g.isInvalid());
  // Works on a default gallery because its lists exist from the start. An empty pano record is
  // enough to make the gallery valid: its own content is not looked at.
  g.Videos->push_back(std::make_shared<RemotePanoramic>());
  EXPECT_FALSE(g.isInvalid());

  RemotePanoramic p;
  // The first entry spells out std::pair so that the braces after it can take the same type.
  for (auto [mime, invalid] : {std::pair{"image/JPEG", false}, {"image/jpg", false}, {"Image/Png", false},
                               {"image/gif", true}, {"", true}, {"video/mp4", true}}) {
    // The rest of the record stays at its defaults, with no id set, so the result turns on the
    // mime text alone: JPEG under either name and PNG pass in any mix of case, and empty text does
    // not.
    p.Content.Mime = mime;
    EXPECT_EQ(p.IsInvalid(), invalid) << mime;
  }
}

}  // namespace
