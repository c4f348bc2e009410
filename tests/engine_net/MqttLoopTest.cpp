// Many MQTT links served by one loop thread, against a real local mosquitto.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "engine/rooms/MqttConnection.h"
#include "support/Spawn.h"
#include "support/TempDir.h"
#include "support/TestBroker.h"

using namespace std::chrono_literals;
using engine::rooms::BrokerSettings;
using engine::rooms::MqttConnection;
using Kind = MqttConnection::Incoming::Kind;

namespace {

// A plain mosquitto (anyone may connect) on a port of its own, stopped and started again
// on the same port.
class PlainBroker {
 public:
  PlainBroker() : port_(testsupport::FreePort()) {
    std::ofstream(dir_ / "mosquitto.conf") << "listener " << port_ << " 127.0.0.1\nallow_anonymous true\npersistence false\n";
    Start();
  }
  ~PlainBroker() { Stop(); }
  int port() const { return port_; }
  bool Start() {
    pid_ = test_support::Spawn({"/usr/sbin/mosquitto", "-c", dir_ / "mosquitto.conf"}, dir_ / "mosquitto.out");
    for (int i = 0; i < 500 && pid_ > 0; ++i) {
      if (Listening()) return true;
      std::this_thread::sleep_for(10ms);
    }
    return false;
  }
  bool Listening() const {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(static_cast<uint16_t>(port_));
    const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    close(s);
    return ok;
  }
  void Stop() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
  }

 private:
  testsupport::TempDir dir_;
  int port_;
  pid_t pid_ = -1;
};

int Threads() {
  int n = 0;
  for ([[maybe_unused]] auto& e : std::filesystem::directory_iterator("/proc/self/task")) ++n;
  return n;
}

// N links on one loop and one signal; each link's tag is its index, and only the listed
// links are polled, as a load generator would.
struct Links {
  std::shared_ptr<MqttConnection::Loop> loop = std::make_shared<MqttConnection::Loop>();
  std::shared_ptr<MqttConnection::Signal> signal = std::make_shared<MqttConnection::Signal>();
  std::vector<std::unique_ptr<MqttConnection>> links;
  std::vector<int> tags;
  std::vector<std::vector<MqttConnection::Incoming>> got;
  explicit Links(int n) : tags(n), got(n) {
    for (int i = 0; i < n; ++i) {
      tags[i] = i;
      links.push_back(std::make_unique<MqttConnection>());
      links.back()->SetLoop(loop);
      links.back()->SetSignal(signal, &tags[i]);
    }
  }
  void StartAll(int port) {
    BrokerSettings s;
    s.port = port;
    s.keepAliveSeconds = 5;
    for (size_t i = 0; i < links.size(); ++i) links[i]->Start(s, "loop-" + std::to_string(i), std::nullopt);
  }
  // Takes what arrives until `done` holds or the time is up.
  bool PumpUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return false;
      signal->Wait(50ms);
      for (auto* tag : signal->TakeReady()) {
        const int i = *static_cast<const int*>(tag);
        for (auto& in : links[i]->Poll()) got[i].push_back(std::move(in));
      }
    }
    return true;
  }
  int Count(int i, Kind kind) const {
    int n = 0;
    for (auto& in : got[i]) n += in.kind == kind;
    return n;
  }
  bool Every(Kind kind, int atLeast = 1) const {
    for (size_t i = 0; i < got.size(); ++i)
      if (Count(static_cast<int>(i), kind) < atLeast) return false;
    return true;
  }
  std::vector<std::string> Payloads(int i) const {
    std::vector<std::string> out;
    for (auto& in : got[i])
      if (in.kind == Kind::Message) out.push_back(in.topic + " " + (in.payload.size() > 64 ? std::to_string(in.payload.size()) : in.payload));
    return out;
  }
};

}  // namespace

TEST(MqttLoop, ManyLinksOnOneThreadConnectSubscribeAndTradeMessagesBothWaysThenStopCleanly) {
  PlainBroker broker;
  constexpr int kLinks = 60;
  const int threadsBefore = Threads();
  Links l(kLinks);
  l.StartAll(broker.port());
  ASSERT_TRUE(l.PumpUntil([&] { return l.Every(Kind::Connected); }));
  // One loop thread for all of them, not a thread each.
  EXPECT_LE(Threads(), threadsBefore + 1);
  for (int i = 0; i < kLinks; ++i) {
    EXPECT_TRUE(l.links[i]->connected());
    EXPECT_GT(l.links[i]->Subscribe("to/" + std::to_string(i), 1), 0);
    EXPECT_GT(l.links[i]->Subscribe("all", 0), 0);
  }
  ASSERT_TRUE(l.PumpUntil([&] { return l.Every(Kind::Subscribed, 2); }));

  // Each link sends to the next, in order, and link 0 to everybody; one message is larger
  // than a socket takes at once, so its writing waits for the socket to drain.
  for (int k = 0; k < 3; ++k)
    for (int i = 0; i < kLinks; ++i)
      ASSERT_TRUE(l.links[i]->Publish("to/" + std::to_string((i + 1) % kLinks), std::to_string(i) + "." + std::to_string(k), 1, false));
  ASSERT_TRUE(l.links[0]->Publish("all", "hello", 0, false));
  const std::string big(8 << 20, 'b');
  ASSERT_TRUE(l.links[5]->Publish("to/7", big, 1, false));
  ASSERT_TRUE(l.PumpUntil([&] { return l.Every(Kind::Message, 4) && l.Count(7, Kind::Message) == 5; }));
  for (int i = 0; i < kLinks; ++i) {
    const int from = (i + kLinks - 1) % kLinks;
    std::vector<std::string> want;
    for (int k = 0; k < 3; ++k) want.push_back("to/" + std::to_string(i) + " " + std::to_string(from) + "." + std::to_string(k));
    if (i == 7) want.push_back("to/7 " + std::to_string(big.size()));
    auto got = l.Payloads(i);
    // The broadcast may come between the others: compare without it.
    std::erase(got, "all hello");
    EXPECT_EQ(got, want) << "link " << i;
    EXPECT_EQ(l.Count(i, Kind::Message), static_cast<int>(want.size()) + 1) << "link " << i;
  }

  // A publish just before a stop still goes out: a new link reads it retained.
  ASSERT_TRUE(l.links[3]->Publish("kept", "last words", 1, true));
  l.links[3]->Stop();
  EXPECT_FALSE(l.links[3]->running());
  EXPECT_FALSE(l.links[3]->connected());
  EXPECT_EQ(l.Count(3, Kind::Disconnected), 0);
  l.links[4]->Subscribe("kept", 1);
  ASSERT_TRUE(l.PumpUntil([&] { return !l.got[4].empty() && l.got[4].back().kind == Kind::Message && l.got[4].back().topic == "kept"; }));
  EXPECT_EQ(l.got[4].back().payload, "last words");
  EXPECT_TRUE(l.got[4].back().retain);
  // The others are still served after one left.
  l.got[6].clear();
  ASSERT_TRUE(l.links[5]->Publish("to/6", "still here", 1, false));
  ASSERT_TRUE(l.PumpUntil([&] { return l.Count(6, Kind::Message) == 1; }));
  EXPECT_EQ(l.got[6][0].payload, "still here");
}

TEST(MqttLoop, ABrokerRestartIsSeenAsADisconnectByEveryLinkAndTheyConnectAgainOnTheSameLoop) {
  PlainBroker broker;
  constexpr int kLinks = 20;
  Links l(kLinks);
  l.StartAll(broker.port());
  ASSERT_TRUE(l.PumpUntil([&] { return l.Every(Kind::Connected); }));

  broker.Stop();
  ASSERT_TRUE(l.PumpUntil([&] { return l.Every(Kind::Disconnected); }));
  for (int i = 0; i < kLinks; ++i) {
    EXPECT_EQ(l.Count(i, Kind::Disconnected), 1) << "link " << i;
    EXPECT_NE(l.got[i].back().code, 0) << "a lost link is told from a stop";
    EXPECT_FALSE(l.links[i]->connected());
    // Let go of by the loop, but running until its owner stops it, as a link on a thread.
    EXPECT_TRUE(l.links[i]->running());
    EXPECT_FALSE(l.links[i]->Publish("to/0", "nobody", 1, false));
  }

  // With the broker down a start fails; once it is back, every link connects again.
  for (auto& g : l.got) g.clear();
  l.StartAll(broker.port());
  ASSERT_TRUE(l.PumpUntil([&] { return l.Every(Kind::ConnectFailed); }));
  ASSERT_TRUE(broker.Start());
  for (auto& g : l.got) g.clear();
  l.StartAll(broker.port());
  ASSERT_TRUE(l.PumpUntil([&] { return l.Every(Kind::Connected); }));
  l.links[1]->Subscribe("to/1", 1);
  ASSERT_TRUE(l.PumpUntil([&] { return l.Count(1, Kind::Subscribed) == 1; }));
  l.links[0]->Publish("to/1", "after the restart", 1, false);
  ASSERT_TRUE(l.PumpUntil([&] { return l.Count(1, Kind::Message) == 1; }));
  EXPECT_EQ(l.Payloads(1), std::vector<std::string>{"to/1 after the restart"});
}

TEST(MqttLoop, LinksStoppedAndStartedAgainAsTheirConnectsFailAreLetGoOfAtEachStop) {
  // A stop the loop takes after the link was lost, and started again meanwhile, is of the
  // earlier start: it must not let go of the new one (which then ran on unstopped).
  const int deadPort = testsupport::FreePort();
  auto l = std::make_unique<Links>(20);
  BrokerSettings s;
  s.port = deadPort;
  for (int cycle = 0; cycle < 100; ++cycle)
    for (size_t i = 0; i < l->links.size(); ++i) {
      l->links[i]->Stop();
      l->links[i]->Start(s, "again-" + std::to_string(i), std::nullopt);
    }
  for (auto& link : l->links) {
    link->Stop();
    EXPECT_FALSE(link->running());
    link->Poll();
  }
  // Once stopped, a link hears nothing more from the loop.
  std::this_thread::sleep_for(300ms);
  for (size_t i = 0; i < l->links.size(); ++i) EXPECT_TRUE(l->links[i]->Poll().empty()) << "link " << i;
  // And the loop holds none of them any more: it ends with its links.
  auto done = std::make_shared<std::atomic<bool>>(false);
  std::thread([l = std::move(l), done]() mutable {
    l.reset();
    *done = true;
  }).detach();
  for (int i = 0; i < 100 && !*done; ++i) std::this_thread::sleep_for(50ms);
  EXPECT_TRUE(*done) << "the loop still serves a stopped link";
}
