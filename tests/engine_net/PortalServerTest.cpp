/*
 * Runs the portal server both inside the test process and as a separate executable, and checks it
 * over real loopback HTTP. In process, requests go out through WebRequest and Wait, and the
 * server's own log is then compared with what was sent. The executable is reached through a pipe,
 * a port, a signal and its log file, so its start line has to be read before a request can be
 * addressed to it.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "TestServers.h"
#include "engine/Files.h"
#include "portal/PortalServer.h"
#include "support/TempDir.h"

extern char** environ;

using namespace engine::http;
using namespace std::chrono_literals;
using nettest::Wait;
using tools::portal::PortalServer;

TEST(PortalServer, GeolocationAnswersWithEveryMemberAndCanBeOverridden) {
  PortalServer portal;
  ASSERT_TRUE(portal.Start());

  auto r = WebRequest::Get(portal.BaseUrl() + "/geolocation?probe=1");
  r->SetRequestHeader("X-Probe", "yes");
  r->Send();
  ASSERT_TRUE(Wait(*r));
  ASSERT_EQ(r->GetResult(), Result::Success);
  auto j = nlohmann::json::parse(r->Text());
  for (const char* key : {"Continent", "CountryCode", "ContinentName", "CountryName", "City", "PostalCode",
                          "RegionCode", "RegionName", "TimeZone"}) {
    ASSERT_TRUE(j.contains(key)) << key;
    EXPECT_TRUE(j[key].is_string()) << key;
  }
  EXPECT_TRUE(j["Lat"].is_number());
  EXPECT_TRUE(j["Lon"].is_number());
  // Nine strings plus Lat and Lon make 11, so an extra member fails as well.
  EXPECT_EQ(j.size(), 11u);

  auto log = portal.Requests();
  ASSERT_EQ(log.size(), 1u);
  EXPECT_EQ(log[0].method, "GET");
  EXPECT_EQ(log[0].path, "/geolocation");
  EXPECT_EQ(log[0].query, "probe=1");
  // Sent as "X-Probe", so this lookup has to ignore case.
  EXPECT_EQ(log[0].Header("x-probe"), "yes");

  portal.SetGeolocationResponse({503, "down", "text/plain"});
  auto failed = WebRequest::Get(portal.BaseUrl() + "/geolocation");
  failed->Send();
  ASSERT_TRUE(Wait(*failed));
  EXPECT_EQ(failed->GetResult(), Result::ProtocolError);
  EXPECT_EQ(failed->ResponseCode(), 503);
  EXPECT_EQ(failed->Text(), "down");

  // Unknown routes are logged too, with their bodies.
  auto post = WebRequest::PostForm(portal.BaseUrl() + "/nowhere", {{"a", "1"}});
  post->Send();
  ASSERT_TRUE(Wait(*post));
  EXPECT_EQ(post->ResponseCode(), 404);
  // The earlier log was a copy. Index 2 is the POST, after the two GETs.
  log = portal.Requests();
  ASSERT_EQ(log.size(), 3u);
  EXPECT_EQ(log[2].method, "POST");
  EXPECT_EQ(log[2].body, "a=1");
}

TEST(PortalServer, RefusesABusyPort) {
  PortalServer first;
  ASSERT_TRUE(first.Start());
  PortalServer second;
  EXPECT_FALSE(second.Start(first.Port()));
}

// The executable as scripts start it: prints its port, serves, writes its log, stops on SIGTERM.
TEST(PortalServer, ExecutableServesUntilTerminated) {
  testsupport::TempDir dir;
  const std::string exe = std::string(VIEWER_TEST_BINARY_DIR) + "/bin/portal";
  const std::string logFile = dir / "portal.log";
  int out[2];
  ASSERT_EQ(pipe(out), 0);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, out[1], 1);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  std::vector<std::string> args = {exe, "--port", "0", "--root", dir.path(), "--log", logFile};
  std::vector<char*> argv;
  // The pointers lead into the strings of args, which therefore must stay unchanged until the
  // spawn returns.
  for (auto& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  pid_t pid = 0;
  ASSERT_EQ(posix_spawn(&pid, exe.c_str(), &actions, nullptr, argv.data(), environ), 0);
  posix_spawn_file_actions_destroy(&actions);
  // With a write end still open here, the read loop below would never see end of file if the child
  // died without printing a newline.
  close(out[1]);

  std::string line;
  char c;
  while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
  close(out[0]);
  int port = 0;
  ASSERT_EQ(std::sscanf(line.c_str(), "listening on %d", &port), 1) << line;

  auto r = WebRequest::Get("http://127.0.0.1:" + std::to_string(port) + "/geolocation");
  r->Send();
  EXPECT_TRUE(Wait(*r));
  EXPECT_EQ(r->GetResult(), Result::Success);

  // A process killed by the signal itself would fail WIFEXITED, so the executable has to catch
  // SIGTERM and return 0. Waiting for the exit also means the log is complete when it is read.
  kill(pid, SIGTERM);
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  EXPECT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  EXPECT_EQ(engine::files::ReadAllText(logFile), "GET /geolocation 200\n");
}
