// The first synchronisation of a served tour into an empty device, as bench_sync runs it
// (the synchroniser alone, no viewer scene): it always finishes, each file fetched once, and
// a transfer that stalls is ended by the downloader's watchdog and fetched again.
#include <filesystem>
#include <map>
#include <nlohmann/json.hpp>
#include <random>

#include "SyncFixture.h"
#include "analytics/KafkaEvents.h"

using namespace Varnok;
using Loader = Varnok::RemoteContentLoaderV2;
using tools::portal::Fault;

namespace {

// Serves a generated tour and runs the loader against it. The loader is used through static
// members that outlast a run, so a sync has to be aborted before the device folder or the portal
// changes.
class FirstSyncTest : public SyncTest {
 public:
  testsupport::TempDir tourDir;
  std::string root = tourDir / "tour";
  std::vector<std::pair<std::string, size_t>> files;  // gallery id + "/" + name, size
  std::unique_ptr<tools::portal::PortalServer> portal;

  // Three galleries of a thumbnail and nine panos each: 30 files of random bytes.
  void SetUp() override {
    SyncTest::SetUp();
    // The fixed seed gives the tour the same bytes in every test run.
    std::mt19937 random(7);
    nlohmann::ordered_json document = {{"StatusCode", 200}, {"Galleries", nlohmann::ordered_json::array()}};
    for (int g = 0; g < 3; ++g) {
      const std::string id = "g" + std::to_string(g);
      ASSERT_TRUE(engine::files::CreateDirectories(root + "/content/" + id));
      // ContentUrl is written as a placeholder because the document is saved before the portal,
      // and with it the address, exists.
      nlohmann::ordered_json gallery = {{"Id", id},
                                        {"Name", id},
                                        {"ContentUrl", "{{CONTENT_URL}}"},
                                        {"Timestamp", "t1"},
                                        {"ThumbnailContent", {{"Id", "thumb.jpg"}, {"Timestamp", "t1"}}},
                                        {"Panos", nlohmann::ordered_json::array()}};
      files.emplace_back(id + "/thumb.jpg", 2000);
      for (int p = 0; p < 9; ++p) {
        const std::string name = "pano" + std::to_string(p) + ".jpg";
        gallery["Panos"].push_back({{"Id", id + "-p" + std::to_string(p)},
                                    {"Type", "SphericalMonoStandard"},
                                    {"Content", {{"Id", name}, {"Timestamp", "t1"}}}});
        // Sizes run from 4000 for pano0 to 8000 for pano8, so no two files of a gallery have the
        // same length and the length check in Complete would notice a mix-up between them.
        files.emplace_back(id + "/" + name, 4000 + 500 * p);
      }
      document["Galleries"].push_back(gallery);
    }
    for (const auto& [relative, size] : files) {
      std::vector<uint8_t> bytes(size);
      for (auto& b : bytes) b = static_cast<uint8_t>(random());
      ASSERT_TRUE(engine::files::WriteAllBytes(root + "/content/" + relative, bytes));
    }
    ASSERT_TRUE(engine::files::WriteAllText(root + "/galleries.json", document.dump()));
    portal = std::make_unique<tools::portal::PortalServer>(root);
    ASSERT_TRUE(portal->Start());
    PointGatewayAt(portal->BaseUrl());
  }
  void TearDown() override {
      // The sync ends while the portal still answers; stopping the portal first would leave
      // running transfers without a server.
      Abort();
      portal->Stop();
      SyncTest::TearDown();
  }

  // The abort completes only as frames are stepped, so starting it is not enough. It must also
  // work with no sync running: the last run of the loop calls it and TearDown calls it again.
  void Abort() {
    auto abort = Loader::AbortSyncAwaitable(nullptr, false);
    ASSERT_TRUE(StepUntilWithin([&] { return abort.IsCompleted(); }, std::chrono::seconds(20)));
  }
  // A new, empty device.
  void FreshDevice(int n) {
    const std::string device = temp / ("device" + std::to_string(n));
    engine::files::CreateDirectories(device);
    // The new path has to be set before the preferences are reloaded and the directories rebuilt,
    // or they would still refer to the previous device. The gateway is set last, so neither the
    // reload nor the reset can undo it.
    engine::platform::SetPersistentDataPath(device);
    engine::PlayerPrefs::Reload();
    Directories::Reinitialize();
    ResetProcessState();
    PointGatewayAt(portal->BaseUrl());
  }
  // Compares lengths, not bytes. That is enough to tell a finished file, because a transfer in
  // progress is written under the _tmp name.
  bool Complete() const {
    const std::string cache = Directories::USER_GALLERIES();
    for (const auto& [relative, size] : files)
      if (engine::files::FileLength(cache + relative) != static_cast<int64_t>(size)) return false;
    return true;
  }
  int Documents() const {
    int n = 0;
    for (const auto& r : portal->Requests()) n += r.path == "/galleries";
    return n;
  }
  std::map<std::string, int> Fetches() const {
    std::map<std::string, int> out;
    // "/content/" has nine characters, so substr(9) leaves keys such as "g1/pano4.jpg", the form
    // used in files. Only GET counts as a fetch.
    for (const auto& r : portal->Requests())
      if (r.method == "GET" && r.path.rfind("/content/", 0) == 0) ++out[r.path.substr(9)];
    return out;
  }
};

TEST_F(FirstSyncTest, TheFirstSyncFinishesEveryTimeAndFetchesEachFileOnce) {
  // Repeated because a hang that depends on timing may not show in a single sync.
  for (int run = 0; run < 50; ++run) {
    FreshDevice(run);
    // Shortens the pause before the next pass, which each run waits for. It is set after
    // FreshDevice so that the reset there cannot undo it.
    Loader::MinSyncLoopInterval = 1;
    portal->ClearRequests();
    Loader::LoadCachedData();
    Loader::StartSync();
    ASSERT_TRUE(StepUntilWithin([&] { return Complete(); }, std::chrono::seconds(30))) << "run " << run << " stalled";
    // The next pass of the unchanged document fetches nothing more.
    const int documents = Documents();
    // The count was taken after all files had arrived, so a higher one means that a later pass has
    // begun; the condition on the query id waits for it to end as well, so its fetches would be in
    // the log.
    ASSERT_TRUE(StepUntilWithin([&] { return Documents() > documents && Loader::RecentSyncQueryId == "None"; },
                                std::chrono::seconds(30)))
        << "run " << run;
    const auto fetched = Fetches();
    // Three galleries of ten files each make 30 keys, and a count of 1 for each rules out a second
    // fetch in either pass.
    ASSERT_EQ(fetched.size(), files.size()) << "run " << run;
    for (const auto& [file, count] : fetched) ASSERT_EQ(count, 1) << file << " in run " << run;
    int errors = 0;
    // Complete files alone would hide a transfer that failed and was repaired by another try, so
    // the queued events are searched too.
    for (const auto& e : KafkaAPI::Queued()) errors += e->event_name == "ErrorReport";
    ASSERT_EQ(errors, 0) << "a failed transfer was reported in run " << run;
    Abort();
  }
}

TEST_F(FirstSyncTest, AStalledTransferIsEndedByTheWatchdogAndFetchedAgain) {
  AWSDownloader::LowSpeedTime = std::chrono::seconds(1);
  AWSDownloader::RetryDelayMs = 100;
  // pano4.jpg is 6000 bytes long, so stopping after 100 leaves a transfer that has begun but
  // cannot finish.
  portal->SetFault("/content/g1/pano4.jpg", Fault{.stallAfter = 100});
  Loader::LoadCachedData();
  Loader::StartSync();
  // The fault may be lifted only after the request has come in, or the first answer would already
  // be whole. Indexing the returned map gives 0 while the file has not been asked for.
  ASSERT_TRUE(StepUntilWithin([&] { return Fetches()["g1/pano4.jpg"] >= 1; }, std::chrono::seconds(20)));
  // The answer already under way stays stalled; the next one is whole.
  portal->ClearFaults();
  ASSERT_TRUE(StepUntilWithin([&] { return Complete(); }, std::chrono::seconds(30)))
      << "the stalled transfer was not ended and tried again";
  // One fetch that stalled and one that delivered the file; more would mean that a whole answer
  // was not accepted.
  EXPECT_EQ(Fetches()["g1/pano4.jpg"], 2);
  // The partial data of the ended transfer must not stay behind beside the finished file.
  EXPECT_FALSE(engine::files::FileExists(Directories::USER_GALLERIES() + "g1/pano4.jpg_tmp"));
}

}  // namespace
