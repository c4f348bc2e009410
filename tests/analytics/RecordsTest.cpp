// Analytics records: every event kind against its JSON text, byte for byte, and the rules
// of the common fields (user, place, ids, times).
#include <clocale>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <regex>

#include "AnalyticsFixture.h"
#include "analytics/AnalyticsUpload.h"
#include "records/Remote/BoundingBox.h"

using namespace Varnok;
using analyticstest::AnalyticsTest;

namespace {

using Record = std::shared_ptr<KafkaEvents::KafkaMessageRecordValue>;

// The whole text of a general record with no user, no place, outside VR; "@x" marks a
// member a case may set (null unless it does), "%x" one taken from the record itself.
const char* kGeneral =
    R"({"event_id":@event_id,"event_name":@event_name,"device_guid":"device-0001",)"
    R"("app_instance_id":{"string":"0c1d2e3f-4a5b-4c6d-8e7f-901234567890"},"public_id":{"string":"varnok"},)"
    R"("user_type":{"string":"skip"},"during_pano_load":{"boolean":false},"during_idle_state":{"boolean":false},)"
    R"("session_guid":"%session","device_model":"Test phone","os":"TestOS 1","bundle_id":"co.test.viewer",)"
    R"("app_version":"9.9.9","timestamp":"%utc","local_time":"%local","vr_mode":false,"continent":null,)"
    R"("country_code":null,"continent_name":null,"country_name":null,"city":null,"postal_code":null,)"
    R"("region_code":null,"region_name":null,"time_zone":null,"lat":null,"lon":null,"additional_info":@additional_info,)"
    R"("device_temp":@device_temp,"fps_count":@fps_count,"fps_max":@fps_max,"fps_avg":@fps_avg,"max_users":@max_users,)"
    R"("session_time":@session_time,"pano_id":@pano_id,"pano_type":@pano_type,"prev_pano_id":@prev_pano_id,)"
    R"("time_on_prev_pano":@time_on_prev_pano,"gallery_id":@gallery_id,"project_id":@project_id,"bgm_id":@bgm_id,)"
    R"("enabled":@enabled,"deeplink_url":@deeplink_url,"magic_code":@magic_code})";

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// Fills the template: the set members, every other "@x" as null, "%x" from the record.
std::string Expected(std::string text, const std::map<std::string, std::string>& set,
                     const KafkaEvents::KafkaMessageRecordValueBase& record) {
  for (auto& [key, value] : set) text = Replace(text, "@" + key + ",", value + ",");
  for (auto& [key, value] : set) text = Replace(text, "@" + key + "}", value + "}");
  text = std::regex_replace(text, std::regex("@[a-z_]+([,}])"), "null$1");
  text = Replace(text, "%session", record.session_guid);
  text = Replace(text, "%utc", record.timestamp);
  return Replace(text, "%local", record.local_time);
}

std::string S(const std::string& v) { return R"({"string":")" + v + R"("})"; }
const std::string kTrue = R"({"boolean":true})", kFalse = R"({"boolean":false})";

struct Case {
  const char* name;
  std::function<Record()> make;
  std::map<std::string, std::string> fields;  // the event's own members, as written
};

const std::vector<Case>& Cases() {
  using K = KafkaEvents;
  static const std::vector<Case> cases = {
      {"AppStart", [] { return std::make_shared<K::AppStart>(); }, {}},
      {"foo_spam_test", [] { return std::make_shared<K::FooEvent>(30); }, {{"fps_count", R"({"float":30.0})"}}},
      {"MagicCodeEntered", [] { return std::make_shared<K::MagicCodeEntered>("AB12"); }, {{"magic_code", S("AB12")}}},
      {"MagicCodeResolved", [] { return std::make_shared<K::MagicCodeResolved>("AB12", "https://t.example/?galleryId=g1"); },
       {{"magic_code", S("AB12")}, {"deeplink_url", S("https://t.example/?galleryId=g1")}}},
      {"MagicCodeResolutionFailed", [] { return std::make_shared<K::MagicCodeResolutionFailed>("ZZ"); },
       {{"magic_code", S("ZZ")}}},
      {"ChangePano", [] { return std::make_shared<K::ChangePano>("p2", "SphericalMono", "p1", 12.5f, "g1", "pr1"); },
       {{"pano_id", S("p2")}, {"pano_type", S("SphericalMono")}, {"prev_pano_id", S("p1")},
        {"time_on_prev_pano", R"({"float":12.5})"}, {"gallery_id", S("g1")}, {"project_id", S("pr1")}}},
      // Unset optional ids stay null; an empty one that is "set" is written.
      {"ChangePano", [] { return std::make_shared<K::ChangePano>("p2", "Cubemap", std::nullopt, 0.25f, std::nullopt, ""); },
       {{"pano_id", S("p2")}, {"pano_type", S("Cubemap")}, {"time_on_prev_pano", R"({"float":0.25})"},
        {"project_id", S("")}}},
      {"DrawingPointerToggled", [] { return std::make_shared<K::DrawingToggle>(true, "p1", ""); },
       {{"enabled", kTrue}, {"pano_id", S("p1")}}},
      {"SEMarkLeft", [] { return std::make_shared<K::SEMark>("p1", ""); }, {{"pano_id", S("p1")}}},
      {"SEMarkLeft", [] { return std::make_shared<K::SEMark>("p1", "g1"); }, {{"pano_id", S("p1")}, {"gallery_id", S("g1")}}},
      {"ScreenshotTaken", [] { return std::make_shared<K::ScreenshotTaken>("p1", std::nullopt); }, {{"pano_id", S("p1")}}},
      {"UserCustomContentDownloaded", [] { return std::make_shared<K::UserCustomContentDownloaded>("logo, splash"); },
       {{"additional_info", S("logo, splash")}}},
      {"FloorplanToggled", [] { return std::make_shared<K::FloorplanToggle>(false, "p1", "g1", std::nullopt); },
       {{"enabled", kFalse}, {"pano_id", S("p1")}, {"gallery_id", S("g1")}, {"additional_info", S("floorplanId: ")}}},
      {"FloorplanToggled", [] { return std::make_shared<K::FloorplanToggle>(true, "p1", "", "fp7"); },
       {{"enabled", kTrue}, {"pano_id", S("p1")}, {"additional_info", S("floorplanId: fp7")}}},
      {"VoiceCommand", [] { return std::make_shared<K::VoiceCommand>("next pano", true); },
       {{"additional_info", S("recognized: True, command: next pano")}}},
      {"VoiceCommand", [] { return std::make_shared<K::VoiceCommand>(std::nullopt, false); },
       {{"additional_info", S("recognized: False, command: ")}}},
      {"MicrophoneToggled", [] { return std::make_shared<K::VoipToggle>(true); }, {{"enabled", kTrue}}},
      {"LocalPanoPickerStart", [] { return std::make_shared<K::LocalPanoPick>(); }, {}},
      {"SpecialMagicCode", [] { return std::make_shared<K::SpecialCommand>("DeepLink.Wipe"); },
       {{"additional_info", S("specialCommand: DeepLink.Wipe")}}},
      {"SpotLinkUsed", [] { return std::make_shared<K::SpotLinkUsed>("https://x.example/a", "p1", "g1"); },
       {{"additional_info", S("usedLink: https://x.example/a")}, {"pano_id", S("p1")}, {"gallery_id", S("g1")}}},
      {"ErrorReport", [] { return std::make_shared<K::ErrorReport>("SyncError", std::nullopt); },
       {{"additional_info", S("errorType: SyncError, errorMsg: ")}}},
      {"MagicLinkActivated", [] { return std::make_shared<K::MagicLinkActivated>("https://l.example/x", "g1", ""); },
       {{"deeplink_url", S("https://l.example/x")}, {"gallery_id", S("g1")}}},
      {"CachedDeeplinkLoaded", [] { return std::make_shared<K::CachedDeeplinkLoaded>("https://l.example/x", "", "pr1"); },
       {{"deeplink_url", S("https://l.example/x")}, {"project_id", S("pr1")}}},
      {"DevModeChangedValues", [] { return std::make_shared<K::DevModeChangedValues>(); }, {}},
      {"DevModeActivation", [] { return std::make_shared<K::DevModeActivation>(); }, {}},
      {"DevModeSettingsSaved", [] { return std::make_shared<K::DevModeSettingsSaved>(); }, {}},
      {"VRTourEntered", [] { return std::make_shared<K::VRTourEntered>("g1", std::nullopt); }, {{"gallery_id", S("g1")}}},
      {"VRTourSelected", [] { return std::make_shared<K::VRTourSelected>("g1", "pr1"); },
       {{"gallery_id", S("g1")}, {"project_id", S("pr1")}}},
      {"ProjectSelected", [] { return std::make_shared<K::ProjectSelected>("pr1"); }, {{"project_id", S("pr1")}}},
      {"PanoEntered", [] { return std::make_shared<K::PanoEntered>("p1", "g1", std::nullopt); },
       {{"pano_id", S("p1")}, {"gallery_id", S("g1")}}},
      {"BGMAudioMuted", [] { return std::make_shared<K::BGMAudioMuted>("m1", "p1", std::nullopt); },
       {{"bgm_id", S("m1")}, {"pano_id", S("p1")}}},
      {"BGMAudioUnmuted", [] { return std::make_shared<K::BGMAudioUnmuted>("m1", "p1", "g1"); },
       {{"bgm_id", S("m1")}, {"pano_id", S("p1")}, {"gallery_id", S("g1")}}},
      {"SharedExperienceStart", [] { return std::make_shared<K::SharedExperienceStart>("p1", ""); },
       {{"pano_id", S("p1")}, {"gallery_id", S("")}}},
      {"PresenterModeEnabled", [] { return std::make_shared<K::PresenterModeEnabled>("g1", "p1"); },
       {{"gallery_id", S("g1")}, {"pano_id", S("p1")}}},
      {"SharedSessionEnded", [] { return std::make_shared<K::SharedSessionEnded>(4, 93.5f); },
       {{"max_users", R"({"int":4})"}, {"session_time", R"({"float":93.5})"}}},
      {"UserLoggedIn", [] { return std::make_shared<K::UserLoggedIn>(true, false); },
       {{"additional_info", S("isSessionRenew: True, isOffline: False")}}},
      {"UserLoggedOut", [] { return std::make_shared<K::UserLoggedOut>(); }, {}},
      {"UserLoginFailure", [] { return std::make_shared<K::UserLoginFaliure>(); }, {}},
      {"VRModeSelected", [] { return std::make_shared<K::VRModeSelected>(false); }, {{"enabled", kFalse}}},
      {"PerformanceReport", [] { return std::make_shared<K::PerformanceReport>(58.0f, 60.0f, 59.25f, std::nullopt); },
       {{"fps_count", R"({"float":58.0})"}, {"fps_max", R"({"float":60.0})"}, {"fps_avg", R"({"float":59.25})"}}},
      {"PerformanceReport", [] { return std::make_shared<K::PerformanceReport>(30.0f, 61.0f, 44.1f, 41.3f); },
       {{"device_temp", R"({"float":41.3})"}, {"fps_count", R"({"float":30.0})"}, {"fps_max", R"({"float":61.0})"},
        {"fps_avg", R"({"float":44.1})"}}},
      {"ThermalWarningDisplayed", [] { return std::make_shared<K::ThermalWarningDisplayed>("p1", "", 47.0f); },
       {{"device_temp", R"({"float":47.0})"}, {"pano_id", S("p1")}, {"gallery_id", S("")}}},
      {"ControllerStateChange", [] { return std::make_shared<K::ControllerStateChange>("Connected"); },
       {{"additional_info", S("Connected")}}},
      {"VoiceAssistantToggled", [] { return std::make_shared<K::VoiceAssistantToggled>(true); }, {{"enabled", kTrue}}},
  };
  return cases;
}

}  // namespace

TEST_F(AnalyticsTest, EveryEventKindIsWrittenExactlyAsTheSchemaReadsIt) {
  std::string schemaError;
  auto schema = tools::kafka_rest::AvroSchema::Parse(engine::files::ReadAllText(assets + "/schemaV2.avsc").value(),
                                                     schemaError);
  ASSERT_TRUE(schema) << schemaError;
  int id = 0;
  for (const auto& c : Cases()) {
    SCOPED_TRACE(c.name);
    Record record = c.make();
    auto fields = c.fields;
    fields["event_id"] = std::to_string(id++);
    fields["event_name"] = std::string("\"") + c.name + "\"";
    const std::string text = DumpCompact(record->ToJson());
    EXPECT_EQ(text, Expected(kGeneral, fields, *record));
    EXPECT_EQ(schema->Validate(nlohmann::json::parse(text)), "");
  }
}

TEST_F(AnalyticsTest, ARecordCarriesTheUserThePlaceAndTheDeviceState) {
  auto user = std::make_shared<UserInfo>();
  user->PublicId = "pub-42";
  user->Source = UserInfo::UserInfoSource::Login;
  UserInfo::Set(user);
  GeolocationResponse geo;
  geo.Continent = "EU";
  geo.CountryCode = "PL";
  geo.ContinentName = "Europe";
  geo.CountryName = "Poland";
  geo.City = "Krakow";
  geo.RegionCode = "12";  // PostalCode and the others stay empty: written as empty texts
  geo.Lat = 50.0614f;
  geo.Lon = -19.5f;
  PortalAPI::SetGeolocation(geo);
  Temp::_VRMode = true;
  HeadsetIdleStateWatcher::IsHeadsetActive = false;

  KafkaEvents::AppStart record;
  EXPECT_EQ(DumpCompact(record.ToJson()),
            Replace(Replace(Replace(
                R"({"event_id":0,"event_name":"AppStart","device_guid":"device-0001",)"
                R"("app_instance_id":{"string":"0c1d2e3f-4a5b-4c6d-8e7f-901234567890"},"public_id":{"string":"pub-42"},)"
                R"("user_type":{"string":"Login"},"during_pano_load":{"boolean":false},"during_idle_state":{"boolean":true},)"
                R"("session_guid":"%session","device_model":"Test phone","os":"TestOS 1","bundle_id":"co.test.viewer",)"
                R"("app_version":"9.9.9","timestamp":"%utc","local_time":"%local","vr_mode":true,)"
                R"("continent":{"string":"EU"},"country_code":{"string":"PL"},"continent_name":{"string":"Europe"},)"
                R"("country_name":{"string":"Poland"},"city":{"string":"Krakow"},"postal_code":{"string":""},)"
                R"("region_code":{"string":"12"},"region_name":{"string":""},"time_zone":{"string":""},)"
                R"("lat":{"float":50.0614},"lon":{"float":-19.5},"additional_info":null,"device_temp":null,)"
                R"("fps_count":null,"fps_max":null,"fps_avg":null,"max_users":null,"session_time":null,"pano_id":null,)"
                R"("pano_type":null,"prev_pano_id":null,"time_on_prev_pano":null,"gallery_id":null,"project_id":null,)"
                R"("bgm_id":null,"enabled":null,"deeplink_url":null,"magic_code":null})",
                "%session", record.session_guid), "%utc", record.timestamp), "%local", record.local_time));
  EXPECT_TRUE(engine::IsGuid(record.session_guid));

  // A user without a public id counts as the app's own; its kind is still named.
  user = std::make_shared<UserInfo>();
  user->Source = UserInfo::UserInfoSource::Deeplink;
  UserInfo::Set(user);
  KafkaEvents::UserLoggedOut anonymous;
  EXPECT_EQ(anonymous.public_id->value, "varnok");
  EXPECT_EQ(anonymous.user_type->value, "Deeplink");
  EXPECT_EQ(anonymous.event_id, 1);
  EXPECT_EQ(anonymous.session_guid, record.session_guid);  // one session per process run
}

TEST_F(AnalyticsTest, HeatmapRecordsCountApartAndNameTheirBoundingBox) {
  KafkaEvents::AppStart general;  // takes general id 0, leaves the heatmap ids alone
  KafkaEvents::KafkaHeatmapRecordValue plain(10.5f, -3.25f, "hm-1", "p1", "g1", "");
  KafkaEvents::KafkaHeatmapRecordValue boxed(180.0f, 90.0f, "hm-1", "p1", "g1", "owner-7");
  BoundingBox box{"Door", 1.0f, 2.5f, -4.0f, 4.0f};
  boxed.SetBoundingBox(box);
  EXPECT_EQ(plain.event_id, 0);
  EXPECT_EQ(boxed.event_id, 1);
  EXPECT_EQ(KafkaEvents::PopEventId(), 1);

  const std::string common =
      R"("device_guid":"device-0001","app_instance_id":{"string":"0c1d2e3f-4a5b-4c6d-8e7f-901234567890"},)";
  auto expected = [&](const KafkaEvents::KafkaHeatmapRecordValue& r, const std::string& id, const std::string& pub,
                      const std::string& tail) {
    return R"({"event_id":)" + id + R"(,"event_name":"HeatmapRecord",)" + common + R"("public_id":{"string":")" + pub +
           R"("},"user_type":{"string":"skip"},"during_pano_load":{"boolean":false},"during_idle_state":{"boolean":false},)"
           R"("session_guid":")" + r.session_guid +
           R"(","device_model":"Test phone","os":"TestOS 1","bundle_id":"co.test.viewer","app_version":"9.9.9",)"
           R"("timestamp":")" + r.timestamp + R"(","local_time":")" + r.local_time +
           R"(","vr_mode":false,"continent":null,"country_code":null,"continent_name":null,"country_name":null,)"
           R"("city":null,"postal_code":null,"region_code":null,"region_name":null,"time_zone":null,"lat":null,)"
           R"("lon":null,"additional_info":null,)" + tail;
  };
  EXPECT_EQ(DumpCompact(plain.ToJson()),
            expected(plain, "0", "varnok",
                     R"("longitude":10.5,"latitude":-3.25,"heatmap_id":"hm-1","pano_id":"p1","gallery_id":"g1",)"
                     R"("bb_label":null,"bb_lon_min":null,"bb_lon_max":null,"bb_lat_min":null,"bb_lat_max":null})"));
  EXPECT_EQ(DumpCompact(boxed.ToJson()),
            expected(boxed, "1", "owner-7",
                     R"("longitude":180.0,"latitude":90.0,"heatmap_id":"hm-1","pano_id":"p1","gallery_id":"g1",)"
                     R"("bb_label":{"string":"Door"},"bb_lon_min":{"float":1.0},"bb_lon_max":{"float":2.5},)"
                     R"("bb_lat_min":{"float":-4.0},"bb_lat_max":{"float":4.0}})"));

  std::string schemaError;
  auto schema = tools::kafka_rest::AvroSchema::Parse(
      engine::files::ReadAllText(assets + "/heatmapSchemaV1.avsc").value(), schemaError);
  ASSERT_TRUE(schema) << schemaError;
  EXPECT_EQ(schema->Validate(plain.ToJson()), "");
  EXPECT_EQ(schema->Validate(boxed.ToJson()), "");
}

TEST_F(AnalyticsTest, TimesUseOneInvariantPatternWhateverTheRegion) {
  std::tm t{};
  t.tm_year = 2026 - 1900;
  t.tm_mon = 0;
  t.tm_mday = 5;
  t.tm_hour = 7;
  t.tm_min = 4;
  t.tm_sec = 9;
  EXPECT_EQ(KafkaEvents::FormatInvariant(t), "05/01/2026 07:04:09");

  // A region with other separators and digits changes nothing.
  const char* previous = std::setlocale(LC_ALL, nullptr);
  const std::string saved = previous ? previous : "C";
  for (const char* locale : {"de_DE.UTF-8", "ar_EG.UTF-8", "fr_FR.UTF-8"})
    if (std::setlocale(LC_ALL, locale)) break;
  KafkaEvents::AppStart record;
  std::setlocale(LC_ALL, saved.c_str());
  const std::regex pattern(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)");
  EXPECT_TRUE(std::regex_match(record.timestamp, pattern)) << record.timestamp;
  EXPECT_TRUE(std::regex_match(record.local_time, pattern)) << record.local_time;
  // The UTC text is now, to the second.
  std::tm parsed{};
  ASSERT_TRUE(strptime(record.timestamp.c_str(), "%d/%m/%Y %H:%M:%S", &parsed));
  const auto now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
  EXPECT_LE(std::abs(static_cast<long long>(timegm(&parsed) - now)), 2);
}

TEST_F(AnalyticsTest, AMessageIsTheSchemaWithoutWhitespaceAndTheRecordsInOrder) {
  KafkaAPI::KafkaMessage message(std::string("{\"type\":\"record\"}"));
  auto first = std::make_shared<KafkaEvents::VoipToggle>(true);
  auto second = std::make_shared<KafkaEvents::AppStart>();
  message.Add(first);
  message.Add(second);
  EXPECT_EQ(message.ToJson(), R"({"value_schema":"{\"type\":\"record\"}","records":[{"value":)" +
                                  DumpCompact(first->ToJson()) + R"(},{"value":)" + DumpCompact(second->ToJson()) +
                                  "}]}");
  EXPECT_EQ(RemoveWhitespace("{ \"a\" :\n\t\"b c\" }\r\n"), "{\"a\":\"bc\"}");

  // Text that is not UTF-8 (from a device or a user) is replaced, not thrown on a pool thread.
  KafkaAPI::KafkaMessage odd(std::nullopt);
  odd.Add(std::make_shared<KafkaEvents::ErrorReport>("bad\xff", "msg"));
  const auto text = odd.ToJson();
  EXPECT_EQ(text.rfind(R"({"value_schema":null,"records":[{"value":{"event_id":)", 0), 0u) << text;
  EXPECT_NE(text.find("errorType: bad\xEF\xBF\xBD, errorMsg: msg"), std::string::npos);
}
