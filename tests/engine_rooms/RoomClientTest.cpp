// Several room clients in one process against the real broker and room keeper.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <functional>
#include <thread>

#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/RoomClient.h"
#include "support/TempDir.h"
#include "support/TestBroker.h"

using namespace engine::rooms;
namespace proto = engine::rooms::protocol;

namespace {

struct Recorder : Callbacks {
  std::vector<std::string> log;
  std::vector<RoomInfo> lastList;
  std::vector<EventData> events;
  std::vector<int> created, joinedFailures;
  DisconnectCause cause = DisconnectCause::None;
  int masterSwitchedTo = 0;
  PropertyTable roomChanges;
  void OnConnectedToMaster() override { log.push_back("master"); }
  void OnDisconnected(DisconnectCause c) override { log.push_back("disconnected"); cause = c; }
  void OnJoinedLobby() override { log.push_back("lobby"); }
  void OnRoomListUpdate(const std::vector<RoomInfo>& l) override { lastList = l; log.push_back("list"); }
  void OnCreatedRoom() override { log.push_back("created"); }
  void OnCreateRoomFailed(int code, const std::string&) override { log.push_back("createFailed:" + std::to_string(code)); }
  void OnJoinedRoom() override { log.push_back("joined"); }
  void OnJoinRoomFailed(int code, const std::string&) override { log.push_back("joinFailed:" + std::to_string(code)); }
  void OnLeftRoom() override { log.push_back("left"); }
  void OnPlayerEnteredRoom(const PlayerState& p) override { log.push_back("entered:" + std::to_string(p.ActorNumber)); }
  void OnPlayerLeftRoom(const PlayerState& p) override { log.push_back("playerLeft:" + std::to_string(p.ActorNumber)); }
  void OnRoomPropertiesUpdate(const PropertyTable& c) override {
    for (auto& [k, v] : c) roomChanges[k] = v;
    log.push_back("roomProps");
  }
  void OnMasterClientSwitched(const PlayerState& p) override { masterSwitchedTo = p.ActorNumber; log.push_back("masterSwitched"); }
  std::vector<std::chrono::steady_clock::time_point> eventTimes;
  void OnEvent(const EventData& e) override {
    events.push_back(e);
    eventTimes.push_back(std::chrono::steady_clock::now());
  }
  bool Saw(const std::string& entry) const { return std::find(log.begin(), log.end(), entry) != log.end(); }
};

struct Peer {
  RoomClient client;
  Recorder rec;
  Peer(const testsupport::TestBroker& broker, const std::string& user) {
    LoadClientSettings(broker.SettingsFile(user), client.settings());
    client.settings().answerTimeout = std::chrono::milliseconds(3000);
    client.AddCallbackTarget(&rec);
  }
};

class RoomClientTest : public ::testing::Test {
 protected:
  testsupport::TestBroker broker{5, 2};  // seats of connections gone at a keeper start: kept 2 s
  std::vector<std::unique_ptr<Peer>> peers;

  Peer& Add(const std::string& user) { return *peers.emplace_back(std::make_unique<Peer>(broker, user)); }
  bool PumpUntil(const std::function<bool()>& done, int ms = 5000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (auto& p : peers) p->client.Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  // A little more traffic after a condition, to catch what must not happen.
  void Settle(int ms = 200) { PumpUntil([] { return false; }, ms); }
  bool ToLobby(Peer& p) {
    if (!p.client.ConnectUsingSettings()) return false;
    if (!PumpUntil([&] { return p.client.stage() == RoomClient::Stage::OnMaster; })) return false;
    return p.client.JoinLobby() && PumpUntil([&] { return p.client.InLobby(); });
  }
  // `a` makes room "r" and `b` joins it.
  bool SeatBothInR(Peer& a, Peer& b) {
    return ToLobby(a) && ToLobby(b) && a.client.CreateRoom("r", {}) && PumpUntil([&] { return a.client.InRoom(); }) &&
           b.client.JoinRoom("r") &&
           PumpUntil([&] { return b.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 2; });
  }
  static RoomOptions GalleryRoom(const std::string& gallery) {
    RoomOptions o;
    o.CustomRoomProperties = {{"galleryId", gallery}, {"followMode", int32_t{2}}, {"guidedSession", std::string("")},
                              {"panoId", std::string("p1")}, {"MaxAvatarsInRoom", uint8_t{6}}, {"secret", std::string("s")}};
    o.CustomRoomPropertiesForLobby = {"galleryId", "followMode", "guidedSession", "panoId", "secret"};
    return o;
  }
};

}  // namespace

TEST_F(RoomClientTest, PlayersMeetInARoomAndTheMasterRoleFollowsJoinOrder) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  auto& c = Add("u3");
  for (auto* p : {&a, &b, &c}) ASSERT_TRUE(ToLobby(*p));
  EXPECT_FALSE(a.client.JoinLobby());  // already there

  // Properties set outside a room go with the join; null removes a key.
  b.client.SetLocalPlayerProperties({{"Platform", std::string("Cardboard")}, {"gone", true}});
  b.client.SetLocalPlayerProperties({{"gone", Value{}}});
  ASSERT_TRUE(a.client.CreateRoom("g1", GalleryRoom("g1")));
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
  EXPECT_EQ(a.rec.log.back(), "joined");
  EXPECT_TRUE(a.rec.Saw("created"));
  EXPECT_TRUE(a.client.IsMasterClient());

  // The lobby lists the room with the listable keys only.
  ASSERT_TRUE(PumpUntil([&] { return !b.rec.lastList.empty(); }));
  const RoomInfo& listed = b.rec.lastList.front();
  EXPECT_EQ(listed.Name, "g1");
  EXPECT_EQ(listed.PlayerCount, 1);
  EXPECT_EQ(listed.CustomProperties.size(), 4u);
  EXPECT_EQ(std::get<int32_t>(listed.CustomProperties.at("followMode")), 2);
  EXPECT_FALSE(listed.CustomProperties.count("secret"));
  EXPECT_FALSE(listed.CustomProperties.count("MaxAvatarsInRoom"));

  ASSERT_TRUE(b.client.JoinRoom("g1"));
  ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom() && a.rec.Saw("entered:2"); }));
  ASSERT_TRUE(c.client.JoinRoom("g1"));
  ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 3 &&
                                     b.client.CurrentRoom()->PlayerCount() == 3; }));
  EXPECT_FALSE(b.client.IsMasterClient());
  EXPECT_EQ(c.client.LocalPlayer().ActorNumber, 3);
  const PlayerState* seenB = c.client.CurrentRoom()->Player(2);
  ASSERT_NE(seenB, nullptr);
  EXPECT_EQ(std::get<std::string>(seenB->CustomProperties.at("Platform")), "Cardboard");
  EXPECT_FALSE(seenB->CustomProperties.count("gone"));
  EXPECT_EQ(std::get<uint8_t>(c.client.CurrentRoom()->CustomProperties.at("MaxAvatarsInRoom")), 6);

  // A room property write of a player who is not the master changes nothing.
  ASSERT_TRUE(c.client.SetRoomProperties({{"panoId", std::string("forged")}}));
  ASSERT_TRUE(a.client.SetRoomProperties({{"LandingAngle", 12.5f}}));
  ASSERT_TRUE(PumpUntil([&] { return b.rec.roomChanges.count("LandingAngle") && c.rec.roomChanges.count("LandingAngle"); }));
  Settle();
  for (auto* p : {&a, &b, &c}) {
    EXPECT_EQ(std::get<std::string>(p->client.CurrentRoom()->CustomProperties.at("panoId")), "p1");
    EXPECT_FALSE(p->rec.roomChanges.count("panoId"));
  }

  // The master leaves: the next in join order takes over, and everyone hears it.
  ASSERT_TRUE(a.client.LeaveRoom());
  ASSERT_TRUE(PumpUntil([&] { return a.rec.log.size() >= 2 && a.rec.log.back() == "master" && b.client.IsMasterClient() &&
                                     c.rec.masterSwitchedTo == 2; }));
  EXPECT_EQ(a.rec.log[a.rec.log.size() - 2], "left");
  EXPECT_FALSE(a.client.InLobby());
  EXPECT_TRUE(c.rec.Saw("playerLeft:1"));
  // The new master hands the role on.
  ASSERT_TRUE(b.client.SetMasterClient(3));
  ASSERT_TRUE(PumpUntil([&] { return c.client.IsMasterClient() && b.rec.masterSwitchedTo == 3; }));
}

TEST_F(RoomClientTest, RefusedRequestsAnswerWithTheirFailure) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  EXPECT_FALSE(a.client.JoinLobby());
  EXPECT_FALSE(a.client.CreateRoom("x", {}));
  ASSERT_TRUE(ToLobby(a));
  ASSERT_TRUE(ToLobby(b));
  // The lobby hands over its (empty) list on arrival.
  ASSERT_TRUE(PumpUntil([&] { return a.rec.Saw("list") && b.rec.Saw("list"); }));
  EXPECT_TRUE(a.rec.lastList.empty());
  EXPECT_FALSE(a.client.CreateRoom("", {}));
  EXPECT_FALSE(a.client.RaiseEvent(1, {}, {}, true));
  ASSERT_TRUE(a.client.CreateRoom("same", {}));
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
  ASSERT_TRUE(b.client.CreateRoom("same", {}));
  ASSERT_TRUE(PumpUntil([&] { return b.rec.Saw("createFailed:" + std::to_string(proto::kGameIdAlreadyExists)); }));
  EXPECT_TRUE(b.client.InLobby());  // still in the lobby, with its list
  ASSERT_TRUE(b.client.JoinRoom("missing"));
  ASSERT_TRUE(PumpUntil([&] { return b.rec.Saw("joinFailed:" + std::to_string(proto::kGameDoesNotExist)); }));
  EXPECT_TRUE(b.client.InLobby());
}

TEST_F(RoomClientTest, AFailedConnectAlwaysCallsBack) {
  ASSERT_TRUE(broker.ok());
  auto& wrong = Add("u1");
  wrong.client.settings().broker.password = "not-the-password";
  auto& nobody = Add("u2");
  nobody.client.settings().broker.port = 1;  // nothing listens there
  ASSERT_TRUE(wrong.client.ConnectUsingSettings());
  ASSERT_TRUE(nobody.client.ConnectUsingSettings());
  EXPECT_FALSE(nobody.client.ConnectUsingSettings());  // one attempt at a time
  ASSERT_TRUE(PumpUntil([&] { return wrong.rec.Saw("disconnected") && nobody.rec.Saw("disconnected"); }));
  EXPECT_EQ(wrong.rec.cause, DisconnectCause::AuthenticationFailed);
  EXPECT_EQ(nobody.rec.cause, DisconnectCause::ExceptionOnConnect);
  // Without a keeper the connect runs out of time instead of hanging.
  broker.StopKeeper();
  auto& early = Add("u3");
  early.client.settings().answerTimeout = std::chrono::milliseconds(300);
  ASSERT_TRUE(early.client.ConnectUsingSettings());
  ASSERT_TRUE(PumpUntil([&] { return early.rec.Saw("disconnected"); }));
  EXPECT_EQ(early.rec.cause, DisconnectCause::ServerTimeout);
}

TEST_F(RoomClientTest, EventsReachTheirReceiversFromTheirRealSenders) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  auto& c = Add("u3");
  for (auto* p : {&a, &b, &c}) ASSERT_TRUE(ToLobby(*p));
  ASSERT_TRUE(a.client.CreateRoom("r", {}));
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
  ASSERT_TRUE(b.client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 2; }));

  // Others: not the sender. All: the sender too, at once. MasterClient: the master only.
  ASSERT_TRUE(b.client.RaiseEvent(5, {{"id", std::string("w1")}}, {}, true));
  RaiseEventOptions all;
  all.Receivers = ReceiverGroup::All;
  ASSERT_TRUE(b.client.RaiseEvent(6, {}, all, true));
  EXPECT_EQ(b.rec.events.size(), 1u);
  RaiseEventOptions toMaster;
  toMaster.Receivers = ReceiverGroup::MasterClient;
  ASSERT_TRUE(b.client.RaiseEvent(7, {}, toMaster, true));
  // A cached event waits in the room for whoever joins later.
  RaiseEventOptions cached;
  cached.CachingOption = EventCaching::AddToRoomCache;
  ASSERT_TRUE(a.client.RaiseEvent(9, {{"n", int32_t{1}}}, cached, true));
  ASSERT_TRUE(PumpUntil([&] { return a.rec.events.size() == 3 && b.rec.events.size() == 2; }));
  EXPECT_EQ(a.rec.events[0].Code, 5);
  EXPECT_EQ(a.rec.events[0].Sender, 2);
  EXPECT_EQ(std::get<std::string>(a.rec.events[0].CustomData.at("id")), "w1");
  EXPECT_EQ(a.rec.events[2].Code, 7);
  EXPECT_EQ(b.rec.events[1].Code, 9);

  // Remote calls on a view, and network instantiation.
  std::vector<std::string> calls;
  for (auto* p : {&a, &b})
    p->client.RegisterView(2, [&calls, p](const std::string& m, const std::vector<Value>& args, const PlayerState* s) {
      calls.push_back(p->client.settings().broker.username + ":" + m + ":" + std::to_string(std::get<int32_t>(args.at(0))) +
                      ":" + std::to_string(s ? s->ActorNumber : 0));
    });
  std::vector<std::string> made;
  a.client.SetInstantiateHandlers(
      [&](const std::string& t, const glm::vec3& pos, const glm::quat&, uint8_t, int, const PlayerState* s) {
        made.push_back(t + ":" + std::to_string(static_cast<int>(pos.y)) + ":" + std::to_string(s ? s->ActorNumber : 0));
      },
      nullptr);
  ASSERT_TRUE(b.client.Rpc(2, "Mark", RpcTarget::All, {Value{int32_t{4}}}));
  EXPECT_EQ(calls, std::vector<std::string>{"u2:Mark:4:2"});
  EXPECT_NE(b.client.Instantiate("VoIP", glm::vec3(0, 3, 0), glm::quat(1, 0, 0, 0), 0), 0);
  ASSERT_TRUE(PumpUntil([&] { return calls.size() == 2 && made.size() == 1; }));
  EXPECT_EQ(calls[1], "u1:Mark:4:2");
  EXPECT_EQ(made[0], "VoIP:3:2");

  // A late joiner gets the cached event; events from outside the room are dropped, and the
  // broker refuses to carry a message under another user's topic.
  ASSERT_TRUE(c.client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom() && c.rec.events.size() == 1; }));
  EXPECT_EQ(c.rec.events[0].Code, 9);
  EXPECT_EQ(c.rec.events[0].Sender, 1);
  MqttConnection raw;
  BrokerSettings s = b.client.settings().broker;
  s.username = "u4";
  s.password = broker.Password("u4");
  raw.Start(s, "raw-u4", std::nullopt);
  ASSERT_TRUE(PumpUntil([&] { return raw.connected(); }));
  std::string root = proto::Root("panoviewer", "3", "Eu");
  std::string forged = R"({"c":5,"a":1,"d":{},"g":0})";
  raw.Publish(proto::EventTopic(root, "u1", "r", "all"), forged, 1, false);  // not its topic
  raw.Publish(proto::EventTopic(root, "u4", "r", "all"), forged, 1, false);  // not in the room
  raw.Publish(proto::RoomTopic(root, "r"), "{}", 1, true);                   // the keeper's topic
  ASSERT_TRUE(b.client.RaiseEvent(8, {}, {}, true));
  ASSERT_TRUE(PumpUntil([&] { return c.rec.events.size() == 2; }));
  Settle();
  EXPECT_EQ(c.rec.events.size(), 2u);
  EXPECT_EQ(c.rec.events[1].Code, 8);
  EXPECT_TRUE(c.client.InRoom());
  EXPECT_EQ(c.client.CurrentRoom()->PlayerCount(), 3);
}

TEST_F(RoomClientTest, ARestartedKeeperKeepsTheRoomsAndDropsWhoLeftMeanwhile) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  ASSERT_TRUE(ToLobby(a));
  ASSERT_TRUE(ToLobby(b));
  ASSERT_TRUE(a.client.CreateRoom("kept", GalleryRoom("kept")));
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
  ASSERT_TRUE(b.client.JoinRoom("kept"));
  ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 2; }));
  broker.StopKeeper();
  a.client.Disconnect();  // goes while no keeper runs
  ASSERT_TRUE(broker.StartKeeper());
  EXPECT_NE(broker.KeeperOutput().find("up with 1 rooms"), std::string::npos);
  // It keeps a's seat for a while (a might come back), then drops it.
  ASSERT_TRUE(PumpUntil([&] { return b.client.IsMasterClient() && b.client.CurrentRoom()->PlayerCount() == 1; }, 15000));
  EXPECT_EQ(std::get<std::string>(b.client.CurrentRoom()->CustomProperties.at("galleryId")), "kept");
  // Still served: a property write of the (new) master goes through.
  ASSERT_TRUE(b.client.SetRoomProperties({{"panoId", std::string("p2")}}));
  ASSERT_TRUE(PumpUntil([&] { return b.rec.roomChanges.count("panoId"); }));
}

TEST_F(RoomClientTest, TheKeeperRelaysEventsWithinEachSendersRateAndGrantsTakeoversOnlyFromTheMaster) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  auto& c = Add("u3");
  for (auto* p : {&a, &b, &c}) ASSERT_TRUE(ToLobby(*p));
  ASSERT_TRUE(a.client.CreateRoom("r", {}));
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
  for (auto* p : {&b, &c}) ASSERT_TRUE(p->client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom() && c.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 3; }));

  // A flood from one sender is cut at the keeper; another sender's events still pass.
  for (int i = 0; i < 400; ++i) b.client.RaiseEvent(1, {{"i", int32_t{i}}}, {}, false);
  ASSERT_TRUE(c.client.RaiseEvent(9, {}, {}, true));
  ASSERT_TRUE(PumpUntil([&] {
    return std::any_of(a.rec.events.begin(), a.rec.events.end(), [](const EventData& e) { return e.Code == 9; });
  }));
  Settle(500);
  size_t fromB = std::count_if(a.rec.events.begin(), a.rec.events.end(), [](const EventData& e) { return e.Sender == 2; });
  EXPECT_GT(fromB, 40u);
  EXPECT_LT(fromB, 200u);
  // The sender's bucket refills: it is heard again.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  a.rec.events.clear();
  ASSERT_TRUE(b.client.RaiseEvent(2, {}, {}, true));
  ASSERT_TRUE(PumpUntil([&] { return !a.rec.events.empty(); }));

  // "TempTakeover": a player's own write of it is dropped, the master's grant is kept and
  // reaches the player's own properties, and only the master can grant.
  auto takeover = [](const RoomClient& seen, int actor) {
    auto* p = seen.CurrentRoom()->Player(actor);
    return p && p->CustomProperties.count("TempTakeover") > 0;
  };
  ASSERT_TRUE(c.client.SetLocalPlayerProperties({{"TempTakeover", int32_t{1}}, {"panoId", std::string("p2")}}));
  ASSERT_TRUE(PumpUntil([&] {
    auto* p = a.client.CurrentRoom()->Player(3);
    return p && p->CustomProperties.count("panoId");
  }));
  EXPECT_FALSE(takeover(a.client, 3));
  EXPECT_FALSE(c.client.LocalPlayer().CustomProperties.count("TempTakeover"));
  // The client strips that write itself: the keeper must drop it from a peer that sends it
  // all the same, straight on the wire.
  {
    MqttConnection raw;
    const auto& s = c.client.settings();
    ASSERT_TRUE(raw.Start(s.broker, s.broker.username + "-raw", std::nullopt));
    ASSERT_TRUE(PumpUntil([&] { return raw.connected(); }));
    nlohmann::json write{{"op", proto::kSetPlayerProps}, {"room", "r"}, {"id", 900}, {"conn", "raw"},
                         {"props", proto::ToJson(PropertyTable{{"TempTakeover", int32_t{1}}, {"panoId", std::string("p4")}})}};
    ASSERT_TRUE(raw.Publish(proto::RequestTopic(proto::Root(s.app, s.version, s.region), s.broker.username),
                            proto::Dump(write), 1, false));
    ASSERT_TRUE(PumpUntil([&] {
      auto* p = a.client.CurrentRoom()->Player(3);
      if (!p) return false;
      auto it = p->CustomProperties.find("panoId");
      return it != p->CustomProperties.end() && it->second == Value{std::string("p4")};
    }));
    EXPECT_FALSE(takeover(a.client, 3));
    EXPECT_FALSE(takeover(b.client, 3));
    raw.Stop();
  }
  EXPECT_FALSE(b.client.GrantTempTakeover(3, true));  // not the master: refused at once
  ASSERT_TRUE(a.client.GrantTempTakeover(3, true));
  ASSERT_TRUE(PumpUntil([&] { return takeover(b.client, 3) && c.client.LocalPlayer().CustomProperties.count("TempTakeover"); }));
  // The player may end it itself.
  ASSERT_TRUE(c.client.SetLocalPlayerProperties({{"TempTakeover", Value{}}}));
  ASSERT_TRUE(PumpUntil([&] { return !takeover(a.client, 3); }));
  EXPECT_FALSE(c.client.LocalPlayer().CustomProperties.count("TempTakeover"));
}

TEST_F(RoomClientTest, CachedInstancesReachLateJoinersOfTheirGroupUntilDestroyedOrTheirOwnerLeaves) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  auto& c = Add("u3");
  auto& d = Add("u4");
  std::map<std::string, std::vector<int>> made;  // user -> view ids made, in order
  for (auto* p : {&a, &b, &c, &d}) {
    const std::string user = p->client.settings().broker.username;
    p->client.SetInstantiateHandlers([&made, user](const std::string&, const glm::vec3&, const glm::quat&, uint8_t, int view,
                                                   const PlayerState*) { made[user].push_back(view); },
                                     nullptr);
    ASSERT_TRUE(ToLobby(*p));
  }
  c.client.SetInterestGroups({1}, {});
  d.client.SetInterestGroups({1}, {});
  ASSERT_TRUE(a.client.CreateRoom("r", {}));
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
  ASSERT_TRUE(b.client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 2; }));
  const int kept = b.client.Instantiate("Pointer", glm::vec3(0), glm::quat(1, 0, 0, 0), 1, EventCaching::AddToRoomCache);
  const int gone = b.client.Instantiate("Pointer", glm::vec3(0), glm::quat(1, 0, 0, 0), 1, EventCaching::AddToRoomCache);
  const int uncached = b.client.Instantiate("Pointer", glm::vec3(0), glm::quat(1, 0, 0, 0), 1);
  ASSERT_TRUE(kept && gone && uncached);
  // Calls in a group are not for players outside it either.
  std::vector<std::string> calls;
  for (auto* p : {&a, &c})
    p->client.RegisterView(kept, [&calls, p](const std::string& m, const std::vector<Value>&, const PlayerState*) {
      calls.push_back(p->client.settings().broker.username + ":" + m);
    });
  ASSERT_TRUE(b.client.DestroyInstance(gone));
  Settle(300);  // the keeper has the destroy before the next join

  // A late joiner in group 1 gets what is still cached, in order; the room's first player,
  // outside group 1, got none of it.
  ASSERT_TRUE(c.client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom() && !made["u3"].empty(); }));
  Settle();
  EXPECT_EQ(made["u3"], std::vector<int>{kept});
  EXPECT_TRUE(made["u1"].empty());
  EXPECT_EQ(made["u2"], (std::vector<int>{kept, gone, uncached}));  // its own, at once
  ASSERT_TRUE(b.client.Rpc(kept, "Pose", RpcTarget::Others, {}, 1, false));
  ASSERT_TRUE(PumpUntil([&] { return !calls.empty(); }));
  Settle();
  EXPECT_EQ(calls, std::vector<std::string>{"u3:Pose"});

  // Once its owner has left, nothing of it is made for newcomers.
  ASSERT_TRUE(b.client.LeaveRoom());
  ASSERT_TRUE(PumpUntil([&] { return a.client.CurrentRoom()->PlayerCount() == 2; }));
  ASSERT_TRUE(d.client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return d.client.InRoom(); }));
  Settle();
  EXPECT_TRUE(made["u4"].empty());
}

// A peer that speaks the wire form by hand, as a broken or hostile client would.
struct RawPeer {
  MqttConnection link;
  std::string root = proto::Root("panoviewer", "3", "Eu");
  std::string user;
  std::vector<nlohmann::json> answers;
  std::vector<std::string> answerTopics;  // where each answer came
  std::vector<std::string> heard;  // the topics of every other message
  RawPeer(const testsupport::TestBroker& broker, const BrokerSettings& base, const std::string& name) : user(name) {
    BrokerSettings s = base;
    s.username = name;
    s.password = broker.Password(name);
    static int links = 0;  // one client id each: a second link of an id would end the first
    link.Start(s, name + "-raw" + std::to_string(++links), std::nullopt);
  }
  void Take() {
    for (auto& in : link.Poll()) {
      if (in.kind != MqttConnection::Incoming::Kind::Message) continue;
      if (in.topic.starts_with(proto::AnswerTopic(root, user))) {
        answers.push_back(nlohmann::json::parse(in.payload, nullptr, false));
        answerTopics.push_back(in.topic);
      } else {
        heard.push_back(in.topic);
      }
    }
  }
  void Request(const std::string& json, bool retain = false) { link.Publish(proto::RequestTopic(root, user), json, 1, retain); }
  void Event(const std::string& json) { link.Publish(proto::EventTopic(root, user, "r", "all"), json, 1, false); }
  // The code of the answer to request `id`, or of the n-th answer about an event.
  std::optional<int> CodeOf(int id) const {
    for (auto& a : answers)
      if (a.is_object() && a.value("id", -1) == id && a.value("op", "") != "event") return a.value("code", 1);
    return std::nullopt;
  }
  std::string TopicOf(int id) const {
    for (size_t i = 0; i < answers.size(); ++i)
      if (answers[i].is_object() && answers[i].value("id", -1) == id) return answerTopics[i];
    return {};
  }
  std::vector<int> EventCodes() const {
    std::vector<int> out;
    for (auto& a : answers)
      if (a.is_object() && a.value("op", "") == "event") out.push_back(a.value("code", 1));
    return out;
  }
};

TEST_F(RoomClientTest, ABadPeerGetsItsAnswerCodesAndTakesNobodyDown) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  ASSERT_TRUE(SeatBothInR(a, b));

  RawPeer bad(broker, a.client.settings().broker, "u3");
  auto pump = [&](const std::function<bool()>& done, int ms = 5000) {
    return PumpUntil([&] {
      bad.Take();
      return done();
    }, ms);
  };
  ASSERT_TRUE(pump([&] { return bad.link.connected(); }));
  bad.link.Subscribe(proto::AnswerTopic(bad.root, "u3") + "/#", 1);
  Settle(100);
  bad.Request(R"({"op":"join","room":"r","id":1,"conn":"c1"})");
  ASSERT_TRUE(pump([&] { return bad.CodeOf(1) == 0 && a.client.CurrentRoom()->PlayerCount() == 3; }));

  // Requests with wrongly typed or unknown fields, the master's rights taken, deep nesting,
  // too much data: each is answered with its code and changes nothing.
  const std::string deep = std::string(1000, '[') + std::string(1000, ']');
  const struct {
    int id;
    std::string request;
    int code;
  } requests[] = {
      {2, R"({"op":"setMaster","room":"r","id":2,"conn":"c1","actor":"1"})", proto::kInvalidRequest},
      {3, R"({"op":"grantTakeover","room":"r","id":3,"conn":"c1","actor":1,"on":"yes"})", proto::kInvalidRequest},
      {4, R"({"op":"fly","room":"r","id":4,"conn":"c1"})", proto::kInvalidRequest},
      {5, R"({"op":"setRoomProps","room":"r","id":5,"conn":"c1","props":{"panoId":{"s":"forged"}}})", proto::kOperationNotAllowed},
      {6, R"({"op":"setPlayerProps","room":"r","id":6,"conn":"c1","props":"x"})", proto::kInvalidRequest},
      {7, R"({"op":"setPlayerProps","room":"r","id":7,"conn":"c1","props":{"big":{"s":")" + std::string(9000, 'x') + R"("}}})",
       proto::kTooLarge},
      {8, R"({"op":"cacheEvent","room":"r","id":8,"conn":"c1","c":202,"d":{"t":1}})", proto::kInvalidRequest},
      {9, R"({"op":"setMaster","room":"r","id":9,"conn":"c1","actor":2})", proto::kOperationNotAllowed},
      // No connection whose will would free the seat: refused, on the user's own topic.
      {10, R"({"op":"join","room":"r","id":10})", proto::kInvalidRequest},
      {11, R"({"op":"join","room":"r","id":11,"conn":""})", proto::kInvalidRequest},
      {12, R"({"op":"join","room":"r","id":12,"conn":"a/b"})", proto::kInvalidRequest},
      {13, R"({"op":"join","room":"r","id":13,"conn":")" + std::string(65, 'c') + R"("})", proto::kInvalidRequest},
      {14, R"({"op":"join","room":"r","id":14,"conn":7})", proto::kInvalidRequest},
      // A typed room property of another type: every device's lookup of the lobby reads it.
      {15, R"({"op":"create","room":"typed","id":15,"conn":"c1","props":{"galleryId":{"i":5}},"lobbyKeys":["galleryId"]})",
       proto::kInvalidRequest},
      {16, R"({"op":"create","room":"typed","id":16,"conn":"c1","props":{"videoTime":{"s":"x"}}})", proto::kInvalidRequest},
  };
  for (auto& r : requests) bad.Request(r.request);
  bad.Request(R"({"op":"setPlayerProps","room":"r","id":20,"conn":"c1","props":{"deep":)" + deep + "}}");
  bad.Request(R"({"op":"setPlayerProps","room":"r","id":21,"conn":"c1","props":{"big":{"s":")" + std::string(100000, 'x') + R"("}}})");
  // A nick of 63 ASCII bytes and one two-byte character: cut before the character.
  bad.Request(R"({"op":"setPlayerProps","room":"r","id":22,"conn":"c1","props":{},"nick":")" + std::string(63, 'n') + "\xC3\xA9\"}");
  auto unreadable = [&] {
    return std::count_if(bad.answers.begin(), bad.answers.end(), [](auto& ans) { return ans.value("id", -1) == 0; });
  };
  ASSERT_TRUE(pump([&] {
    for (auto& r : requests)
      if (!bad.CodeOf(r.id)) return false;
    return unreadable() >= 2;
  }));
  for (auto& r : requests) {
    EXPECT_EQ(bad.CodeOf(r.id), r.code) << r.request;
    // Each answer reaches the connection that asked, or the user when it named none.
    EXPECT_EQ(bad.TopicOf(r.id), r.id < 10 || r.id > 14 ? proto::AnswerTopic(bad.root, "u3", "c1") : proto::AnswerTopic(bad.root, "u3")) << r.request;
  }
  ASSERT_TRUE(pump([&] {
    auto* p = a.client.CurrentRoom()->Player(3);
    return p && p->NickName == std::string(63, 'n');
  }));
  EXPECT_EQ(unreadable(), 2);  // the deep and the oversized one

  // A request kept by the broker is not taken, now or at the keeper's next start.
  bad.Request(R"({"op":"setPlayerProps","room":"r","id":30,"conn":"c1","props":{"replayed":true}})", true);
  ASSERT_TRUE(pump([&] { return bad.CodeOf(0) && std::count_if(bad.answers.begin(), bad.answers.end(), [](auto& x) {
                               return x.value("code", 0) == proto::kInvalidRequest && x.value("id", -1) == 0;
                             }) >= 2; }));

  // Events: a wrong type for the actor, the group, a remote call's view or an instantiation's
  // place, and one in the master's name, each answered; then a good one arrives alone.
  for (const char* e : {R"({"c":5,"a":"3","d":{}})", R"({"c":5,"a":3,"g":"x","d":{}})",
                        R"({"c":200,"a":3,"d":{"v":"x","m":1,"args":[]}})", R"({"c":202,"a":3,"d":{"t":"VoIP","p":"x"}})",
                        R"({"c":5,"a":3,"d":[1,2]})", R"({"c":1,"a":1,"d":{"x":{"f":1}}})"})
    bad.Event(e);
  bad.Event(R"({"c":5,"a":3,"d":{"Id":{"s":"ok"}}})");
  ASSERT_TRUE(pump([&] { return bad.EventCodes().size() >= 6 && a.rec.events.size() == 1 && b.rec.events.size() == 1; }));
  EXPECT_EQ(bad.EventCodes(), (std::vector<int>{proto::kInvalidRequest, proto::kInvalidRequest, proto::kInvalidRequest,
                                                proto::kInvalidRequest, proto::kInvalidRequest, proto::kOperationNotAllowed}));
  EXPECT_EQ(std::get<std::string>(a.rec.events[0].CustomData.at("Id")), "ok");
  EXPECT_EQ(a.rec.events[0].Sender, 3);

  // A 10 MB message: the broker drops the sender, the keeper never sees it.
  bad.Request(R"({"op":"setPlayerProps","room":"r","id":40,"conn":"c1","props":{"big":{"s":")" + std::string(10 << 20, 'x') + R"("}}})");

  // Relayed events and a room state the clients cannot take (as from a broken keeper)
  // are dropped by each client, which stays in its room.
  RawPeer keeper(broker, a.client.settings().broker, "keeper");
  ASSERT_TRUE(pump([&] { return keeper.link.connected(); }));
  for (const char* e : {R"({"c":1,"a":1,"u":"u1","g":"x","d":{}})", R"({"c":200,"a":1,"u":"u1","d":{"v":1,"m":7,"args":[]}})",
                        R"({"c":202,"a":1,"u":"u1","d":{"t":"VoIP","p":["a",1,2],"r":[1,0,0,0],"g":0,"v":1}})",
                        R"({"c":5,"a":1,"u":"u1","d":"x"})"})
    keeper.link.Publish(proto::RelayedEventTopic(keeper.root, "r", "all"), e, 1, false);
  a.client.SetInstantiateHandlers([](auto&&...) {}, nullptr);
  b.client.RegisterView(1, [](auto&&...) {});
  ASSERT_TRUE(a.client.RaiseEvent(9, {}, {}, true));
  ASSERT_TRUE(pump([&] { return b.rec.events.size() == 2; }));
  EXPECT_EQ(b.rec.events[1].Code, 9);

  // A newcomer joins past a cached event of the bad peer's that it could not have made.
  RaiseEventOptions cached;
  cached.CachingOption = EventCaching::AddToRoomCache;
  ASSERT_TRUE(b.client.RaiseEvent(11, {{"k", true}}, cached, true));
  ASSERT_TRUE(PumpUntil([&] { return !a.rec.events.empty() && a.rec.events.back().Code == 11; }));
  Settle(100);  // the cache request follows the event
  auto& d = Add("u4");
  ASSERT_TRUE(ToLobby(d));
  ASSERT_TRUE(d.client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return d.client.InRoom() && d.rec.events.size() == 1; }));
  EXPECT_EQ(d.rec.events[0].Code, 11);

  // Everyone is still served, and nothing forged took effect.
  ASSERT_TRUE(a.client.SetRoomProperties({{"panoId", std::string("p7")}}));
  ASSERT_TRUE(PumpUntil([&] { return b.rec.roomChanges.count("panoId"); }));
  EXPECT_EQ(std::get<std::string>(b.rec.roomChanges.at("panoId")), "p7");
  EXPECT_TRUE(a.client.IsMasterClient());
  EXPECT_FALSE(d.client.CurrentRoom()->Player(3) && d.client.CurrentRoom()->Player(3)->CustomProperties.count("replayed"));
  EXPECT_EQ(broker.KeeperOutput().find("terminate"), std::string::npos);
  broker.StopKeeper();
  ASSERT_TRUE(broker.StartKeeper());
  Settle(300);
  EXPECT_EQ(broker.KeeperOutput().find("refused setPlayerProps: replayed"), std::string::npos);
  EXPECT_FALSE(d.client.CurrentRoom()->Player(3) && d.client.CurrentRoom()->Player(3)->CustomProperties.count("replayed"));
}

TEST_F(RoomClientTest, TheBrokerRelaysASeatedPlayersEventsItselfAndLeavesTheRestToTheKeeper) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  ASSERT_TRUE(SeatBothInR(a, b));
  // A second link of u2's, which speaks in u1's name.
  RawPeer forger(broker, b.client.settings().broker, "u2");
  ASSERT_TRUE(PumpUntil([&] { return forger.link.connected(); }));
  forger.link.Subscribe(proto::AnswerTopic(forger.root, "u2"), 1);
  forger.link.Subscribe(proto::RelayedEventTopic(forger.root, "r", "#"), 1);
  Settle(100);

  // With the keeper frozen, b's events still reach a, in order and as b's: the broker relays
  // them, with the sender's real user also where the event names another. The one in u1's
  // seat is not among them.
  ASSERT_EQ(kill(broker.keeperPid(), SIGSTOP), 0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(b.client.RaiseEvent(5, {{"k", int32_t{i}}}, {}, true));
  forger.Event(R"({"c":5,"a":1,"d":{"k":{"i":99}}})");
  forger.Event(R"({"c":5,"a":2,"u":"u1","d":{"k":{"i":98}}})");
  forger.Event(R"({"c":5,"a":2,"d":{"k":{"i":5}}} )");
  const bool relayed = PumpUntil([&] { return a.rec.events.size() >= 6; }, 3000);
  Settle(200);
  ASSERT_EQ(kill(broker.keeperPid(), SIGCONT), 0);
  ASSERT_TRUE(relayed);
  ASSERT_EQ(a.rec.events.size(), 6u);
  std::vector<int> fromB, fromForger;  // the two links' events, each in its own order
  for (auto& e : a.rec.events) {
    EXPECT_EQ(e.Sender, 2);
    const int k = std::get<int32_t>(e.CustomData.at("k"));
    (k < 5 ? fromB : fromForger).push_back(k);
  }
  EXPECT_EQ(fromB, (std::vector<int>{0, 1, 2, 3, 4}));
  EXPECT_EQ(fromForger, std::vector<int>{5});
  EXPECT_TRUE(forger.EventCodes().empty());

  // The forged events waited for the keeper, which refuses them once it runs again.
  ASSERT_TRUE(PumpUntil([&] {
    forger.Take();
    return forger.EventCodes().size() >= 2;
  }));
  EXPECT_EQ(forger.EventCodes(), (std::vector<int>{proto::kOperationNotAllowed, proto::kOperationNotAllowed}));
  Settle(100);
  EXPECT_EQ(a.rec.events.size(), 6u);

  // No relay went back to its sender's user; another's does reach it.
  EXPECT_TRUE(forger.heard.empty());
  ASSERT_TRUE(a.client.RaiseEvent(5, {{"k", int32_t{7}}}, {}, true));
  ASSERT_TRUE(PumpUntil([&] {
    forger.Take();
    return !forger.heard.empty();
  }));
  EXPECT_EQ(forger.heard, std::vector<std::string>{proto::RelayedEventTopic(forger.root, "r", "all")});
}

TEST_F(RoomClientTest, AFloodingRoomNeitherDelaysNorDropsTheEventsOfAnother) {
  ASSERT_TRUE(broker.ok());
  auto& flooder = Add("u1");
  auto& busy = Add("u2");
  auto& sender = Add("u3");
  auto& receiver = Add("u4");
  for (auto* p : {&flooder, &busy, &sender, &receiver}) ASSERT_TRUE(ToLobby(*p));
  ASSERT_TRUE(flooder.client.CreateRoom("busy", {}));
  ASSERT_TRUE(sender.client.CreateRoom("calm", {}));
  ASSERT_TRUE(PumpUntil([&] { return flooder.client.InRoom() && sender.client.InRoom(); }));
  ASSERT_TRUE(busy.client.JoinRoom("busy"));
  ASSERT_TRUE(receiver.client.JoinRoom("calm"));
  ASSERT_TRUE(PumpUntil([&] { return busy.client.InRoom() && receiver.client.InRoom(); }));

  // What of the flooder's events gets past the broker, relayed there or handed to the
  // keeper, seen as the keeper's user sees it.
  RawPeer tap(broker, flooder.client.settings().broker, "keeper");
  ASSERT_TRUE(PumpUntil([&] { return tap.link.connected(); }));
  tap.link.Subscribe(tap.root + "/p/u1/ev/#", 1);
  tap.link.Subscribe(proto::RelayedEventTopic(tap.root, "busy", "#"), 1);
  Settle(100);

  // For 1.5 s one player sends 100 events a second, with a burst of 150 in the middle;
  // in the other room one event goes every 50 ms.
  using Clock = std::chrono::steady_clock;
  const auto start = Clock::now();
  std::vector<Clock::time_point> sent;
  int flooded = 0;
  bool burst = false;
  while (Clock::now() - start < std::chrono::milliseconds(1500)) {
    const auto t = Clock::now() - start;
    while (flooded < std::chrono::duration_cast<std::chrono::milliseconds>(t).count() / 10) {
      flooder.client.RaiseEvent(1, {{"x", 1.0f}, {"y", 2.0f}}, {}, true);
      ++flooded;
    }
    if (!burst && t > std::chrono::milliseconds(700)) {
      for (int i = 0; i < 150; ++i) flooder.client.RaiseEvent(1, {{"x", 1.0f}}, {}, true);
      burst = true;
    }
    if (static_cast<int>(sent.size()) < std::chrono::duration_cast<std::chrono::milliseconds>(t).count() / 50) {
      ASSERT_TRUE(sender.client.RaiseEvent(5, {{"k", static_cast<int32_t>(sent.size())}}, {}, true));
      sent.push_back(Clock::now());
    }
    for (auto& p : peers) p->client.Service();
    tap.Take();
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ASSERT_TRUE(PumpUntil([&] { return receiver.rec.events.size() >= sent.size(); }, 2000));
  ASSERT_EQ(receiver.rec.events.size(), sent.size());
  for (size_t i = 0; i < sent.size(); ++i) {
    EXPECT_EQ(std::get<int32_t>(receiver.rec.events[i].CustomData.at("k")), static_cast<int32_t>(i));
    EXPECT_LT(receiver.rec.eventTimes[i] - sent[i], std::chrono::milliseconds(200)) << "event " << i;
  }
  // The flooder was held to its rate at the broker: no more than the rate allows (a burst
  // of 80, then 40 a second) of what it sent got past it.
  tap.Take();
  const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
  EXPECT_GT(tap.heard.size(), 80u);
  EXPECT_LE(static_cast<double>(tap.heard.size()), 80 + 40 * seconds + 5) << "of " << flooded + 150;
  EXPECT_LT(busy.rec.events.size(), static_cast<size_t>(flooded + 150));
}

TEST_F(RoomClientTest, RequestsWaitOutTheKeeperAndAStaleConnectionsWillRemovesNothing) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  ASSERT_TRUE(ToLobby(a));
  // Asked while the keeper is down: the request waits (past its answer time) and is sent
  // again when the keeper is back.
  broker.StopKeeper();
  Settle(300);
  ASSERT_TRUE(a.client.CreateRoom("later", {}));
  Settle(3500);  // longer than the answer time of 3 s
  EXPECT_FALSE(a.rec.Saw("createFailed:-1"));
  ASSERT_TRUE(broker.StartKeeper());
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }, 10000));
  // So does a property write made while it is down.
  broker.StopKeeper();
  Settle(300);
  ASSERT_TRUE(a.client.SetRoomProperties({{"panoId", std::string("p9")}}));
  ASSERT_TRUE(broker.StartKeeper());
  ASSERT_TRUE(PumpUntil([&] { return a.rec.roomChanges.count("panoId") > 0; }, 10000));
  EXPECT_EQ(std::get<std::string>(a.rec.roomChanges.at("panoId")), "p9");

  // The same user on a second device (connection) takes the seat over; the first one's
  // offline mark, as its will would leave it, then removes nothing.
  auto& again = Add("u1");
  ASSERT_TRUE(ToLobby(again));
  ASSERT_TRUE(again.client.JoinRoom("later"));
  ASSERT_TRUE(PumpUntil([&] { return again.client.InRoom(); }));
  EXPECT_EQ(again.client.LocalPlayer().ActorNumber, a.client.LocalPlayer().ActorNumber);
  a.client.Disconnect();  // its offline mark, as its will would leave it
  Settle(500);
  ASSERT_TRUE(again.client.InRoom());
  EXPECT_EQ(again.client.CurrentRoom()->PlayerCount(), 1);

  // The broker goes away: a lost link is told as such, not as a failed connect.
  ASSERT_TRUE(broker.RestartBroker());
  ASSERT_TRUE(PumpUntil([&] { return again.rec.Saw("disconnected"); }, 10000));
  EXPECT_EQ(again.rec.cause, DisconnectCause::Exception);
}

TEST_F(RoomClientTest, ARoomsTopicsReachOnlyItsSeatedPlayersAlsoAfterABrokerRestart) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  auto& c = Add("u4");
  for (auto* p : {&a, &b, &c}) ASSERT_TRUE(ToLobby(*p));
  ASSERT_TRUE(a.client.CreateRoom("r", {}));
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
  for (auto* p : {&b, &c}) ASSERT_TRUE(p->client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return b.client.InRoom() && c.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 3; }));

  // Second links of the players a and b (as voice chat opens) and a device seated nowhere,
  // all subscribed to the room's state, its relayed events and its voice; the outsider to
  // everything as well.
  RawPeer linkA(broker, a.client.settings().broker, "u1");
  RawPeer linkB(broker, a.client.settings().broker, "u2");
  RawPeer outsider(broker, a.client.settings().broker, "u3");
  auto pump = [&](const std::function<bool()>& done, int ms = 5000) {
    return PumpUntil([&] {
      for (auto* r : {&linkA, &linkB, &outsider}) r->Take();
      return done();
    }, ms);
  };
  ASSERT_TRUE(pump([&] { return linkA.link.connected() && linkB.link.connected() && outsider.link.connected(); }));
  const std::string root = outsider.root;
  const std::string roomTopic = proto::RoomTopic(root, "r");
  auto voice = [&](const std::string& user) { return root + "/p/" + user + "/voice/r"; };
  const std::vector<std::string> filters{roomTopic, root + "/k/ev/r/#", root + "/p/+/voice/r"};
  for (auto* r : {&linkA, &linkB, &outsider})
    for (auto& f : filters) r->link.Subscribe(f, 1);
  outsider.link.Subscribe("#", 1);
  Settle(200);
  auto heard = [](const RawPeer& r, const std::string& topic) {
    return std::find(r.heard.begin(), r.heard.end(), topic) != r.heard.end();
  };
  auto ofRoom = [&](const std::string& t) {
    return t == roomTopic || t.rfind(root + "/k/ev/r/", 0) == 0 || t.find("/voice/r") != std::string::npos;
  };

  // The seated exchange events, state and voice; the outsider tries to speak into the room.
  ASSERT_TRUE(a.client.RaiseEvent(1, {}, {}, true));
  ASSERT_TRUE(b.client.RaiseEvent(2, {}, {}, true));
  ASSERT_TRUE(a.client.SetRoomProperties({{"panoId", std::string("p2")}}));
  linkA.link.Publish(voice("u1"), "frame-a", 0, false);
  linkB.link.Publish(voice("u2"), "frame-b", 0, false);
  outsider.link.Publish(voice("u3"), "frame-x", 0, false);
  auto got = [](const Recorder& r, int code) {
    return std::any_of(r.events.begin(), r.events.end(), [&](const EventData& e) { return e.Code == code; });
  };
  ASSERT_TRUE(pump([&] {
    return got(a.rec, 2) && got(b.rec, 1) && got(c.rec, 1) && b.rec.roomChanges.count("panoId") && heard(linkA, voice("u2")) &&
           heard(linkB, voice("u1")) && heard(linkB, root + "/k/ev/r/all") && heard(linkB, roomTopic);
  }));
  Settle(200);
  for (auto* r : {&linkA, &linkB}) r->Take();
  EXPECT_FALSE(heard(linkA, voice("u3")));
  EXPECT_FALSE(heard(linkB, voice("u3")));
  // Of all there is, the outsider reads the keeper's status and the lobby only.
  outsider.Take();
  EXPECT_FALSE(outsider.heard.empty());
  for (auto& t : outsider.heard) EXPECT_TRUE(t == root + "/k/status" || t == root + "/k/lobby") << t;

  // b leaves: from then on its links read nothing of the room, while the seated still do.
  ASSERT_TRUE(b.client.LeaveRoom());
  ASSERT_TRUE(PumpUntil([&] { return !b.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 2; }));
  Settle(100);
  linkB.Take();
  linkB.heard.clear();
  linkA.heard.clear();
  c.rec.events.clear();
  ASSERT_TRUE(a.client.RaiseEvent(3, {}, {}, true));
  ASSERT_TRUE(a.client.SetRoomProperties({{"panoId", std::string("p3")}}));
  linkA.link.Publish(voice("u1"), "frame-a2", 0, false);
  linkB.link.Publish(voice("u2"), "frame-b2", 0, false);  // no longer seated: not relayed
  ASSERT_TRUE(pump([&] { return got(c.rec, 3) && heard(linkA, voice("u1")) && heard(linkA, roomTopic); }));
  Settle(200);
  linkB.Take();
  for (auto& t : linkB.heard) EXPECT_FALSE(ofRoom(t)) << t;
  EXPECT_FALSE(heard(linkA, voice("u2")));
  for (auto& t : outsider.heard) EXPECT_FALSE(ofRoom(t)) << t;

  // The broker restarts: its retained states come back from disk. Once the keeper is back a
  // seated player's new link reads the room again, an outsider's still reads nothing of it.
  auto ups = [&] {
    std::string out = broker.KeeperOutput();
    int n = 0;
    for (size_t at = out.find("up with"); at != std::string::npos; at = out.find("up with", at + 1)) ++n;
    return n;
  };
  const int before = ups();
  ASSERT_TRUE(broker.RestartBroker());
  RawPeer seatedAgain(broker, a.client.settings().broker, "u1");
  RawPeer outsiderAgain(broker, a.client.settings().broker, "u3");
  auto pumpAgain = [&](const std::function<bool()>& done, int ms = 10000) {
    return PumpUntil([&] {
      for (auto* r : {&seatedAgain, &outsiderAgain}) r->Take();
      return done();
    }, ms);
  };
  ASSERT_TRUE(pumpAgain([&] { return seatedAgain.link.connected() && outsiderAgain.link.connected(); }));
  for (auto* r : {&seatedAgain, &outsiderAgain}) r->link.Subscribe(roomTopic, 1);
  outsiderAgain.link.Subscribe("#", 1);
  ASSERT_TRUE(pumpAgain([&] { return ups() > before && heard(seatedAgain, roomTopic); }));
  Settle(200);
  outsiderAgain.Take();
  for (auto& t : outsiderAgain.heard) EXPECT_FALSE(ofRoom(t)) << t;
}

namespace {
std::string WriteSettings(const testsupport::TempDir& dir, const std::string& text) {
  const std::string path = dir / "roomService.json";
  std::ofstream(path) << text;
  return path;
}
}  // namespace

TEST(RoomClientSettingsTest, TheSingleBrokerFormStillReadsAndANodeListIsCheckedWhole) {
  testsupport::TempDir dir;
  ClientSettings single;
  ASSERT_EQ(LoadClientSettings(WriteSettings(dir, R"({"host":"broker.local","port":1884,"username":"u1","region":"Us"})"), single), "");
  EXPECT_EQ(single.broker.host, "broker.local");
  EXPECT_EQ(single.broker.port, 1884);
  EXPECT_TRUE(single.nodes.empty());
  RoomClient one(single);
  ASSERT_EQ(one.RegionNodes("Us").size(), 1u);
  EXPECT_EQ(one.RegionNodes("Us")[0].port, 1884);

  ClientSettings listed;
  ASSERT_EQ(LoadClientSettings(WriteSettings(dir, R"({"username":"u1","nodes":[
      {"host":"10.0.0.1","port":1883,"region":"Eu"},{"host":"10.0.0.2","port":1883},
      {"host":"10.0.0.3","port":1885,"region":"Us"},{"host":"10.0.0.4","port":1886,"region":"Eu"}]})"),
                               listed),
            "");
  RoomClient many(listed);
  auto eu = many.RegionNodes("Eu");
  ASSERT_EQ(eu.size(), 2u);  // the region's own nodes, in list order
  EXPECT_EQ(eu[0].host, "10.0.0.1");
  EXPECT_EQ(eu[1].host, "10.0.0.4");
  auto asia = many.RegionNodes("Asia");  // no node of its own: those serving every region
  ASSERT_EQ(asia.size(), 1u);
  EXPECT_EQ(asia[0].host, "10.0.0.2");

  // A file with one bad address is refused whole and changes nothing.
  const std::vector<std::string> bad{
      R"({"port":0})",
      R"({"port":65536})",
      R"({"host":""})",
      R"({"host":"a host"})",
      R"({"host":"evil\u0000host"})",
      R"({"nodes":{"host":"a","port":1}})",
      R"({"nodes":[{"host":"a","port":1883},{"host":"b"}]})",
      R"({"nodes":[{"host":"a","port":-1}]})",
      R"({"nodes":[{"host":"a/b","port":1883}]})",
      R"({"nodes":[{"host":5,"port":1883}]})",
  };
  for (auto& text : bad) {
    ClientSettings kept = listed;
    EXPECT_NE(LoadClientSettings(WriteSettings(dir, text), kept), "") << text;
    EXPECT_EQ(kept.nodes.size(), 4u) << text;
    EXPECT_EQ(kept.broker.port, listed.broker.port) << text;
  }
  // A region without any node is not connected to.
  ClientSettings usOnly;
  usOnly.broker.username = "u1";
  usOnly.nodes = {{"127.0.0.1", 1883, "Us"}};
  RoomClient nowhere(usOnly);
  EXPECT_FALSE(nowhere.ConnectUsingSettings());  // the settings' region is "Eu"
  EXPECT_FALSE(nowhere.ConnectToRegion("Asia"));
  EXPECT_EQ(nowhere.settings().region, "Eu");
}

TEST(RoomClientNodesTest, ALostNodeIsFollowedByTheNextAndTheSeatTheRoomAndItsMasterAreKept) {
  testsupport::TestBroker broker{2, 8};  // seats of connections gone at a keeper start: kept 8 s
  ASSERT_TRUE(broker.ok());
  const int dead = testsupport::FreePort();
  std::vector<std::unique_ptr<Peer>> peers;
  for (auto* user : {"u1", "u2"}) {
    auto& p = *peers.emplace_back(std::make_unique<Peer>(broker, user));
    p.client.settings().nodes = {{"127.0.0.1", broker.port(), ""}, {"127.0.0.1", dead, ""}};
  }
  auto pumpUntil = [&](const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (auto& p : peers) p->client.Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  // Connects as the state machine would: again after each failure, each time to the next node.
  auto reach = [&](Peer& p, std::vector<int>* tried) {
    return pumpUntil(
        [&] {
          if (p.client.stage() == RoomClient::Stage::Disconnected && p.client.ConnectUsingSettings() && tried)
            tried->push_back(p.client.CurrentNode().port);
          return p.client.stage() == RoomClient::Stage::OnMaster;
        },
        20000);
  };
  Peer& a = *peers[0];
  Peer& b = *peers[1];
  ASSERT_TRUE(reach(a, nullptr));
  ASSERT_TRUE(reach(b, nullptr));
  EXPECT_EQ(a.client.CurrentNode().port, broker.port());
  RoomOptions options;
  options.CustomRoomProperties = {{"galleryId", std::string("g1")}, {"panoId", std::string("p3")}};
  ASSERT_TRUE(a.client.CreateRoom("moving", options));
  ASSERT_TRUE(pumpUntil([&] { return a.client.InRoom(); }, 5000));
  ASSERT_TRUE(b.client.JoinRoom("moving"));
  ASSERT_TRUE(pumpUntil([&] { return b.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 2; }, 5000));
  const int actorA = a.client.LocalPlayer().ActorNumber, actorB = b.client.LocalPlayer().ActorNumber;

  // The node goes: a lost link, as for one broker; the next connect goes to the next node
  // (nothing listens there), the one after back to the first.
  ASSERT_TRUE(broker.RestartBroker());
  ASSERT_TRUE(pumpUntil([&] { return a.rec.Saw("disconnected") && b.rec.Saw("disconnected"); }, 10000));
  EXPECT_EQ(a.rec.cause, DisconnectCause::Exception);
  std::vector<int> tried;
  ASSERT_TRUE(reach(a, &tried));
  ASSERT_TRUE(reach(b, nullptr));
  ASSERT_GE(tried.size(), 2u);
  EXPECT_EQ(tried[0], dead);
  EXPECT_EQ(tried.back(), broker.port());

  // Rejoined: the same seats, the same master, the room's properties as they were.
  ASSERT_TRUE(a.client.JoinRoom("moving"));
  ASSERT_TRUE(b.client.JoinRoom("moving"));
  ASSERT_TRUE(pumpUntil([&] { return a.client.InRoom() && b.client.InRoom(); }, 10000));
  EXPECT_EQ(a.client.LocalPlayer().ActorNumber, actorA);
  EXPECT_EQ(b.client.LocalPlayer().ActorNumber, actorB);
  EXPECT_TRUE(a.client.IsMasterClient());
  EXPECT_EQ(std::get<std::string>(b.client.CurrentRoom()->CustomProperties.at("panoId")), "p3");
  // And every event sent after the rejoin arrives, in order.
  for (int32_t i = 0; i < 20; ++i) ASSERT_TRUE(a.client.RaiseEvent(1, {{"k", i}}, {}, true));
  ASSERT_TRUE(pumpUntil([&] { return b.rec.events.size() >= 20; }, 5000));
  for (int32_t i = 0; i < 20; ++i) EXPECT_EQ(std::get<int32_t>(b.rec.events[i].CustomData.at("k")), i);
}

// What one account can do to others through the broker: read events sent to another seat,
// flood voice or the retained store, or keep a dropped player from hearing that it was.
TEST_F(RoomClientTest, TheBrokerHoldsEachUserToItsOwnShareAndTellsTheDroppedTheyAre) {
  ASSERT_TRUE(broker.ok());
  auto& a = Add("u1");
  auto& b = Add("u2");
  auto& c = Add("u4");
  auto& d = Add("u5");
  for (auto* p : {&a, &b, &c, &d}) ASSERT_TRUE(ToLobby(*p));
  ASSERT_TRUE(a.client.CreateRoom("r", {}));
  ASSERT_TRUE(PumpUntil([&] { return a.client.InRoom(); }));
  for (auto* p : {&b, &c}) ASSERT_TRUE(p->client.JoinRoom("r"));
  ASSERT_TRUE(d.client.CreateRoom("solo", {}));
  ASSERT_TRUE(PumpUntil([&] { return d.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 3; }));
  const int actorC = c.client.LocalPlayer().ActorNumber;

  RawPeer linkA(broker, a.client.settings().broker, "u1");
  RawPeer linkB(broker, a.client.settings().broker, "u2");
  RawPeer linkC(broker, a.client.settings().broker, "u4");
  RawPeer flooder(broker, a.client.settings().broker, "u3");
  RawPeer watcher(broker, a.client.settings().broker, "keeper");
  std::vector<RawPeer*> raws{&linkA, &linkB, &linkC, &flooder, &watcher};
  auto pump = [&](const std::function<bool()>& done, int ms = 5000) {
    return PumpUntil([&] {
      for (auto* r : raws) r->Take();
      return done();
    }, ms);
  };
  ASSERT_TRUE(pump([&] { return std::all_of(raws.begin(), raws.end(), [](RawPeer* r) { return r->link.connected(); }); }));
  const std::string root = linkA.root;
  const std::string voiceA = root + "/p/u1/voice/r";
  for (auto* r : {&linkB, &linkC}) {
    r->link.Subscribe(root + "/k/ev/r/#", 1);
    r->link.Subscribe(root + "/p/+/voice/r", 0);
  }
  watcher.link.Subscribe(root + "/p/u3/#", 1);
  Settle(200);
  auto count = [](const RawPeer& r, const std::string& topic) { return std::count(r.heard.begin(), r.heard.end(), topic); };

  // An event to c's seat reaches c's links only; one to all reaches every other seat.
  linkA.link.Publish(proto::EventTopic(root, "u1", "r", std::to_string(actorC)), R"({"c":5,"a":1})", 1, false);
  linkA.link.Publish(proto::EventTopic(root, "u1", "r", "all"), R"({"c":6,"a":1})", 1, false);
  const std::string toC = proto::RelayedEventTopic(root, "r", std::to_string(actorC)), toAll = proto::RelayedEventTopic(root, "r", "all");
  ASSERT_TRUE(pump([&] { return count(linkC, toC) == 1 && count(linkB, toAll) == 1 && count(linkC, toAll) == 1; }));
  Settle(200);
  linkB.Take();
  EXPECT_EQ(count(linkB, toC), 0);

  // Voice: a frame over 4096 bytes is dropped; past a burst of 120 frames, 60 a second.
  linkA.link.Publish(voiceA, std::string(5000, 'v'), 0, false);
  linkA.link.Publish(voiceA, std::string(4096, 'v'), 0, false);
  ASSERT_TRUE(pump([&] { return count(linkB, voiceA) == 1; }));
  for (int i = 0; i < 300; ++i) linkA.link.Publish(voiceA, "frame", 0, false);
  Settle(1000);
  linkB.Take();
  EXPECT_GE(count(linkB, voiceA), 100);
  EXPECT_LE(count(linkB, voiceA), 1 + 120 + 90);

  // Retained messages: 30 at once, of which a burst of 10 is taken.
  for (int i = 0; i < 30; ++i) flooder.link.Publish(root + "/p/u3/kept/" + std::to_string(i), "k", 1, true);
  Settle(1000);
  watcher.Take();
  const auto kept = std::count_if(watcher.heard.begin(), watcher.heard.end(), [&](auto& t) { return t.find("/kept/") != std::string::npos; });
  EXPECT_GE(kept, 10);
  EXPECT_LE(kept, 14);
  // Later, at 2 a second, no more than 16 topics in all; rewriting a held one still works.
  std::this_thread::sleep_for(std::chrono::seconds(4));
  for (int i = 30; i < 40; ++i) flooder.link.Publish(root + "/p/u3/kept/" + std::to_string(i), "k", 1, true);
  Settle(500);
  RawPeer reader(broker, a.client.settings().broker, "keeper");
  raws.push_back(&reader);
  ASSERT_TRUE(pump([&] { return reader.link.connected(); }));
  reader.link.Subscribe(root + "/p/u3/kept/+", 1);
  Settle(500);
  reader.Take();
  EXPECT_EQ(reader.heard.size(), 16u);
  // A connection writes one status (its will's, else the first it writes).
  watcher.link.Subscribe(root + "/p/u4/status/+", 1);
  Settle(200);
  linkC.link.Publish(root + "/p/u4/status/c1", "1", 1, true);
  linkC.link.Publish(root + "/p/u4/status/c2", "1", 1, true);
  ASSERT_TRUE(pump([&] { return count(watcher, root + "/p/u4/status/c1") == 1; }));
  Settle(300);
  watcher.Take();
  EXPECT_EQ(count(watcher, root + "/p/u4/status/c2"), 0);

  // A seat the keeper drops (here: its connection marked offline from another link of the
  // same user) and a room that goes with its last player: the dropped hear it.
  RawPeer roomReader(broker, a.client.settings().broker, "keeper");
  raws.push_back(&roomReader);
  ASSERT_TRUE(pump([&] { return roomReader.link.connected(); }));
  std::map<std::string, nlohmann::json> states;
  roomReader.link.Subscribe(root + "/k/room/+", 1);
  ASSERT_TRUE(PumpUntil([&] {
    for (auto& in : roomReader.link.Poll())
      if (in.kind == MqttConnection::Incoming::Kind::Message) states[in.topic] = nlohmann::json::parse(in.payload, nullptr, false);
    return states.size() == 2;
  }));
  auto conn = [&](const std::string& room, const std::string& user) {
    for (auto& p : states[proto::RoomTopic(root, room)]["players"])
      if (p.value("user", "") == user) return p.value("conn", "");
    return std::string();
  };
  const std::string connB = conn("r", "u2"), connD = conn("solo", "u5");
  ASSERT_FALSE(connB.empty());
  ASSERT_FALSE(connD.empty());
  RawPeer otherB(broker, a.client.settings().broker, "u2");
  RawPeer otherD(broker, a.client.settings().broker, "u5");
  raws.push_back(&otherB);
  raws.push_back(&otherD);
  ASSERT_TRUE(pump([&] { return otherB.link.connected() && otherD.link.connected(); }));
  otherB.link.Publish(proto::PlayerStatusTopic(root, "u2", connB), "0", 1, true);
  otherD.link.Publish(proto::PlayerStatusTopic(root, "u5", connD), "0", 1, true);
  ASSERT_TRUE(pump([&] { return !b.client.InRoom() && !d.client.InRoom(); }));
  EXPECT_TRUE(b.rec.Saw("left"));
  EXPECT_TRUE(d.rec.Saw("left"));
  EXPECT_EQ(a.client.CurrentRoom()->PlayerCount(), 2);
}

// Retained statuses enough to overflow the broker's queue to a starting keeper, which
// drops the keeper's sync marker behind them: the keeper still starts, and in time.
TEST(RoomKeeperStartTest, AKeeperStartsWhenTheBrokersQueueDropsItsSyncMarker) {
  testsupport::TestBroker broker{5, 2};
  ASSERT_TRUE(broker.ok());
  broker.StopKeeper();
  const std::string conf = broker.dir() + "/mosquitto.conf";
  std::string text;
  {
    std::ifstream in(conf);
    text.assign(std::istreambuf_iterator<char>(in), {});
  }
  for (auto [from, to] : {std::pair<std::string, std::string>{"max_inflight_messages 0", "max_inflight_messages 5"},
                          {"max_queued_messages 20000", "max_queued_messages 5"}}) {
    const auto at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from;
    text.replace(at, from.size(), to);
  }
  std::ofstream(conf) << text;
  ASSERT_TRUE(broker.RestartBroker());
  // On MQTT 5 the keeper's own receive maximum would lift the cap on messages in flight.
  const std::string keeperFile = broker.SettingsFile("keeper");
  auto keeperSettings = nlohmann::json::parse(std::ifstream(keeperFile));
  keeperSettings["mqtt5"] = false;
  std::ofstream(keeperFile) << keeperSettings.dump();

  // Four connections of each of five users, each online: 20 retained statuses.
  const std::string root = proto::Root("panoviewer", "3", "Eu");
  std::vector<std::unique_ptr<MqttConnection>> links;
  for (int u = 1; u <= 5; ++u)
    for (int i = 0; i < 4; ++i) {
      BrokerSettings s;
      s.port = broker.port();
      s.username = "u" + std::to_string(u);
      s.password = broker.Password(s.username);
      auto& link = *links.emplace_back(std::make_unique<MqttConnection>());
      link.Start(s, s.username + "-flood" + std::to_string(i), std::nullopt);
    }
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
  while (std::chrono::steady_clock::now() < deadline &&
         !std::all_of(links.begin(), links.end(), [](auto& l) { return l->connected(); }))
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  for (size_t i = 0; i < links.size(); ++i) {
    links[i]->Publish(proto::PlayerStatusTopic(root, "u" + std::to_string(i / 4 + 1), "c" + std::to_string(i % 4)), "1", 1, true);
    links[i]->Poll();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));

  ASSERT_TRUE(broker.StartKeeper()) << broker.KeeperOutput();
}
