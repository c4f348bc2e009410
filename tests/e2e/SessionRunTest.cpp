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
#include "SessionRun.h"
#include "support/TestBroker.h"

namespace {

using session_run::RoomWatch;
namespace proto = engine::rooms::protocol;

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

class SessionRunTest : public session_run::SessionRun {
 protected:
  testsupport::TestBroker broker{4};  // u4: a device seated nowhere

  void SetUp() override {
    ASSERT_TRUE(broker.ok());
    SessionRun::SetUp();
  }
  nlohmann::json RoomService(const std::string& user) override {
    return nlohmann::json::parse(engine::files::ReadAllText(broker.SettingsFile(user)).value());
  }
};

TEST_F(SessionRunTest, ThreeViewersShareAToursRoomAndAStoppedMastersRoomGoesOnWithoutIt) {
  RoomWatch room(broker.dir() + "/keeper.json", "city-walk");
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

class SessionWarpRunTest : public SessionRunTest {
 protected:
  // The city's warp inside lies behind a viewer arriving there; the tour's sessions follow
  // their presenter, so a follower's own warps are locked and only the master's step moves it.
  SessionWarpRunTest() {
    landing["p-city"] = -90;
    forcedFollowMode = 3;
  }
};

// The master turns round to the warp, looks at it until it fills and steps inside: both
// followers, seated at the master's pano meanwhile, show the same pano.
TEST_F(SessionWarpRunTest, TheMastersStepThroughAWarpIsShownByTheFollowers) {
  RoomWatch room(broker.dir() + "/keeper.json", "city-walk");
  // u1 runs in real time, so that its turn (app time 30 s: a drag of 1800 px is a half turn)
  // comes after the others are seated.
  ASSERT_NO_FATAL_FAILURE(SeatThreeViewers(room, "30.0 drag 135 300 1935 300 3\n", 0));
  const std::vector<std::string> atCity{"interior", "p-city"};
  for (const char* user : {"u1", "u2", "u3"})
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return Viewed(user) == atCity; })) << user << "\n" << Log(user);
  const std::vector<std::string> road{"interior", "p-city", "p-interior"};
  ASSERT_TRUE(Within(std::chrono::seconds(60), [&] { return Viewed("u1") == road; })) << Log("u1");
  for (const char* user : {"u2", "u3"})
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return Viewed(user) == road; })) << user << "\n" << Log(user);
}

// A peer with its own broker account that writes whatever it likes to its own topics.
class HostilePeer {
 public:
  HostilePeer(const std::string& settingsFile, const std::string& clientId) {
    engine::rooms::LoadClientSettings(settingsFile, settings_);
    root_ = proto::Root(settings_.app, settings_.version, settings_.region);
    link_.Start(settings_.broker, clientId, std::nullopt);
  }
  bool Ready() {
    Poll();
    return subscribed_;
  }
  void Request(const std::string& payload, bool retain = false) {
    link_.Publish(proto::RequestTopic(root_, settings_.broker.username), payload, 1, retain);
  }
  void Event(const std::string& room, const std::string& payload) {
    link_.Publish(proto::EventTopic(root_, settings_.broker.username, room, "all"), payload, 1, false);
  }
  // The keeper's answers so far.
  const std::vector<nlohmann::json>& Poll() {
    using Kind = engine::rooms::MqttConnection::Incoming::Kind;
    for (auto& in : link_.Poll()) {
      if (in.kind == Kind::Connected) link_.Subscribe(proto::AnswerTopic(root_, settings_.broker.username) + "/#", 1);
      if (in.kind == Kind::Subscribed) subscribed_ = true;
      if (in.kind == Kind::Message) answers_.push_back(nlohmann::json::parse(in.payload, nullptr, false));
    }
    return answers_;
  }

 private:
  engine::rooms::ClientSettings settings_;
  std::string root_;
  engine::rooms::MqttConnection link_;
  bool subscribed_ = false;
  std::vector<nlohmann::json> answers_;
};

// While three viewers sit in a room, a fourth account joins it and sends ill-typed, oversized
// and forged requests and events: each one is refused with its code, nothing forged moves
// anybody, and viewers and keeper go on.
TEST_F(SessionRunTest, AHostilePeersForgedAndMalformedMessagesChangeNothing) {
  RoomWatch room(broker.dir() + "/keeper.json", "city-walk");
  ASSERT_NO_FATAL_FAILURE(SeatThreeViewers(room));
  const int master = room.MasterActor();

  HostilePeer peer(broker.SettingsFile("u4"), "u4-hostile");
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return peer.Ready(); }));
  peer.Request(R"({"op":"join","id":1,"conn":"h1","room":"city-walk","nick":"x"})");
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return !peer.Poll().empty(); }));
  ASSERT_EQ(peer.Poll()[0].value("code", -1), proto::kOk) << peer.Poll()[0].dump();
  const int me = peer.Poll()[0].value("actor", 0);
  ASSERT_GT(me, 0);

  std::string deep = "1";
  for (int i = 0; i < 40; ++i) deep = "[" + deep + "]";
  std::string nick;
  for (int i = 0; i < 33; ++i) nick += "\xc3\xa9";
  const std::string panoInside = R"({"id":{"s":"p-interior"}})";
  struct Bad {
    std::string payload;
    int id, code;
  };
  const std::vector<Bad> requests{
      {R"({"op":"join","id":2,"conn":"h1","room":7})", 2, proto::kInvalidRequest},
      {R"({"op":"setPlayerProps","id":3,"conn":"h1","room":"city-walk","props":[1,2]})", 3, proto::kInvalidRequest},
      {R"({"op":"setMaster","id":4,"conn":"h1","room":"city-walk","actor":"1"})", 4, proto::kInvalidRequest},
      {R"({"op":"cacheEvent","id":5,"conn":"h1","room":"city-walk","c":"2","d":{}})", 5, proto::kInvalidRequest},
      {R"({"op":"cacheEvent","id":6,"conn":"h1","room":"city-walk","c":2,"d":"p-interior"})", 6, proto::kInvalidRequest},
      {"{\"op\":\"setPlayerProps\",\"id\":7,\"room\":\"city-walk\",\"nick\":\"ab\xe2\x82\"}", 0, proto::kInvalidRequest},
      {R"({"op":"setPlayerProps","id":8,"room":"city-walk","props":{"k":)" + deep + "}}", 0, proto::kInvalidRequest},
      // The master's own moves, asked for by somebody else.
      {R"({"op":"setRoomProps","id":9,"conn":"h1","room":"city-walk","props":{"panoId":{"s":"p-interior"}}})", 9,
       proto::kOperationNotAllowed},
      {R"({"op":"setMaster","id":10,"conn":"h1","room":"city-walk","actor":)" + std::to_string(me) + "}", 10,
       proto::kOperationNotAllowed},
      {R"({"op":"grantTakeover","id":11,"conn":"h1","room":"city-walk","actor":)" + std::to_string(me) + R"(,"on":true})", 11,
       proto::kOperationNotAllowed},
  };
  for (auto& r : requests) peer.Request(r.payload);
  // 33 two-byte characters: cut to 64 bytes, on a character's boundary (done, so not answered).
  peer.Request(R"({"op":"setPlayerProps","id":14,"conn":"h1","room":"city-walk","nick":")" + nick + "\"}");
  peer.Request(R"({"op":"leave","id":12,"room":"city-walk"})", true);  // retained: ignored
  // Events: ill-typed ones the keeper refuses, one in the master's name, and well-formed ones
  // in the peer's own name that only a master could make count.
  const std::vector<std::pair<std::string, int>> events{
      {R"({"c":"2","a":)" + std::to_string(me) + R"(,"d":{}})", proto::kInvalidRequest},
      {R"({"c":2,"a":)" + std::to_string(me) + R"(,"d":[1]})", proto::kInvalidRequest},
      {R"({"c":2,"a":)" + std::to_string(master) + ",\"d\":" + panoInside + "}", proto::kOperationNotAllowed},
  };
  for (auto& [e, code] : events) peer.Event("city-walk", e);
  const std::string a = std::to_string(me);
  for (const std::string& e : {R"({"c":2,"a":)" + a + ",\"d\":" + panoInside + "}",
                               R"({"c":3,"a":)" + a + ",\"d\":" + panoInside + "}",
                               R"({"c":7,"a":)" + a + R"(,"d":{"id":{"i":5}}})",
                               R"({"c":1,"a":)" + a + R"(,"d":{"x":{"s":"y"},"rot":[1]}})",
                               R"({"c":200,"a":)" + a + R"(,"d":{"v":1,"m":"LoadPano","args":[{"s":"p-interior"}]}})",
                               R"({"c":200,"a":)" + a + R"(,"d":{"v":1,"m":"LoadPano","args":[{"i":3}]}})"})
    peer.Event("city-walk", e);
  // A 10 MB property, from a second link of the same account: the broker drops that link.
  {
    HostilePeer big(broker.SettingsFile("u4"), "u4-big");
    ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return big.Ready(); }));
    big.Request(R"({"op":"setPlayerProps","id":13,"conn":"h1","room":"city-walk","props":{"k":{"s":")" +
                std::string(10 << 20, 'x') + "\"}}}");
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }

  // Every request and refused event is answered with its code (the retained one too, id 0).
  std::vector<std::pair<int, int>> want;
  for (auto& r : requests) want.push_back({r.id, r.code});
  want.push_back({0, proto::kInvalidRequest});
  for (auto& [e, code] : events) want.push_back({0, code});
  std::sort(want.begin(), want.end());
  std::vector<std::pair<int, int>> got;
  Within(std::chrono::seconds(10), [&] {
    got.clear();
    for (size_t i = 1; i < peer.Poll().size(); ++i) got.push_back({peer.Poll()[i].value("id", -1), peer.Poll()[i].value("code", 1)});
    std::sort(got.begin(), got.end());
    return got.size() >= want.size();
  });
  EXPECT_EQ(got, want) << [&] {
    std::string all;
    for (auto& j : peer.Poll()) all += j.dump() + "\n";
    return all;
  }();

  // Nothing forged counted: the master stays, and all three still look at the city.
  room.Poll();
  EXPECT_EQ(room.MasterActor(), master);
  EXPECT_EQ(room.Master(), "u1");
  EXPECT_EQ(room.Nick("u4"), nick.substr(0, 64));
  const std::vector<std::string> before{"interior", "p-city"};
  for (const char* user : {"u1", "u2", "u3"}) EXPECT_EQ(Viewed(user), before) << user << "\n" << Log(user);

  // All go on: the viewers are still seated and running, and the keeper still answers.
  auto seated = room.Users();
  std::sort(seated.begin(), seated.end());
  EXPECT_EQ(seated, (std::vector<std::string>{"u1", "u2", "u3", "u4"}));
  for (pid_t v : viewers) EXPECT_EQ(waitpid(v, nullptr, WNOHANG), 0) << "a viewer quit";
  EXPECT_EQ(broker.KeeperRestarts(), 0) << broker.KeeperOutput();
  const size_t heard = peer.Poll().size();
  peer.Request(R"({"op":"setMaster","id":15,"conn":"h1","room":"city-walk","actor":1})");
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] { return peer.Poll().size() > heard; }));
  EXPECT_EQ(peer.Poll()[heard].value("id", 0), 15);
  EXPECT_EQ(peer.Poll()[heard].value("code", 0), proto::kOperationNotAllowed);
}

}  // namespace
