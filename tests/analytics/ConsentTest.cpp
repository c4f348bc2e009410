// Analytics consent: the one-byte file, the dialog and its one-shot event, and the audit
// message with its upload.
#include <regex>

#include "AnalyticsFixture.h"
#include "analytics/AnalyticsUpload.h"
#include "engine/Routine.h"
#include "ui/widgets/YesNoDialogBox.h"

using namespace Varnok;
using analyticstest::AnalyticsTest;
using tools::kafka_rest::Fault;

namespace {

// Plays a user and a restart against the consent controller: a click on the yes/no dialog stores
// one byte, tells the one-shot event and, for a yes, writes an audit payload that is uploaded to
// the in-process proxy. The payload's file name then tells the outcome by gaining ".sent" or
// ".failed". The controller reads its answer from disk once a run, so a test that wants the file
// read again goes through Reset or Restart. Uploads need frames to advance, so tests step until a
// file or an answer appears.
class ConsentTest : public AnalyticsTest {
 protected:
  std::shared_ptr<YesNoDialogBox> dialog;
  std::shared_ptr<AnalyticsConsentController> controller;

  std::string ConsentFile() const { return data + "/analyticsConsent"; }
  std::string Payload() const { return data + "/analyticsConsentPayload"; }

  // The controller with its dialog, as the splash scene sets them up.
  void CreateController() {
    // Both objects are made inactive. The controller's object is switched on after consentDialog
    // is set, so whatever runs on activation finds the dialog in place.
    auto dialogObject = engine::Object::Create("ConsentDialog");
    dialogObject->SetActive(false);
    dialog = dialogObject->AddComponent<YesNoDialogBox>();
    auto object = engine::Object::Create("AnalyticsConsentController");
    object->SetActive(false);
    controller = object->AddComponent<AnalyticsConsentController>();
    controller->consentDialog = dialog;
    object->SetActive(true);
  }
  // A new run of the app on the same data folder.
  void Restart() {
    // The resets come first, so the device id and frame polling set after them belong to the new
    // run. The controller comes last because it uploads a waiting payload at its start. Files and
    // the proxy's answer count carry over.
    engine::Engine::Get().Reset();
    ResetProcessState();
    engine::platform::DeviceInfo::SetDeviceUniqueIdentifier(analyticstest::kDeviceId);
    engine::http::InstallFramePolling(std::chrono::milliseconds(16));
    CreateController();
  }
  std::vector<tools::kafka_rest::AcceptedRecord> Audits() { return proxy.Accepted("analyticsAudit"); }
};

}  // namespace

TEST_F(ConsentTest, TheConsentFileHoldsTheAnswer) {
  struct Case {
    const char* name;
    std::optional<std::vector<uint8_t>> bytes;
    bool asked, granted;
  };
  // The file's presence alone decides "asked", and a first byte of 1 decides "granted": {1, 0, 0}
  // is a grant, while {2} and an empty file count as asked and refused.
  for (const auto& c : {Case{"none", std::nullopt, false, false}, Case{"granted", std::vector<uint8_t>{1}, true, true},
                        Case{"refused", std::vector<uint8_t>{0}, true, false},
                        Case{"unknown byte", std::vector<uint8_t>{2}, true, false},
                        Case{"empty", std::vector<uint8_t>{}, true, false},
                        Case{"longer", std::vector<uint8_t>{1, 0, 0}, true, true}}) {
    SCOPED_TRACE(c.name);
    AnalyticsConsentController::Reset();
    engine::files::Delete(ConsentFile());
    if (c.bytes) {
      ASSERT_TRUE(engine::files::WriteAllBytes(ConsentFile(), *c.bytes));
    }
    EXPECT_EQ(AnalyticsConsentController::WasAskedForConsent(), c.asked);
    EXPECT_EQ(AnalyticsConsentController::WasConsentGranted(), c.granted);
    // Read once: the file changing later does not change this run's answer.
    ASSERT_TRUE(engine::files::WriteAllBytes(ConsentFile(), {static_cast<uint8_t>(c.granted ? 0 : 1)}));
    // The file now holds the opposite answer, 0 after "granted" and 1 after "none", so a second
    // read of the disk would flip this result.
    EXPECT_EQ(AnalyticsConsentController::WasConsentGranted(), c.granted);
  }
  // The last case left both a remembered answer and a file. Clearing just one would still give
  // "asked", so the wipe has to cover both.
  AnalyticsConsentController::WipeConsent();
  EXPECT_FALSE(AnalyticsConsentController::WasAskedForConsent());
}

TEST_F(ConsentTest, TheQuestionIsAskedOnceAndItsAnswerToldOnce) {
  CreateController();
  EXPECT_FALSE(AnalyticsConsentController::WasAskedForConsent());
  int told = 0, late = 0;
  std::vector<bool> answers;
  AnalyticsConsentController::E_OnConsentResolvedOneShot += [&](bool a) {
    ++told;
    answers.push_back(a);
  };
  // Two askers at once: the dialog shows once and both end after the one answer.
  auto first = engine::StartFreeRoutine(AnalyticsConsentController::AskForConsent());
  auto second = engine::StartFreeRoutine(AnalyticsConsentController::AskForConsent());
  EXPECT_TRUE(dialog->gameObject()->activeSelf());
  int closes = 0;
  dialog->OnWindowClose += [&] { ++closes; };
  Step(3);
  EXPECT_FALSE(first->Ended());
  dialog->OnButtonYesClicked();
  // Checked before any frame is stepped: the click itself hides the dialog and tells
  // OnWindowClose, while the waiting routines get two frames to end.
  EXPECT_FALSE(dialog->gameObject()->activeSelf());
  EXPECT_EQ(closes, 1);
  Step(2);
  EXPECT_TRUE(first->Ended());
  EXPECT_TRUE(second->Ended());
  EXPECT_EQ(told, 1);
  EXPECT_EQ(answers, std::vector<bool>{true});
  EXPECT_EQ(engine::files::ReadAllBytes(ConsentFile()), std::vector<uint8_t>{1});
  EXPECT_TRUE(AnalyticsConsentController::WasConsentGranted());

  // The event was cleared: a subscriber after the answer is not called in this run.
  AnalyticsConsentController::E_OnConsentResolvedOneShot += [&](bool) { ++late; };
  Step(3);
  EXPECT_EQ(late, 0);
  EXPECT_EQ(told, 1);
  // A later answer in the same run replaces the stored one.
  dialog->OnButtonNoClicked();
  EXPECT_EQ(engine::files::ReadAllBytes(ConsentFile()), std::vector<uint8_t>{0});

  // The answer survives a restart.
  Restart();
  EXPECT_TRUE(AnalyticsConsentController::WasAskedForConsent());
  EXPECT_FALSE(AnalyticsConsentController::WasConsentGranted());
}

TEST_F(ConsentTest, AGrantUploadsItsAuditMessageOnce) {
  GeolocationResponse geo;
  geo.Continent = "EU";
  geo.City = "Krakow";
  // Both coordinates are exact in binary, so they print as 50.5 and 19.25 in the text compared
  // below, without rounding digits.
  geo.Lat = 50.5f;
  geo.Lon = 19.25f;
  PortalAPI::SetGeolocation(geo);
  CreateController();
  dialog->OnButtonYesClicked();
  ASSERT_TRUE(StepUntil([&] { return engine::files::FileExists(Payload() + ".sent"); }, 300));
  EXPECT_FALSE(engine::files::FileExists(Payload()));
  // The rename can be seen shortly before the upload routine ends, so a few more frames are
  // allowed.
  EXPECT_TRUE(StepUntil([] { return !AnalyticsConsentController::IsUploading(); }, 5));

  const std::string sent = engine::files::ReadAllText(Payload() + ".sent").value();
  const auto message = nlohmann::json::parse(sent);
  const std::string schema = engine::files::ReadAllText(assets + "/consentSchema.avsc").value();
  const std::string form = engine::files::ReadAllText(assets + "/legal-documents/ConsentForm.txt").value();
  // The time changes from run to run, so it is copied from the message into the expected text.
  // That comparison proves nothing about it; the pattern further down checks its form.
  const std::string timestamp = message["records"][0]["value"]["timestamp"];
  // Compares raw text, so key order and the lack of spaces count too. The schema is embedded as a
  // JSON string with its whitespace removed, the consent form with its whitespace kept. Unset
  // place names go out as wrapped empty strings, not null.
  EXPECT_EQ(sent, R"({"value_schema":)" + nlohmann::json(RemoveWhitespace(schema)).dump() +
                      R"(,"records":[{"value":{"event_name":"AnalyticsConsentGranted","device_guid":"device-0001",)"
                      R"("timestamp":")" + timestamp +
                      R"(","consent_action":"User granted consent inside application.","consent_form":)" +
                      nlohmann::json(form).dump() +
                      R"(,"terms_of_service_version":"2.1","privacy_policy_version":"3.0",)"
                      R"("continent":{"string":"EU"},"continent_name":{"string":""},"country_code":{"string":""},)"
                      R"("country_name":{"string":""},"region_code":{"string":""},"region_name":{"string":""},)"
                      R"("city":{"string":"Krakow"},"postal_code":{"string":""},"time_zone":{"string":""},)"
                      R"("lat":{"float":50.5},"lon":{"float":19.25}}}]})");
  EXPECT_TRUE(std::regex_match(timestamp, std::regex(R"(\d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << timestamp;
  ASSERT_EQ(Audits().size(), 1u);
  EXPECT_EQ(Audits()[0].value, message["records"][0]["value"]);

  // Once sent, a restart sends nothing again.
  Restart();
  StepSeconds(1);
  EXPECT_EQ(proxy.Answers().size(), 1u);
}

TEST_F(ConsentTest, AnAuditWithoutAnswerIsRetriedAndARefusedOneIsSetAside) {
  // The proxy down: retried every 10 s, and delivered once it answers.
  proxy.SetFault({Fault::Kind::Status, 503, 1});
  CreateController();
  dialog->OnButtonYesClicked();
  ASSERT_TRUE(StepUntil([&] { return proxy.Answers().size() == 1; }, 300));
  // Nine seconds stay inside the 10 s retry delay, so the payload must still be there and the 503
  // must be the lone answer.
  StepSeconds(9);
  EXPECT_TRUE(engine::files::FileExists(Payload()));
  EXPECT_EQ(proxy.Answers().size(), 1u);
  // A second upload while one runs does nothing.
  auto again = engine::StartFreeRoutine(AnalyticsConsentController::EventUpload());
  // Checked without stepping a frame: the second routine ends as it starts and leaves the retry to
  // the first.
  EXPECT_TRUE(again->Ended());
  ASSERT_TRUE(StepUntil([&] { return engine::files::FileExists(Payload() + ".sent"); }, 300));
  EXPECT_EQ(proxy.Answers(), (std::vector<int>{503, 200}));

  // A refusal (a 4xx) renames it ".failed", and it is never sent again.
  engine::files::Delete(Payload() + ".sent");
  ASSERT_TRUE(engine::files::WriteAllText(Payload(), R"({"value_schema":"{}","records":[]})"));
  proxy.SetFault({Fault::Kind::Status, 400, 1});
  Restart();  // a waiting payload is uploaded at start
  ASSERT_TRUE(StepUntil([&] { return engine::files::FileExists(Payload() + ".failed"); }, 300));
  EXPECT_FALSE(engine::files::FileExists(Payload()));
  EXPECT_FALSE(engine::files::FileExists(Payload() + ".sent"));
  Restart();
  StepSeconds(1);
  // The three are 503, 200 and 400; a fourth would mean the refused payload went out again.
  EXPECT_EQ(proxy.Answers().size(), 3u);
}

TEST_F(ConsentTest, AMissingLegalDictionaryPutsTheAuditOffToTheNextStart) {
  RemoveAsset("legal-documents/LegalDictionary.json");
  CreateController();
  testsupport::LogCapture log;
  int told = 0;
  AnalyticsConsentController::E_OnConsentResolvedOneShot += [&](bool granted) { told += granted; };
  dialog->OnButtonYesClicked();
  EXPECT_EQ(told, 1);  // granted all the same
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "legal-documents dictionary"));
  StepSeconds(1);
  EXPECT_FALSE(engine::files::Exists(Payload()));
  EXPECT_TRUE(proxy.Answers().empty());

  // One version is a JSON number and the other a string; both must reach the audit as strings, "4"
  // and "5.1".
  WriteAsset("legal-documents/LegalDictionary.json", R"({"TermsOfService": 4, "PrivacyPolicy": "5.1"})");
  // The stored grant has no audit yet, so this start builds and sends the one put off.
  Restart();
  ASSERT_TRUE(StepUntil([&] { return engine::files::FileExists(Payload() + ".sent"); }, 300));
  ASSERT_EQ(Audits().size(), 1u);
  EXPECT_EQ(Audits()[0].value["terms_of_service_version"], "4");
  EXPECT_EQ(Audits()[0].value["privacy_policy_version"], "5.1");
  EXPECT_EQ(Audits()[0].value["lat"], nullptr);  // no place was known

  // Without the consent form no audit is written, and consent holds.
  AnalyticsConsentController::WipeConsent();
  // The earlier ".sent" file goes too, so that it cannot be the reason why no new audit appears.
  engine::files::Delete(Payload() + ".sent");
  RemoveAsset("legal-documents/ConsentForm.txt");
  Restart();
  dialog->OnButtonYesClicked();
  StepSeconds(1);
  EXPECT_FALSE(engine::files::Exists(Payload()));
  EXPECT_TRUE(AnalyticsConsentController::WasConsentGranted());
  EXPECT_EQ(Audits().size(), 1u);
}
