// The connectivity probe against the local portal's probe address, on a test clock: the
// answers come over real HTTP, the grading thresholds are crossed by moving the clock.
#include <gtest/gtest.h>

#include <chrono>
#include <vector>

#include "DevMode/NetworkConnectionTester.h"
#include "engine/Engine.h"
#include "engine/HttpClient.h"
#include "portal/PortalServer.h"

using namespace Varnok;
using tools::portal::PortalServer;

namespace {
class ProbeTest : public ::testing::Test {
 protected:
  PortalServer portal;
  double now = 100;
  std::vector<ConnectionStatus> changes;

  void SetUp() override {
    engine::Engine::Get().Reset();
    NetworkConnectionTester::Reset();
    ASSERT_TRUE(portal.Start());
    NetworkConnectionTester::TestUrl = portal.BaseUrl() + "/generate_204";
    NetworkConnectionTester::SetClock([this] { return now; });
    NetworkConnectionTester::E_StatusChanged += [this](ConnectionStatus s) { changes.push_back(s); };
  }
  void TearDown() override {
    NetworkConnectionTester::Reset();
    portal.Stop();
    engine::Engine::Get().Reset();
  }
  // Moves the test clock and runs one frame (the probe's hook).
  void At(double t) {
    now = 100 + t;
    engine::Engine::Get().Step(1.0 / 60);
  }
  // Lets the HTTP answers in flight arrive (the server's scripted delay is real time).
  void Answer() {
    ASSERT_TRUE(engine::http::Client::Instance().PollUntil(
        [] { return engine::http::Client::Instance().ActiveCount() == 0; }, std::chrono::seconds(5)));
  }
  size_t Probes() const {
    size_t n = 0;
    for (auto& r : portal.Requests()) n += r.path == "/generate_204";
    return n;
  }
};
}  // namespace

TEST_F(ProbeTest, GradesEachAnswer) {
  struct Case {
    int status;
    double answeredAt;  // test-clock seconds after the probe went out
    ConnectionStatus expected;
  };
  const Case cases[] = {
      {204, 1.0, ConnectionStatus::Ok},
      {200, 1.0, ConnectionStatus::Undefined},  // a captive portal
      {503, 1.0, ConnectionStatus::NoConnection},
      {204, 3.0, ConnectionStatus::Warning},  // late: Warning at 2 s, and a late 204 cannot undo it
      {503, 3.0, ConnectionStatus::NoConnection},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.status << " after " << c.answeredAt);
    NetworkConnectionTester::Reset();
    NetworkConnectionTester::TestUrl = portal.BaseUrl() + "/generate_204";
    NetworkConnectionTester::SetClock([this] { return now; });
    NetworkConnectionTester::SetCurrentStatus(ConnectionStatus::Undefined);
    if (c.expected == ConnectionStatus::Undefined) NetworkConnectionTester::SetCurrentStatus(ConnectionStatus::Ok);
    portal.SetProbeAnswer({c.status, 0});
    At(0);
    NetworkConnectionTester::Start();
    if (c.answeredAt > 2) {
      At(2.1);
      EXPECT_EQ(NetworkConnectionTester::CurrentStatus(), ConnectionStatus::Warning);
    }
    Answer();
    At(c.answeredAt);
    At(c.answeredAt + 0.2);  // the next look at the request
    EXPECT_EQ(NetworkConnectionTester::CurrentStatus(), c.expected);
  }
}

TEST_F(ProbeTest, SilenceTurnsWarningThenNoConnectionAndTheNextProbeWaitsFiveSeconds) {
  portal.SetProbeAnswer({204, 60000});  // far longer than the probe waits
  At(0);
  NetworkConnectionTester::Start();
  At(1.9);
  EXPECT_EQ(NetworkConnectionTester::CurrentStatus(), ConnectionStatus::Ok);
  At(2.2);  // looks come every 200 ms: this one is past 2 s
  EXPECT_EQ(NetworkConnectionTester::CurrentStatus(), ConnectionStatus::Warning);
  At(9.9);
  EXPECT_EQ(NetworkConnectionTester::CurrentStatus(), ConnectionStatus::Warning);
  At(10.2);
  EXPECT_EQ(NetworkConnectionTester::CurrentStatus(), ConnectionStatus::NoConnection);
  EXPECT_EQ(engine::http::Client::Instance().ActiveCount(), 0u);  // the silent request is abandoned
  EXPECT_EQ(changes, (std::vector<ConnectionStatus>{ConnectionStatus::Warning, ConnectionStatus::NoConnection}));

  // The network comes back: the next probe goes out 5 s later and restores Ok.
  portal.SetProbeAnswer({204, 0});
  At(15.1);
  EXPECT_EQ(engine::http::Client::Instance().ActiveCount(), 0u);
  At(15.3);
  EXPECT_EQ(engine::http::Client::Instance().ActiveCount(), 1u);
  Answer();
  At(15.6);
  EXPECT_EQ(NetworkConnectionTester::CurrentStatus(), ConnectionStatus::Ok);
  EXPECT_EQ(changes.back(), ConnectionStatus::Ok);
}

TEST_F(ProbeTest, ConfirmingTheStatusRaisesNothingAndStopEndsTheLoop) {
  portal.SetProbeAnswer({204, 0});
  At(0);
  NetworkConnectionTester::Start();
  NetworkConnectionTester::Start();  // already running: no second loop
  Answer();
  double t = 0.2;
  At(t);
  for (int i = 0; i < 2; ++i) {
    At(t += 4.9);
    EXPECT_EQ(engine::http::Client::Instance().ActiveCount(), 0u);  // still pausing
    At(t += 0.1);
    Answer();
    At(t += 0.2);
  }
  EXPECT_EQ(Probes(), 3u);
  EXPECT_TRUE(changes.empty());  // Ok all along
  EXPECT_EQ(NetworkConnectionTester::CurrentStatus(), ConnectionStatus::Ok);

  NetworkConnectionTester::Stop();
  EXPECT_TRUE(NetworkConnectionTester::IsRunning());  // until its next check
  NetworkConnectionTester::Start();                   // ignored while the stop is pending
  At(t += 0.1);
  EXPECT_FALSE(NetworkConnectionTester::IsRunning());
  At(t += 20);
  EXPECT_EQ(Probes(), 3u);
  NetworkConnectionTester::Start();  // can run again
  EXPECT_TRUE(NetworkConnectionTester::IsRunning());
  Answer();
  EXPECT_EQ(Probes(), 4u);
}

TEST(ProbeScript, PortalTakesItsScriptFromOutside) {
  PortalServer portal;
  ASSERT_TRUE(portal.Start());
  httplib::Client client("127.0.0.1", portal.Port());
  auto set = client.Post("/test/probe?status=503&delay_ms=10", "", "text/plain");
  ASSERT_TRUE(set);
  EXPECT_EQ(set->status, 204);
  auto probe = client.Get("/generate_204");
  ASSERT_TRUE(probe);
  EXPECT_EQ(probe->status, 503);
  auto bad = client.Post("/test/probe?delay_ms=-5", "", "text/plain");
  ASSERT_TRUE(bad);
  EXPECT_EQ(bad->status, 400);
  EXPECT_EQ(portal.GetProbeAnswer().delayMs, 10);
  portal.SetProbeAnswer({});
  auto ok = client.Get("/generate_204");
  ASSERT_TRUE(ok);
  EXPECT_EQ(ok->status, 204);
  EXPECT_TRUE(ok->body.empty());
}
