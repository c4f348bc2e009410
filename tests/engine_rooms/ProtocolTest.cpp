/*
 * Checks how room values, topics and player events are written and read back. Good input must
 * survive the round trip with its type, and bad input must come back as no value or as the
 * caller's fallback, not as something close to it. The last test takes its cases from a JSON table
 * on disk and checks both the verdict on an event and the text relayed for it.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "engine/rooms/Protocol.h"
#include "support/TestBroker.h"

namespace proto = engine::rooms::protocol;
using engine::rooms::Value;

TEST(RoomProtocol, ValuesKeepTheirTypesThroughJson) {
  std::vector<Value> values{Value{}, Value{true}, Value{uint8_t{6}}, Value{int32_t{-3}}, Value{1.5f}, Value{std::string("g/1+#")},
                            Value{glm::vec3(1, 2, 3)}, Value{engine::rooms::Bytes{0, 1, 254, 255}}, Value{engine::rooms::Bytes{7}}};
  for (auto& v : values) {
    // Goes through real text and back, so the type must be in the JSON itself: a byte 6 must not
    // return as an int.
    auto back = proto::FromJson(nlohmann::json::parse(proto::ToJson(v).dump()));
    ASSERT_TRUE(back.has_value());
    EXPECT_EQ(*back, v) << proto::ToJson(v).dump();
  }
  // Malformed or unknown forms are refused rather than guessed.
  for (const char* bad : {R"({"i":1.5})", R"({"u8":300})", R"({"x":1})", R"({"i":1,"f":2})", R"("text")", R"(3)",
                          R"({"bin":"a"})", R"({"i":9999999999})"})
    EXPECT_FALSE(proto::FromJson(nlohmann::json::parse(bad)).has_value()) << bad;
}

TEST(RoomProtocol, NamesBecomeOneTopicLevelAndOnlyPlayerTopicsOfTheRootParse) {
  // A raw slash would start a new topic level, and plus and hash are wildcards in subscriptions,
  // so they are escaped along with the space.
  EXPECT_EQ(proto::EncodeLevel("a/b+#c d"), "a%2Fb%2B%23c%20d");
  EXPECT_EQ(proto::DecodeLevel(proto::EncodeLevel("ü/+#")), "ü/+#");
  // The escape is cut short: a percent sign needs two hex digits.
  EXPECT_FALSE(proto::DecodeLevel("a%2").has_value());
  // EncodeLevel never leaves a plus sign as it is, so this cannot be an encoded name.
  EXPECT_FALSE(proto::DecodeLevel("a+b").has_value());
  std::string root = proto::Root("app", "3", "Eu");
  auto t = proto::ParsePlayerTopic(root, proto::EventTopic(root, "u1", "room/1", "all"));
  ASSERT_TRUE(t.has_value());
  EXPECT_EQ(t->user, "u1");
  ASSERT_EQ(t->rest.size(), 3u);
  // The levels after the user are still encoded, so the slash in the room name did not split it.
  EXPECT_EQ(proto::DecodeLevel(t->rest[1]), "room/1");
  EXPECT_FALSE(proto::ParsePlayerTopic(root, "other/3/Eu/p/u1/req").has_value());
  EXPECT_FALSE(proto::ParsePlayerTopic(root, root + "/p//req").has_value());
  // The broker lets a user named "%61lice" write under ".../p/%61lice/": that is not alice.
  for (const char* level : {"%61lice", "%FF", "a%20b"})
    EXPECT_FALSE(proto::ParsePlayerTopic(root, root + "/p/" + level + "/req").has_value()) << level;
  EXPECT_EQ(proto::ParsePlayerTopic(root, proto::RequestTopic(root, "alice"))->user, "alice");
  EXPECT_FALSE(proto::ValidRoomName(""));
  // One case beyond the length limit; 129 characters are already too many.
  EXPECT_FALSE(proto::ValidRoomName(std::string(129, 'a')));
  EXPECT_FALSE(proto::ValidRoomName("a\nb"));
  EXPECT_TRUE(proto::ValidRoomName("5f0c-gallery"));
}

// A float ends near 3.4e38, so 1e39 fits a double but not a float. One such component refuses a
// whole vector.
TEST(RoomProtocol, NumbersBeyondTheirTypesAreNoValues) {
  using nlohmann::json;
  // Converting them would be undefined, or would hand on an infinity typed as a float.
  for (const json& j : {json{{"f", 1e300}}, json{{"f", -1e39}}, json{{"v3", {1, 1e39, 0}}}, json{{"f", "1"}}})
    EXPECT_FALSE(proto::FromJson(j).has_value()) << j.dump();
  // A bad entry costs only itself: x is dropped and y is kept.
  EXPECT_EQ(proto::TableFromJson(json{{"x", {{"f", 1e300}}}, {"y", {{"f", 2.5}}}}), (engine::rooms::PropertyTable{{"y", 2.5f}}));
  struct Case {
    json member;
    // Where -1 is wanted, the member was refused and the fallback returned. 4294967297 is 2^32 + 1
    // and would become 1 if cut to 32 bits; 2.0 is refused because it is written as a float.
    int want;
  } cases[] = {{-7, -7}, {3.3e45, -1}, {2.0, -1}, {"2", -1}, {4294967297ull, -1}, {-4294967297ll, -1}, {nullptr, -1}};
  for (const auto& c : cases) EXPECT_EQ(proto::IntOr(json{{"a", c.member}}, "a", -1), c.want) << c.member.dump();
  // An array has no members to look up, so the fallback is returned.
  EXPECT_EQ(proto::IntOr(json::array(), "a", 5), 5);
}

namespace {
// Expects only characters of the alphabet up to the first equals sign.
std::string FromBase64(const std::string& in) {
  static const std::string abc = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  uint32_t n = 0;
  int bits = 0;
  for (char c : in) {
    if (c == '=') break;
    n = (n << 6) | static_cast<uint32_t>(abc.find(c));
    // Each character adds six bits, and a byte is taken once eight are there. For "QQ==", 16 and
    // 16 make 1040 with 12 bits; shifted right by 4 that is 65, the letter A, and the 4 bits left
    // over are ignored.
    if ((bits += 6) >= 8) out.push_back(static_cast<char>((n >> (bits -= 8)) & 0xFF));
  }
  return out;
}
}  // namespace

// The table both brokers' readers run (the cluster's nodes read it in tools/cluster).
TEST(RoomProtocol, EveryEventCaseOfTheSharedTableReadsAsItsExpectation) {
  std::ifstream in(testsupport::SourceDir() + "/tools/roomkeeper/event-cases.json");
  ASSERT_TRUE(in) << "no event-cases.json";
  const auto doc = nlohmann::json::parse(in);
  const std::string user = doc.at("user");
  // Keeps an emptied or shortened table from passing without testing anything.
  ASSERT_GE(doc.at("cases").size(), 30u);
  for (const auto& c : doc.at("cases")) {
    const std::string name = c.at("name");
    const std::string text = c.contains("base64") ? FromBase64(c.at("base64")) : c.at("text").get<std::string>();
    const auto reading = proto::ReadPlayerEvent(text, c.at("actor").get<int>());
    // Read as a document, as the keeper does, the same.
    proto::EventMessage read;
    EXPECT_EQ(proto::ReadPlayerEvent(text, c.at("actor").get<int>(), &read), reading) << name;
    const std::string got = reading == proto::EventReading::Relay      ? "relay"
                            : reading == proto::EventReading::ToKeeper ? "keeper"
                                                                       : "drop";
    EXPECT_EQ(got, c.at("expect").get<std::string>()) << name;
    // A dropped event is never relayed, so there is no text to check.
    if (reading != proto::EventReading::Relay && reading != proto::EventReading::ToKeeper) continue;
    // The relay is the sender's bytes and its user: read back, the same event from that user.
    const std::string out = proto::RelayedEventText(text, user);
    if (c.contains("out")) EXPECT_EQ(out, c.at("out").get<std::string>()) << name;
    // The 5 is the comma, the quoted u and the colon put in with the user's name; nothing else may
    // make the text longer.
    EXPECT_LE(out.size(), text.size() + proto::Dump(user).size() + 5) << name;
    auto back = proto::ParseMessage(out);
    ASSERT_TRUE(back) << name;
    EXPECT_EQ(proto::TextField(*back, "u"), user) << name;
    back->erase("u");
    // Without the added user the message must equal the sender's, so an event that passes cannot
    // have carried a "u" of its own.
    EXPECT_EQ(*back, *proto::ParseMessage(text)) << name;
  }
}
