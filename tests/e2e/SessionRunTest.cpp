// Shared sessions end to end: three build/bin/viewer processes against the local portal,
// the real broker and the room keeper. What the viewers do is read from the keeper's room
// document, as the keeper's account sees it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"
#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/Protocol.h"
#include "engine/rooms/RoomClient.h"
#include "support/Spawn.h"
#include "support/TempDir.h"
#include "support/TestBroker.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace proto = engine::rooms::protocol;

// The keeper's retained state of one room.
class RoomWatch {
 public:
  RoomWatch(const testsupport::TestBroker& broker, const std::string& room) {
    engine::rooms::ClientSettings s;
    engine::rooms::LoadClientSettings(broker.dir() + "/keeper.json", s);
    topic_ = proto::RoomTopic(proto::Root(s.app, s.version, s.region), room);
    link_.Start(s.broker, "keeper-watch", std::nullopt);
  }
  void Poll() {
    using Kind = engine::rooms::MqttConnection::Incoming::Kind;
    for (auto& in : link_.Poll()) {
      if (in.kind == Kind::Connected) link_.Subscribe(topic_, 1);
      if (in.kind == Kind::Message && in.topic == topic_) doc_ = nlohmann::json::parse(in.payload, nullptr, false);
    }
  }
  // Seated users in join order; the master's user.
  std::vector<std::string> Users() const {
    std::vector<std::string> out;
    if (doc_.is_object() && doc_["players"].is_array())
      for (auto& p : doc_["players"]) out.push_back(p.value("user", ""));
    return out;
  }
  std::string Master() const {
    if (!doc_.is_object() || !doc_["players"].is_array()) return "";
    for (auto& p : doc_["players"])
      if (p.value("actor", 0) == doc_.value("master", -1)) return p.value("user", "");
    return "";
  }

 private:
  engine::rooms::MqttConnection link_;
  std::string topic_;
  nlohmann::json doc_;
};

// What one account reads of the given subscriptions: the topics, in arrival order.
class Listener {
 public:
  Listener(const std::string& settingsFile, const std::string& clientId, std::vector<std::string> filters)
      : filters_(std::move(filters)) {
    engine::rooms::LoadClientSettings(settingsFile, settings_);
    link_.Start(settings_.broker, clientId, std::nullopt);
  }
  std::string Root() const { return proto::Root(settings_.app, settings_.version, settings_.region); }
  const std::vector<std::string>& Poll() {
    using Kind = engine::rooms::MqttConnection::Incoming::Kind;
    for (auto& in : link_.Poll()) {
      if (in.kind == Kind::Connected)
        for (auto& f : filters_) link_.Subscribe(f, 1);
      if (in.kind == Kind::Subscribed) ++subscribed_;
      if (in.kind == Kind::Message) heard_.push_back(in.topic);
    }
    return heard_;
  }
  bool Subscribed() const { return subscribed_ == filters_.size(); }

 private:
  size_t subscribed_ = 0;
  engine::rooms::ClientSettings settings_;
  std::vector<std::string> filters_;
  engine::rooms::MqttConnection link_;
  std::vector<std::string> heard_;
};

class SessionRunTest : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  testsupport::TestBroker broker{4};  // u4: a device seated nowhere
  std::string assets = temp / "assets";
  pid_t portal = -1;
  std::vector<pid_t> viewers;

  void SetUp() override {
    ASSERT_TRUE(broker.ok());
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove(assets + "/Music/defaultBgm.mp3");  // quicker start, nothing to hear
    // The city's warp inside faces a viewer arriving there.
    const std::string tour = temp / "tour";
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour", tour, std::filesystem::copy_options::recursive);
    auto galleries = nlohmann::json::parse(engine::files::ReadAllText(tour + "/galleries.json").value());
    for (auto& pano : galleries["Galleries"][0]["Panos"])
      if (pano["Id"] == "p-city") pano["LandingAngle"] = 90;
    ASSERT_TRUE(engine::files::WriteAllText(tour + "/galleries.json", galleries.dump()));
    const std::string out = temp / "portal.out";
    portal = test_support::Spawn({test_support::BinaryDir() + "/bin/portal", "--port", "0", "--log", temp / "portal.log",
                                  "--root", tour},
                                 out);
    ASSERT_GT(portal, 0);
    int port = 0;
    const std::string listening = "listening on ";
    for (int i = 0; i < 500 && port == 0; ++i) {
      auto text = engine::files::ReadAllText(out).value_or("");
      if (auto at = text.find(listening); at != std::string::npos) port = std::atoi(text.c_str() + at + listening.size());
      if (port == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    ASSERT_GT(port, 0);
    auto path = assets + "/Settings/AppSettings.json";
    auto settings = nlohmann::json::parse(engine::files::ReadAllText(path).value());
    settings["GatewayUrl"] = "http://127.0.0.1:" + std::to_string(port);
    ASSERT_TRUE(engine::files::WriteAllText(path, settings.dump()));
  }
  void TearDown() override {
    for (pid_t v : viewers) {
      kill(v, SIGCONT);
      kill(v, SIGTERM);
      waitpid(v, nullptr, 0);
    }
    if (portal > 0) {
      kill(portal, SIGTERM);
      waitpid(portal, nullptr, 0);
    }
  }
  std::string Log(const std::string& user) { return engine::files::ReadAllText(temp / (user + ".log")).value_or(""); }

  // A viewer as user `user` that opens the city walk tour (app time runs in 50 ms frames: a
  // slow build gets there in fewer frames); the broker drops its link after
  // 7.5 s of silence (its keep-alive, 5 s, and a half).
  pid_t StartViewer(const std::string& user, double openAt, const std::string& more = "") {
    const std::string data = temp / ("data-" + user);
    std::filesystem::create_directories(data);
    auto room = nlohmann::json::parse(engine::files::ReadAllText(broker.SettingsFile(user)).value());
    room["keepAlive"] = 5;
    EXPECT_TRUE(engine::files::WriteAllText(data + "/roomService.json", room.dump()));
    char steps[256];
    std::snprintf(steps, sizeof steps,
                  "1.0 click ConsentYesButton\n7.0 click SkipButton\n11.0 click TutorialSkipButton\n"
                  "%.1f click Tile_city-walk\n%.1f click VRNoButton\n",
                  openAt, openAt + 0.5);
    const std::string script = temp / (user + ".script");
    EXPECT_TRUE(engine::files::WriteAllText(script, steps + more));
    pid_t pid = test_support::Spawn({test_support::BinaryDir() + "/bin/viewer", "--headless", "--size", "270x480",
                                     "--frames", "100000", "--fixed-dt", "0.05", "--data-dir", data,
                                     "--storage-dir", data + "/sdcard", "--assets", assets, "--script", script},
                                    temp / (user + ".log"));
    viewers.push_back(pid);
    return pid;
  }
  // The panos the viewer put on screen, in order.
  std::vector<std::string> Viewed(const std::string& user) {
    std::vector<std::string> out;
    const std::string log = Log(user), mark = "[ContentManager] Viewing pano ";
    for (size_t at = log.find(mark); at != std::string::npos; at = log.find(mark, at + 1)) {
      const size_t start = at + mark.size();
      out.push_back(log.substr(start, log.find('\n', start) - start));
    }
    return out;
  }
  static bool Within(std::chrono::seconds limit, const std::function<bool()>& done) {
    const auto end = Clock::now() + limit;
    while (Clock::now() < end) {
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
  }
};

TEST_F(SessionRunTest, ThreeViewersShareAToursRoomAndAStoppedMastersRoomGoesOnWithoutIt) {
  RoomWatch room(broker, "city-walk");
  // All three open the tour, one after the other: the first makes its room, the others,
  // opening the same tour, join it.
  std::map<std::string, pid_t> pids;
  for (auto [user, at] : std::initializer_list<std::pair<const char*, double>>{{"u1", 14.0}, {"u2", 18.0}, {"u3", 20.0}}) {
    pids[user] = StartViewer(user, at);
    ASSERT_GT(pids[user], 0);
  }
  ASSERT_TRUE(Within(std::chrono::seconds(240), [&] {
    room.Poll();
    return room.Users().size() == 3;
  })) << Log("u1") << Log("u2") << Log("u3");
  const auto order = room.Users();
  EXPECT_EQ(room.Master(), order[0]);

  // A device not seated in the room subscribes to its state, events and voice, and to
  // everything: of what follows (the room's changes of state, whatever the players send)
  // it reads none.
  const std::string root = proto::Root("panoviewer", "3", "Eu");
  Listener outsider(broker.SettingsFile("u4"), "u4-outsider",
                    {proto::RoomTopic(root, "city-walk"), root + "/k/ev/city-walk/#", root + "/p/+/voice/city-walk", "#"});
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] {
    outsider.Poll();
    return outsider.Subscribed();
  }));

  // The master's process stops: the broker drops its link, and the next in join order leads.
  kill(pids[order[0]], SIGSTOP);
  ASSERT_TRUE(Within(std::chrono::seconds(30), [&] {
    room.Poll();
    return room.Master() == order[1] && room.Users().size() == 2;
  })) << room.Master();
  // It goes on: its lost link counts as leaving, and it finds its way back into the room.
  kill(pids[order[0]], SIGCONT);
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
    room.Poll();
    return room.Users() == std::vector<std::string>{order[1], order[2], order[0]};
  })) << Log(order[0]);
  EXPECT_EQ(room.Master(), order[1]);
  for (pid_t v : viewers) EXPECT_EQ(waitpid(v, nullptr, WNOHANG), 0) << "a viewer quit";
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  const auto& read = outsider.Poll();
  EXPECT_NE(std::find(read.begin(), read.end(), root + "/k/lobby"), read.end()) << "the outsider read not even the lobby";
  for (auto& t : read) EXPECT_TRUE(t == root + "/k/status" || t == root + "/k/lobby") << t;
}

// The master's step through a warp is shown by both followers.
TEST_F(SessionRunTest, TheMastersPanoChangeIsShownByTheFollowers) {
  RoomWatch room(broker, "city-walk");
  ASSERT_GT(StartViewer("u1", 14.0, "300.0 tap 135 267\n"), 0);
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
    room.Poll();
    return room.Users().size() == 1;
  })) << Log("u1");
  ASSERT_GT(StartViewer("u2", 14.0), 0);
  ASSERT_GT(StartViewer("u3", 14.0), 0);
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] {
    room.Poll();
    return room.Users().size() == 3;
  })) << Log("u1") << Log("u2") << Log("u3");
  const std::vector<std::string> road{"interior", "p-city", "p-interior"};
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return Viewed("u1") == road; })) << Log("u1");
  for (const char* user : {"u2", "u3"})
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return Viewed(user) == road; })) << user << "\n" << Log(user);
}

}  // namespace
