#pragma once
// Shared sessions end to end, the parts every broker set-up shares: the local portal serving
// the bundled tour, build/bin/viewer processes run by a script, their logs, and the keeper's
// retained room state as the keeper's account reads it.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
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

namespace session_run {

using Clock = std::chrono::steady_clock;
namespace proto = engine::rooms::protocol;

// The keeper's retained state of one room, read with the client settings in `settingsFile`.
class RoomWatch {
 public:
  RoomWatch(const std::string& settingsFile, const std::string& room) {
    engine::rooms::ClientSettings s;
    engine::rooms::LoadClientSettings(settingsFile, s);
    topic_ = proto::RoomTopic(proto::Root(s.app, s.version, s.region), room);
    link_.Start(s.broker, "keeper-watch", std::nullopt);
  }
  void Poll() {
    using Kind = engine::rooms::MqttConnection::Incoming::Kind;
    for (auto& in : link_.Poll()) {
      if (in.kind == Kind::Connected) link_.Subscribe(topic_, 1);
      if (in.kind == Kind::Message && in.topic == topic_) {
        doc_ = nlohmann::json::parse(in.payload, nullptr, false);
        history_.push_back(doc_);
      }
    }
  }
  const nlohmann::json& Doc() const { return doc_; }
  // Every state read so far, in order.
  const std::vector<nlohmann::json>& History() const { return history_; }
  // Seated users in join order; the master's user.
  std::vector<std::string> Users() const { return Users(doc_); }
  static std::vector<std::string> Users(const nlohmann::json& doc) {
    std::vector<std::string> out;
    if (doc.is_object() && doc["players"].is_array())
      for (auto& p : doc["players"]) out.push_back(p.value("user", ""));
    return out;
  }
  std::string Nick(const std::string& user) const { return Player(user).value("nick", ""); }
  // The seat of `user`: {"actor","user","nick","conn","props"}, or null.
  nlohmann::json Player(const std::string& user) const {
    if (doc_.is_object() && doc_["players"].is_array())
      for (auto& p : doc_["players"])
        if (p.value("user", "") == user) return p;
    return nlohmann::json::object();
  }
  int MasterActor() const { return doc_.is_object() ? doc_.value("master", -1) : -1; }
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
  std::vector<nlohmann::json> history_;
};

// The portal serving the bundled tour and the viewers; a fixture names each viewer's room
// service settings.
class SessionRun : public ::testing::Test {
 protected:
  testsupport::TempDir temp;
  std::string assets = temp / "assets";
  std::unique_ptr<test_support::ServerProcess> portal;
  std::vector<pid_t> viewers;
  // Landing angles put into the tour's panos (by pano id).
  std::map<std::string, double> landing;
  // The city walk's forced follow mode (a FollowMode number); none when negative.
  int forcedFollowMode = -1;

  // The viewer's roomService.json for `user`.
  virtual nlohmann::json RoomService(const std::string& user) = 0;

  void SetUp() override {
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets", assets, std::filesystem::copy_options::recursive);
    std::filesystem::remove(assets + "/Music/defaultBgm.mp3");  // quicker start, nothing to hear
    const std::string tour = temp / "tour";
    std::filesystem::copy(std::string(VIEWER_TEST_SOURCE_DIR) + "/samples/tour", tour, std::filesystem::copy_options::recursive);
    auto galleries = nlohmann::json::parse(engine::files::ReadAllText(tour + "/galleries.json").value());
    if (forcedFollowMode >= 0) galleries["Galleries"][0]["ForcedFollowMode"] = forcedFollowMode;
    for (auto& pano : galleries["Galleries"][0]["Panos"])
      if (auto it = landing.find(pano["Id"].get<std::string>()); it != landing.end()) pano["LandingAngle"] = it->second;
    ASSERT_TRUE(engine::files::WriteAllText(tour + "/galleries.json", galleries.dump()));
    portal = std::make_unique<test_support::ServerProcess>(
        std::vector<std::string>{test_support::BinaryDir() + "/bin/portal", "--log", temp / "portal.log", "--root", tour},
        temp / "portal.out");
    const int port = portal->port();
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
    portal.reset();
  }
  std::string Log(const std::string& user) { return engine::files::ReadAllText(temp / (user + ".log")).value_or(""); }

  // u1 opens the tour at 14 s and makes its room, then u2 and u3 open it and are seated.
  void SeatThreeViewers(RoomWatch& room, const std::string& moreForU1 = "", double dtForU1 = 0.05) {
    ASSERT_GT(StartViewer("u1", 14.0, moreForU1, dtForU1), 0);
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
  }

  // A viewer as user `user` that opens the city walk tour. App time runs in `dt` frames (a
  // slow build gets there in fewer frames; 0: real time); the broker drops its link after
  // 7.5 s of silence (its keep-alive, 5 s, and a half).
  pid_t StartViewer(const std::string& user, double openAt, const std::string& more = "", double dt = 0.05) {
    const std::string data = temp / ("data-" + user);
    std::filesystem::create_directories(data);
    auto room = RoomService(user);
    room["keepAlive"] = 5;
    EXPECT_TRUE(engine::files::WriteAllText(data + "/roomService.json", room.dump()));
    // The tutorial's skip is tapped until it has shown (in these coarse frames it fades in
    // later); 3 s after `openAt` the tour browser is paged to the tour's tile, the fifth,
    // which opens 7.8 s after `openAt`.
    char steps[640];
    std::snprintf(steps, sizeof steps,
                  "1.0 click ConsentYesButton\n7.0 click SkipButton\n12.0 click TutorialSkipButton\n"
                  "13.0 click TutorialSkipButton\n14.0 click TutorialSkipButton\n15.0 click TutorialSkipButton\n"
                  "16.0 click TutorialSkipButton\n"
                  "%.1f click PageForwardButton\n%.1f click PageForwardButton\n%.1f click PageForwardButton\n"
                  "%.1f click PageForwardButton\n%.1f click Tile_city-walk\n%.1f click VRNoButton\n",
                  openAt + 3, openAt + 4.2, openAt + 5.4, openAt + 6.6, openAt + 7.8, openAt + 8.8);
    const std::string script = temp / (user + ".script");
    EXPECT_TRUE(engine::files::WriteAllText(script, steps + more));
    std::vector<std::string> args{test_support::BinaryDir() + "/bin/viewer", "--headless", "--size", "270x480",
                                  "--frames", "100000"};
    if (dt > 0) args.insert(args.end(), {"--fixed-dt", std::to_string(dt)});
    args.insert(args.end(), {"--data-dir", data, "--storage-dir", data + "/sdcard", "--assets", assets, "--script", script});
    pid_t pid = test_support::Spawn(args, temp / (user + ".log"));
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

}  // namespace session_run
