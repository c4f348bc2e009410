/*
 * Checks how the text of a tour link becomes a query: which id it yields, which values it keeps as
 * written, when it counts as stackable and which links it refuses to hold. The tests build queries
 * straight from strings and compare their public fields. The analytics queue outlives a test, so
 * the first test clears it before each link whose reports it counts. The last test also takes a
 * query through JSON and back, which works because the fields can be read again from the link.
 */
#include <gtest/gtest.h>

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "records/portal/GalleriesJsonQuery.h"
#include "engine/Json.h"
#include "engine/Limits.h"
#include "scenes/Scenes.h"

using Varnok::GalleriesJsonQuery;
using Varnok::KafkaAPI;

namespace {
// Counts what is queued at this moment and removes nothing, so a caller must clear the queue
// before the step it measures.
int ErrorReports() {
  int n = 0;
  for (auto& e : KafkaAPI::Queued()) n += e->event_name == "ErrorReport";
  return n;
}
}  // namespace

TEST(GalleriesJsonQuery, ReadsTheLinkKeysAsWrittenAndPicksItsId) {
  struct Case {
    const char* link;
    std::optional<std::string> id;
    std::string fullQuery;
    bool errorReported;
  };
  // A share id gives an id with either share type, but only together with shareType=Project does
  // it pass without a report. A repeated key joins its values in link order, so
  // galleryId=A&galleryId=B reads "A,B". The fragment is cut off even when it holds a question
  // mark of its own.
  const Case cases[] = {
      {"https://tour.example/view?galleryId=G1&shareType=Gallery", "G1", "?galleryId=G1&shareType=Gallery", false},
      {"https://tour.example/view?sharePublicId=S9&shareType=Project", "S9", "?sharePublicId=S9&shareType=Project", false},
      {"https://tour.example/view?sharePublicId=S9&shareType=Gallery", "S9", "?sharePublicId=S9&shareType=Gallery", true},
      {"https://tour.example/view?sharePublicId=S9", "S9", "?sharePublicId=S9", true},
      {"https://tour.example/view", std::nullopt, "", true},
      {"https://tour.example/view?galleryId=A&galleryId=B#frag?x=1", "A,B", "?galleryId=A&galleryId=B", false},
      {"https://tour.example/view?galleryId=My%20Tour", "My%20Tour", "?galleryId=My%20Tour", false},
  };
  scenes::ConnectSeams();  // analytics hears of links without a gallery, as in the app
  for (const auto& c : cases) {
    KafkaAPI::Clear();
    GalleriesJsonQuery q(c.link);
    EXPECT_EQ(q.Id(), c.id) << c.link;
    EXPECT_EQ(q.FullQuery, c.fullQuery) << c.link;
    EXPECT_EQ(q.ToString(), c.fullQuery) << c.link;
    ASSERT_TRUE(q.AbsoluteUri()) << c.link;
    EXPECT_EQ(ErrorReports(), c.errorReported ? 1 : 0) << c.link;
  }
  KafkaAPI::Clear();
  GalleriesJsonQuery noGallery("https://tour.example/v?spaceId=a%20b");
  ASSERT_EQ(KafkaAPI::Queued().size(), 1u);
  auto* report = dynamic_cast<const Varnok::KafkaEvents::ErrorReport*>(KafkaAPI::Queued()[0].get());
  ASSERT_NE(report, nullptr);
  ASSERT_TRUE(report->additional_info);
  // The report shows the link unescaped ("a b"), while the field checked below keeps the escaped
  // text.
  EXPECT_EQ(report->additional_info->value,
            "errorType: GalleryJsonQuery error, errorMsg: Query has no gallery defined:  [https://tour.example/v?spaceId=a b]");
  EXPECT_EQ(noGallery.SpaceId, "a%20b");
  KafkaAPI::Clear();
}

TEST(GalleriesJsonQuery, StackableFlagFollowsTheLinkAndTheConstructor) {
  struct Case {
    const char* query;
    bool viaText;
    bool viaParsed;
  };
  // Only the word false, in any letter case, turns the flag off; "yes" counts as true. The two
  // constructors differ just where the key is missing: link text gives true, a parsed link gives
  // false.
  const Case cases[] = {{"", true, false},
                        {"&magicLinkStackable=false", false, false},
                        {"&magicLinkStackable=%20False%20", true, true},  // escaped blanks are no blanks
                        {"&magicLinkStackable=FALSE", false, false},
                        {"&magicLinkStackable=yes", true, true},
                        {"&magicLinkStackable=true", true, true}};
  for (const auto& c : cases) {
    const std::string link = std::string("https://t.example/?galleryId=G") + c.query;
    EXPECT_EQ(GalleriesJsonQuery(link).MagicLinkStackable, c.viaText) << link;
    EXPECT_EQ(GalleriesJsonQuery(GalleriesJsonQuery::ParsedLink{link}).MagicLinkStackable, c.viaParsed) << link;
  }
  KafkaAPI::Clear();
}

TEST(GalleriesJsonQuery, ANonAbsoluteLinkIsNotStoredAndJsonKeepsOnlyTheLink) {
  GalleriesJsonQuery bad("not a link?galleryId=G");
  EXPECT_FALSE(bad.AbsoluteUri());
  EXPECT_FALSE(bad.Id());
  GalleriesJsonQuery relative("/view?galleryId=G");
  EXPECT_FALSE(relative.AbsoluteUri());
  // A link longer than any browser keeps, its query thousands of keys: not read at all.
  std::string huge = "https://t.example/v?galleryId=G";
  // Stops at the first size above the limit, so cutting the text to kLinkBytes further down gives
  // a link of exactly the longest accepted size.
  for (int i = 0; huge.size() <= engine::limits::kLinkBytes; ++i) huge += "&k" + std::to_string(i) + "=v";
  // Not UTF-8: the stack of stored links, JSON, could not hold it.
  EXPECT_FALSE(GalleriesJsonQuery("https://t.example/v?galleryId=g\xff").AbsoluteUri());
  // The bytes c3 a9 are one valid two-byte character, whereas ff can occur nowhere in UTF-8.
  EXPECT_TRUE(GalleriesJsonQuery("https://t.example/v?galleryId=g\xc3\xa9").AbsoluteUri());
  GalleriesJsonQuery tooLong(huge);
  EXPECT_FALSE(tooLong.AbsoluteUri());
  EXPECT_FALSE(tooLong.Id());
  EXPECT_TRUE(GalleriesJsonQuery(huge.substr(0, engine::limits::kLinkBytes)).AbsoluteUri()) << "the limit itself is fine";

  GalleriesJsonQuery q("https://t.example/v?galleryId=G7&spaceId=S&rootSpaceId=R&organizationSpaceId=O&shareType=Gallery&magicLinkStackable=false");
  const std::string text = engine::json::ToText(q);
  // Only the address is written. Reading it back parses the link anew, and that is how the ids,
  // share type and flag below return.
  EXPECT_EQ(text, R"({"AbsoluteUri":"https://t.example/v?galleryId=G7&spaceId=S&rootSpaceId=R&organizationSpaceId=O&shareType=Gallery&magicLinkStackable=false"})");
  auto back = engine::json::FromText<GalleriesJsonQuery>(text);
  EXPECT_EQ(back.GalleryId, "G7");
  EXPECT_EQ(back.SpaceId, "S");
  EXPECT_EQ(back.RootSpaceId, "R");
  EXPECT_EQ(back.OrganizationSpaceId, "O");
  EXPECT_EQ(back.ShareType, "Gallery");
  EXPECT_FALSE(back.MagicLinkStackable);
  EXPECT_EQ(back.FullQuery, q.FullQuery);
}
