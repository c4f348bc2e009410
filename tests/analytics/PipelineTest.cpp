// The record pipeline, frame by frame against the in-process proxy stand-in: the start-up
// cache, batching by count and by time, the cache files, the upload answers, pause and quit.
#include "AnalyticsFixture.h"

using namespace Varnok;
using analyticstest::AnalyticsTest;
using tools::kafka_rest::Fault;

namespace {

// A record whose wrapped text is null: valid JSON, but no Avro reader takes it.
struct UnreadableRecord : KafkaEvents::KafkaMessageRecordValue {
  UnreadableRecord() : KafkaMessageRecordValue("Unreadable") { pano_id = KafkaEvents::StringWrap{std::nullopt}; }
};

class PipelineTest : public AnalyticsTest {
 protected:
  std::shared_ptr<KafkaAPI> api;

  void GrantConsent() { ASSERT_TRUE(engine::files::WriteAllBytes(data + "/analyticsConsent", {1})); }
  void RefuseConsent() { ASSERT_TRUE(engine::files::WriteAllBytes(data + "/analyticsConsent", {0})); }
  void CreatePipeline() {
    auto object = engine::Object::Create("KafkaAPI");
    api = object->AddComponent<KafkaAPI>();
  }
  static void Log(int count) {
    for (int i = 0; i < count; ++i) KafkaAPI::LogEvent(std::make_shared<KafkaEvents::VoipToggle>(i % 2 == 0));
  }
  // Records of each cache file (".skm" only), in name order.
  std::vector<nlohmann::json> MessageFiles() {
    KafkaAPI::WaitForPendingWrites();
    std::vector<nlohmann::json> out;
    for (auto& path : engine::files::ListFiles(CacheDir()))
      if (path.size() > 4 && path.compare(path.size() - 4, 4, ".skm") == 0)
        out.push_back(nlohmann::json::parse(engine::files::ReadAllText(path).value()));
    return out;
  }
  // A message file as a special command writes it (its own record, the schema).
  std::string WriteMessageFile() {
    KafkaAPI::SaveSpecialCommand(std::make_shared<KafkaEvents::SpecialCommand>("DeepLink.Wipe"));
    auto files = engine::files::ListFiles(CacheDir());
    return files.empty() ? "" : files.back();
  }
  std::vector<std::string> AcceptedNames() {
    std::vector<std::string> names;
    for (auto& r : proxy.Accepted("events")) names.push_back(r.value["event_name"]);
    return names;
  }
};

}  // namespace

TEST_F(PipelineTest, BeforeConsentTenRecordsWaitInMemoryAndGoFirstOnceGranted) {
  CreatePipeline();
  ASSERT_TRUE(KafkaAPI::schema());
  for (int i = 0; i < 12; ++i) KafkaAPI::LogEvent(std::make_shared<KafkaEvents::ErrorReport>("t", std::to_string(i)));
  EXPECT_EQ(KafkaAPI::StartupCache().size(), 10u);
  StepSeconds(12);
  EXPECT_TRUE(CacheFiles().empty());  // nothing is written before consent
  EXPECT_EQ(KafkaAPI::Queued().size(), 10u);
  EXPECT_TRUE(proxy.Answers().empty());

  AnalyticsConsentController::E_OnConsentResolvedOneShot(true);
  EXPECT_TRUE(KafkaAPI::IsEnabled());
  EXPECT_TRUE(KafkaAPI::StartupCache().empty());
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::AppStart>());
  ASSERT_TRUE(StepUntil([&] { return proxy.Accepted("events").size() == 11; }));
  auto accepted = proxy.Accepted("events");
  for (int i = 0; i < 10; ++i) EXPECT_EQ(accepted[i].value["additional_info"]["string"], "errorType: t, errorMsg: " + std::to_string(i));
  EXPECT_EQ(accepted[10].value["event_name"], "AppStart");
  EXPECT_EQ(accepted[10].value["event_id"], 12);
  StepUntil([&] { return CacheFiles().empty(); }, 120);
  EXPECT_TRUE(CacheFiles().empty());  // an accepted file is deleted

  // A full message (some 200 KB) goes up whole.
  Log(150);
  ASSERT_TRUE(StepUntil([&] { return proxy.Accepted("events").size() == 161; }));
}

TEST_F(PipelineTest, AMessageIsFinishedAtAHundredRecordsOrTenSecondsAfterItBegan) {
  proxy.Stop();  // no proxy: files stay where they are written
  GrantConsent();
  CreatePipeline();
  ASSERT_TRUE(KafkaAPI::IsEnabled());

  Log(100);
  Log(5);  // logged within the same frame: they join the full message
  Step();
  auto files = MessageFiles();
  ASSERT_EQ(files.size(), 1u);
  EXPECT_EQ(files[0]["records"].size(), 105u);
  EXPECT_EQ(files[0]["value_schema"], *KafkaAPI::schema());
  EXPECT_EQ(files[0]["records"][104]["value"]["event_id"], 104);

  // One record: written at the first check more than 10 s after the message began.
  Step(60);
  Log(1);
  StepSeconds(8.9);
  EXPECT_EQ(MessageFiles().size(), 1u);
  StepSeconds(1.2);
  files = MessageFiles();
  ASSERT_EQ(files.size(), 2u);

  // A record logged into a message that has idled past 10 s goes out in the next frame.
  StepSeconds(15);
  EXPECT_EQ(MessageFiles().size(), 2u);  // an empty message is never written
  Log(1);
  Step();
  EXPECT_EQ(MessageFiles().size(), 3u);
  for (auto& name : CacheFiles()) {
    ASSERT_EQ(name.size(), 36u + 4u) << name;
    EXPECT_TRUE(engine::IsGuid(name.substr(0, 36))) << name;
  }
}

TEST_F(PipelineTest, TheProxysAnswerDecidesWhetherAFileIsDeletedKeptOrSetAside) {
  struct Case {
    int status;
    bool retried;
  };
  for (const Case c : {Case{500, true}, Case{503, true}, Case{408, true}, Case{429, true}, Case{400, false},
                       Case{404, false}, Case{204, false}}) {
    SCOPED_TRACE(c.status);
    engine::Engine::Get().Reset();
    ResetProcessState();
    engine::http::InstallFramePolling(std::chrono::milliseconds(16));
    engine::files::DeleteRecursive(data + "/Temp");
    GrantConsent();
    const size_t before = proxy.Answers().size(), acceptedBefore = AcceptedNames().size();
    proxy.SetFault({Fault::Kind::Status, c.status, 1});
    const std::string file = WriteMessageFile();
    ASSERT_FALSE(file.empty());
    CreatePipeline();  // the first pass runs at once
    ASSERT_TRUE(StepUntil([&] { return proxy.Answers().size() == before + 1; }, 300));
    Step(2);
    if (c.retried) {
      EXPECT_TRUE(engine::files::FileExists(file));
      EXPECT_TRUE(KafkaAPI::WaitsRetryDelay());
      // Passes are now 10 s apart: nothing before, the file lands after.
      StepSeconds(9.5);
      EXPECT_EQ(proxy.Answers().size(), before + 1);
      ASSERT_TRUE(StepUntil([&] { return !engine::files::FileExists(file); }, 120));
      EXPECT_EQ(proxy.Answers().back(), 200);
      ASSERT_EQ(AcceptedNames().size(), acceptedBefore + 1);
      EXPECT_EQ(AcceptedNames().back(), "SpecialMagicCode");
    } else {
      EXPECT_FALSE(engine::files::FileExists(file));
      EXPECT_TRUE(engine::files::FileExists(file + "_failed"));
      EXPECT_FALSE(KafkaAPI::WaitsRetryDelay());
      StepSeconds(11);
      EXPECT_EQ(proxy.Answers().size(), before + 1);  // never sent again
    }
  }
}

TEST_F(PipelineTest, ARecordTheProxyCannotReadSetsItsFileAsideAndTheOthersGoOn) {
  GrantConsent();
  // Files of other kinds in the folder are left alone.
  const std::string folder = CacheDir();
  ASSERT_TRUE(engine::files::WriteAllText(folder + "old.skm_failed", "{}"));
  ASSERT_TRUE(engine::files::WriteAllText(folder + "gaze.skh", "{}"));
  ASSERT_TRUE(engine::files::WriteAllText(folder + "half.skm.tmp1_0", "{"));
  CreatePipeline();
  KafkaAPI::LogEvent(std::make_shared<UnreadableRecord>());
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::AppStart>());
  StepSeconds(10.5);  // that message is written ...
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::LocalPanoPick>());
  // ... and the next one lands; the two files go out in either order.
  ASSERT_TRUE(StepUntil([&] {
    auto sent = proxy.Answers();
    return proxy.Accepted("events").size() == 1 && std::count(sent.begin(), sent.end(), 422) >= 1;
  }));
  EXPECT_EQ(AcceptedNames(), std::vector<std::string>{"LocalPanoPickerStart"});
  int failed = 0;
  for (auto& name : CacheFiles()) failed += name.size() > 11 && name.compare(name.size() - 11, 11, ".skm_failed") == 0;
  EXPECT_EQ(failed, 2);  // the refused message beside the old one
  EXPECT_TRUE(engine::files::FileExists(folder + "gaze.skh"));
  EXPECT_TRUE(engine::files::FileExists(folder + "half.skm.tmp1_0"));
  auto answers = proxy.Answers();
  EXPECT_EQ(std::count(answers.begin(), answers.end(), 422), 1);
  EXPECT_FALSE(KafkaAPI::WaitsRetryDelay());
}

TEST_F(PipelineTest, AStalledProxyTimesOutAndTheFileWaitsForTheNextPass) {
  GrantConsent();
  proxy.SetFault({Fault::Kind::Stall, 0, 1});
  const std::string file = WriteMessageFile();
  CreatePipeline();
  // The 5 s time-out is real time; frames wait for the network meanwhile.
  ASSERT_TRUE(StepUntil([&] { return KafkaAPI::WaitsRetryDelay(); }, 2000));
  EXPECT_TRUE(engine::files::FileExists(file));
  proxy.ClearFault();
  ASSERT_TRUE(StepUntil([&] { return !engine::files::FileExists(file); }, 1200));
  EXPECT_EQ(AcceptedNames(), std::vector<std::string>{"SpecialMagicCode"});
}

TEST_F(PipelineTest, PausingOrQuittingWritesTheCurrentMessageAndTheNextRunSendsIt) {
  proxy.Stop();
  GrantConsent();
  CreatePipeline();
  Log(2);
  api->OnApplicationPause(true);
  EXPECT_EQ(MessageFiles().size(), 1u);
  api->OnApplicationPause(false);
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::UserLoggedOut>());
  api->OnApplicationQuit();
  auto files = MessageFiles();
  ASSERT_EQ(files.size(), 2u);
  size_t records = files[0]["records"].size() + files[1]["records"].size();
  EXPECT_EQ(records, 3u);

  // The next run: the proxy is back.
  engine::Engine::Get().Reset();
  ResetProcessState();
  engine::http::InstallFramePolling(std::chrono::milliseconds(16));
  ASSERT_TRUE(proxy.Start());
  PointAnalyticsAt(proxy.BaseUrl());
  CreatePipeline();
  ASSERT_TRUE(StepUntil([&] { return proxy.Accepted("events").size() == 3; }));
  auto names = AcceptedNames();
  EXPECT_EQ(std::count(names.begin(), names.end(), "UserLoggedOut"), 1);
  StepUntil([&] { return CacheFiles().empty(); }, 60);
  EXPECT_TRUE(CacheFiles().empty());
}

TEST_F(PipelineTest, WithoutConsentOnlyASpecialCommandReachesTheDisk) {
  RefuseConsent();
  CreatePipeline();
  Log(3);
  const std::string file = WriteMessageFile();
  StepSeconds(12);
  api->OnApplicationQuit();
  EXPECT_EQ(CacheFiles().size(), 1u);
  auto message = nlohmann::json::parse(engine::files::ReadAllText(file).value());
  ASSERT_EQ(message["records"].size(), 1u);
  EXPECT_EQ(message["records"][0]["value"]["additional_info"]["string"], "specialCommand: DeepLink.Wipe");
  EXPECT_TRUE(proxy.Answers().empty());
}

TEST_F(PipelineTest, WithoutItsSchemaThePipelineNeverStarts) {
  RemoveAsset("schemaV2.avsc");
  GrantConsent();
  testsupport::LogCapture log;
  CreatePipeline();
  EXPECT_FALSE(KafkaAPI::IsEnabled());
  EXPECT_FALSE(api->enabled());
  EXPECT_TRUE(log.Contains(engine::LogLevel::Error, "schemaV2"));
  Log(12);
  EXPECT_EQ(KafkaAPI::StartupCache().size(), 10u);
  StepSeconds(11);
  EXPECT_TRUE(CacheFiles().empty());
  EXPECT_TRUE(proxy.Answers().empty());
}
