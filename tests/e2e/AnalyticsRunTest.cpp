// Analytics end to end: build/bin/viewer against the local portal and the Kafka REST Proxy
// stand-in (build/bin/kafka-rest), each its own process, over two runs on one data folder.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <nlohmann/json.hpp>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "support/Spawn.h"
#include "support/TempDir.h"

namespace {

using test_support::BinaryDir;
using test_support::Spawn;

using Server = test_support::ServerProcess;

class AnalyticsRunTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string data = temp / "data";
  std::string assets = temp / "assets";
  std::string script = temp / "script.txt";
  std::string proxyLog = temp / "kafka.log";
  std::string records = temp / "records.jsonl";

  void SetUp() override {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets,
                          std::filesystem::copy_options::recursive);
    ASSERT_TRUE(engine::files::WriteAllText(script,
                                            "# answer the consent question, then skip the login\n"
                                            "1.0 click ConsentYesButton\n"
                                            "5.0 click SkipButton\n"));
  }
  std::unique_ptr<Server> StartPortal() {
    // With a tour to serve, the viewer's sync finds a gallery document (a portal without one
    // answers an error, which the viewer reports as an event of its own).
    return std::make_unique<Server>(
        std::vector<std::string>{BinaryDir() + "/bin/portal", "--root", std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour"},
        temp / "portal.out");
  }
  std::unique_ptr<Server> StartProxy(std::vector<std::string> extra = {}) {
    std::vector<std::string> args{BinaryDir() + "/bin/kafka-rest", "--log", proxyLog, "--records", records};
    args.insert(args.end(), extra.begin(), extra.end());
    return std::make_unique<Server>(args, temp / "kafka.out");
  }
  void PointAt(int portal, int proxy) {
    auto path = assets + "/Settings/AppSettings.json";
    auto settings = nlohmann::json::parse(engine::files::ReadAllText(path).value());
    settings["GatewayUrl"] = "http://127.0.0.1:" + std::to_string(portal);
    settings["KafkaRestProxyUrl"] = "http://127.0.0.1:" + std::to_string(proxy);
    ASSERT_TRUE(engine::files::WriteAllText(path, settings.dump()));
  }
  int RunViewer(int frames, std::string& log) {
    const std::string logFile = temp / "viewer.log";
    // Verbose: keys must stay out of the debug lines too.
    pid_t pid = Spawn({BinaryDir() + "/bin/viewer", "--headless", "--verbose", "--frames", std::to_string(frames),
                       "--fixed-dt", "0.0166667", "--data-dir", data, "--assets", assets, "--script", script},
                      logFile);
    if (pid <= 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    log = engine::files::ReadAllText(logFile).value_or("");
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }
  // What the proxy accepted, in order: {"topic", "value_schema_id", "offset", "value"}.
  std::vector<nlohmann::json> Accepted(const std::string& topic) {
    std::vector<nlohmann::json> out;
    std::istringstream lines(engine::files::ReadAllText(records).value_or(""));
    for (std::string line; std::getline(lines, line);) {
      auto j = nlohmann::json::parse(line);
      if (j["topic"] == topic) out.push_back(j["value"]);
    }
    return out;
  }
  std::vector<std::string> ProxyAnswers() {
    std::vector<std::string> out;
    std::istringstream lines(engine::files::ReadAllText(proxyLog).value_or(""));
    for (std::string line; std::getline(lines, line);) out.push_back(line);
    return out;
  }
  std::vector<std::string> CacheFiles() {
    std::vector<std::string> names;
    for (auto& p : engine::files::ListFiles(data + "/Temp/Cache")) names.push_back(std::filesystem::path(p).filename());
    return names;
  }
};

TEST_F(AnalyticsRunTest, ConsentOnceThenEventsReachTheProxyAcrossQuitsAndFailures) {
  auto portal = StartPortal();
  auto proxy = StartProxy();
  ASSERT_GT(portal->port(), 0);
  ASSERT_GT(proxy->port(), 0);
  PointAt(portal->port(), proxy->port());

  // Run 1 quits 6.5 s in, before its first message is due: the message is written at quit.
  std::string log;
  ASSERT_EQ(RunViewer(390, log), 0) << log;
  EXPECT_EQ(engine::files::ReadAllBytes(data + "/analyticsConsent"), std::vector<uint8_t>{1}) << log;
  EXPECT_TRUE(engine::files::FileExists(data + "/analyticsConsentPayload.sent"));
  auto audits = Accepted("analyticsAudit");
  ASSERT_EQ(audits.size(), 1u) << log;
  EXPECT_EQ(audits[0]["event_name"], "AnalyticsConsentGranted");
  EXPECT_EQ(audits[0]["city"], nlohmann::json({{"string", "Krakow"}}));  // the portal's place of the device
  EXPECT_TRUE(Accepted("events").empty());
  auto files = CacheFiles();
  ASSERT_EQ(files.size(), 1u);
  auto written = nlohmann::json::parse(engine::files::ReadAllText(data + "/Temp/Cache/" + files[0]).value());
  // The start of the app, and the music player applying the stored mute state; then the
  // landing pano's, when the viewer scene came up before the quit.
  const size_t run1 = written["records"].size();
  ASSERT_GE(run1, 2u);
  ASSERT_LE(run1, 3u);
  if (run1 == 3) {
    EXPECT_EQ(written["records"][2]["value"]["event_name"], "PanoEntered");
  }
  const std::string firstSession = written["records"][0]["value"]["session_guid"];
  EXPECT_EQ(written["records"][0]["value"]["event_name"], "AppStart");
  EXPECT_EQ(written["records"][1]["value"]["event_name"], "BGMAudioUnmuted");
  EXPECT_EQ(written["records"][1]["value"]["session_guid"], firstSession);

  // A message the proxy cannot read waits beside it (listed after the GUID-named file).
  auto bad = written;
  bad["records"][0]["value"]["event_id"] = "not a number";
  ASSERT_TRUE(engine::files::WriteAllText(data + "/Temp/Cache/zzzz.skm", bad.dump()));

  // Run 2: the proxy fails its first produce request with a 500.
  proxy.reset();
  proxy = StartProxy({"--fail", "500", "--count", "1"});
  ASSERT_GT(proxy->port(), 0);
  PointAt(portal->port(), proxy->port());
  ASSERT_EQ(RunViewer(1500, log), 0) << log;
  // The question is not asked again: the dialog never shows, so the scripted click finds nothing.
  EXPECT_NE(log.find("click ConsentYesButton: no active object of that name"), std::string::npos) << log;
  EXPECT_EQ(Accepted("analyticsAudit").size(), 1u);  // the audit went once

  const auto answers = ProxyAnswers();
  ASSERT_GE(answers.size(), 4u);
  EXPECT_EQ(answers[0], "POST /topics/analyticsAudit 200");
  EXPECT_EQ(answers[1], "POST /topics/events 500");  // run 1's file: kept for later
  EXPECT_EQ(answers[2], "POST /topics/events 422");  // the bad file: set aside
  EXPECT_EQ(answers[3], "POST /topics/events 200");  // 10 s later: run 1's file, and run 2's own
  EXPECT_TRUE(engine::files::FileExists(data + "/Temp/Cache/zzzz.skm_failed"));

  const auto events = Accepted("events");
  // Run 1's, and run 2's start, music mute state and landing pano as well as its first
  // frame-rate report (10 s into the viewer).
  ASSERT_EQ(events.size(), run1 + 4) << nlohmann::json(events).dump() << log;
  int fromRun1 = 0;
  nlohmann::json mine;
  std::set<std::string> kinds;
  for (auto& e : events) {
    kinds.insert(e["event_name"]);
    if (e["session_guid"] == firstSession)
      ++fromRun1;
    else if (e["event_name"] == "AppStart")
      mine = e;
  }
  EXPECT_EQ(fromRun1, static_cast<int>(run1));
  ASSERT_FALSE(mine.is_null());
  // One record per kind the viewer raises today.
  EXPECT_EQ(kinds, (std::set<std::string>{"AppStart", "BGMAudioUnmuted", "PanoEntered", "PerformanceReport"}));
  EXPECT_EQ(mine["city"], nlohmann::json({{"string", "Krakow"}}));
  EXPECT_EQ(mine["event_id"], 0);
  EXPECT_EQ(CacheFiles(), std::vector<std::string>{"zzzz.skm_failed"});  // nothing left to send
  // No secret of the deployment in a record or a log line.
  const std::string sent = engine::files::ReadAllText(records).value_or("");
  for (const char* secret : {"local-portal-key", "lumora-cbd-desktop"}) {
    EXPECT_EQ(log.find(secret), std::string::npos) << secret;
    EXPECT_EQ(sent.find(secret), std::string::npos) << secret;
  }
}

}  // namespace
