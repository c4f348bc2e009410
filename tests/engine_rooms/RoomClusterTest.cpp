// Room clients on the broker cluster (tools/cluster): nodes sharing Redis, keepers sharing
// the rooms through leases.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <fstream>
#include <algorithm>
#include <atomic>
#include <numeric>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <thread>

#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/RoomClient.h"
#include "support/TestCluster.h"

using namespace engine::rooms;
namespace proto = engine::rooms::protocol;

namespace {

struct Recorder : Callbacks {
  std::vector<EventData> events;
  std::vector<std::string> panos, left;
  std::vector<RoomInfo> lastList;
  void OnEvent(const EventData& e) override { events.push_back(e); }
  void OnRoomListUpdate(const std::vector<RoomInfo>& l) override { lastList = l; }
  void OnPlayerLeftRoom(const PlayerState& p) override { left.push_back(std::to_string(p.ActorNumber)); }
};

struct Peer {
  std::string user;
  RoomClient client;
  Recorder rec;
  Peer(const testsupport::TestCluster& cluster, const std::string& name, int node) : user(name) {
    LoadClientSettings(cluster.SettingsFile(name, node), client.settings());
    client.settings().answerTimeout = std::chrono::milliseconds(6000);
    client.AddCallbackTarget(&rec);
    // The master's pano sync: a remote call on the session's view.
    client.RegisterView(1, [this](const std::string& method, const std::vector<Value>& args, const PlayerState*) {
      if (method == "LoadPano" && !args.empty() && std::holds_alternative<std::string>(args[0]))
        rec.panos.push_back(std::get<std::string>(args[0]));
    });
  }
  // Which users' events of code 1 arrived, as their data says.
  std::multiset<std::string> From() const {
    std::multiset<std::string> out;
    for (auto& e : rec.events)
      if (e.Code == 1 && e.CustomData.count("from")) out.insert(std::get<std::string>(e.CustomData.at("from")));
    return out;
  }
};

// A link speaking the wire form by hand.
struct Raw {
  MqttConnection link;
  std::vector<MqttConnection::Incoming> got;
  bool lost = false;
  Raw(const testsupport::TestCluster& cluster, const std::string& user, int node, const std::string& password = {},
      std::optional<MqttConnection::Will> will = std::nullopt) {
    BrokerSettings s;
    s.port = cluster.NodePort(node);
    s.username = user;
    s.password = password.empty() ? cluster.Password(user) : password;
    static int n = 0;
    link.Start(s, user + "-raw" + std::to_string(++n), will);
  }
  size_t Count(const std::string& topic) const {
    return std::count_if(got.begin(), got.end(), [&](const auto& in) { return in.topic == topic; });
  }
  void Take() {
    for (auto& in : link.Poll()) {
      if (in.kind == MqttConnection::Incoming::Kind::Disconnected || in.kind == MqttConnection::Incoming::Kind::ConnectFailed)
        lost = true;
      if (in.kind == MqttConnection::Incoming::Kind::Message) got.push_back(in);
    }
  }
  std::set<std::string> Topics() const {
    std::set<std::string> out;
    for (auto& in : got) out.insert(in.topic);
    return out;
  }
  // The codes of the keeper's answers about events, in order.
  std::vector<int> EventCodes() const {
    std::vector<int> out;
    for (auto& in : got) {
      auto j = nlohmann::json::parse(in.payload, nullptr, false);
      if (j.is_object() && j.value("op", "") == "event") out.push_back(j.value("code", 0));
    }
    return out;
  }
};

// One of the cluster's logs, for a failure's message: the cluster's folder goes with the test.
std::string ClusterLog(const testsupport::TestCluster& c, const std::string& f) {
  std::ifstream in(c.dir() + "/" + f);
  std::stringstream ss;
  ss << in.rdbuf();
  return "\n--- " + f + ":\n" + ss.str();
}

class RoomClusterTest : public ::testing::Test {
 protected:
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<Raw*> raws;
  const std::string root = proto::Root("panoviewer", "3", "Eu");

  Peer& Add(const testsupport::TestCluster& cluster, const std::string& user, int node) {
    return *peers.emplace_back(std::make_unique<Peer>(cluster, user, node));
  }
  bool PumpUntil(const std::function<bool()>& done, int ms = 8000) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (auto& p : peers) p->client.Service();
      for (auto* r : raws) r->Take();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  }
  void Settle(int ms = 300) { PumpUntil([] { return false; }, ms); }
  bool ToLobby(Peer& p) {
    if (!p.client.ConnectUsingSettings()) return false;
    if (!PumpUntil([&] { return p.client.stage() == RoomClient::Stage::OnMaster; })) return false;
    return p.client.JoinLobby() && PumpUntil([&] { return p.client.InLobby(); });
  }
  // The first member creates the room, the others join it; true once everyone sees everyone.
  bool Seat(const std::string& room, const std::vector<Peer*>& members) {
    RoomOptions o;
    o.CustomRoomProperties = {{"panoId", std::string("p0")}};
    o.CustomRoomPropertiesForLobby = {"panoId"};
    if (!members[0]->client.CreateRoom(room, o) || !PumpUntil([&] { return members[0]->client.InRoom(); })) return false;
    for (size_t i = 1; i < members.size(); ++i)
      if (!members[i]->client.JoinRoom(room)) return false;
    return PumpUntil([&] {
      for (auto* m : members)
        if (!m->client.InRoom() || m->client.CurrentRoom()->PlayerCount() != static_cast<int>(members.size())) return false;
      return true;
    });
  }
  // Every member says who it is to the others, and the master syncs a pano; true once every
  // member heard each other member once and the pano.
  bool Exchange(const std::vector<Peer*>& members, const std::string& pano, size_t round) {
    for (auto* m : members)
      if (!m->client.RaiseEvent(1, {{"from", m->user}}, {}, true)) return false;
    Peer* master = nullptr;
    for (auto* m : members)
      if (m->client.IsMasterClient()) master = m;
    if (!master || !master->client.Rpc(1, "LoadPano", RpcTarget::Others, {std::string(pano)})) return false;
    return PumpUntil([&] {
      for (auto* m : members) {
        std::multiset<std::string> expected;
        for (size_t r = 0; r < round; ++r)
          for (auto* o : members)
            if (o != m) expected.insert(o->user);
        if (m->From() != expected) return false;
        if (m != master && (m->rec.panos.empty() || m->rec.panos.back() != pano)) return false;
      }
      return true;
    });
  }
};

}  // namespace

TEST_F(RoomClusterTest, PlayersSpreadOverThreeNodesAndTwoKeepersHearTheirOwnRoomOnly) {
  testsupport::TestCluster cluster(3, 2, 13);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  std::vector<Peer*> all;
  for (int i = 1; i <= 13; ++i) all.push_back(&Add(cluster, "u" + std::to_string(i), (i - 1) % 3 + 1));
  for (auto* p : all) ASSERT_TRUE(ToLobby(*p)) << p->user;
  std::vector<std::vector<Peer*>> rooms{{all[0], all[1], all[2], all[3]}, {all[4], all[5], all[6], all[7]},
                                        {all[8], all[9], all[10], all[11]}};
  for (size_t r = 0; r < rooms.size(); ++r) ASSERT_TRUE(Seat("room-" + std::to_string(r), rooms[r])) << r;

  // One lobby lists the rooms of both keepers.
  Peer& lobby = *all[12];
  ASSERT_TRUE(PumpUntil([&] {
    if (lobby.rec.lastList.size() != 3) return false;
    for (auto& info : lobby.rec.lastList)
      if (info.PlayerCount != 4) return false;
    return true;
  })) << lobby.rec.lastList.size();

  for (size_t round = 1; round <= 2; ++round)
    for (size_t r = 0; r < rooms.size(); ++r)
      ASSERT_TRUE(Exchange(rooms[r], "pano-" + std::to_string(r) + "-" + std::to_string(round), round)) << r;
  Settle();
  // Nothing from another room, and nothing twice.
  for (size_t r = 0; r < rooms.size(); ++r)
    for (auto* m : rooms[r]) {
      EXPECT_EQ(m->From().size(), 6u) << m->user;
      for (auto& pano : m->rec.panos) EXPECT_EQ(pano.substr(0, 7), "pano-" + std::to_string(r) + "-") << m->user;
    }
  EXPECT_TRUE(lobby.rec.events.empty());
  // Renewed leases stay their keepers' all along.
  for (int k = 1; k <= 2; ++k)
    for (const char* change : {"lost the lease", "took over"})
      EXPECT_EQ(cluster.KeeperOutput(k).find(change), std::string::npos) << cluster.KeeperOutput(k);
}

TEST_F(RoomClusterTest, NodesCheckPasswordsTopicsSeatsAndPacketSizes) {
  testsupport::TestCluster cluster(2, 1, 3);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Peer& a = Add(cluster, "u1", 1);
  Peer& b = Add(cluster, "u2", 2);
  ASSERT_TRUE(ToLobby(a) && ToLobby(b));
  ASSERT_TRUE(Seat("a", {&a}));
  ASSERT_TRUE(Seat("b", {&b}));

  Raw wrong(cluster, "u3", 1, "not-the-password");
  Raw nobody(cluster, "nobody", 2, "x");
  Raw u3(cluster, "u3", 2), keeper(cluster, "keeper", 1);
  raws = {&wrong, &nobody, &u3, &keeper};
  ASSERT_TRUE(PumpUntil([&] { return wrong.lost && nobody.lost && u3.link.connected() && keeper.link.connected(); }));
  EXPECT_FALSE(wrong.link.connected());
  u3.link.Subscribe(root + "/k/#", 1);
  u3.link.Subscribe(root + "/p/#", 1);
  keeper.link.Subscribe(root + "/p/u3/#", 1);
  ASSERT_TRUE(PumpUntil([&] { return u3.Topics().count(root + "/k/lobby"); }));
  ASSERT_TRUE(a.client.RaiseEvent(1, {{"from", std::string("u1")}}, {}, true));
  Settle();
  // The lobby and the keeper's status for everyone; a room's state and events for its players.
  EXPECT_EQ(u3.Topics(), (std::set<std::string>{root + "/k/lobby", root + "/k/status"}));

  u3.link.Publish(proto::RequestTopic(root, "u3"), R"({"op":"join","room":"a","id":1,"conn":"c3"})", 1, false);
  ASSERT_TRUE(PumpUntil([&] { return a.client.CurrentRoom()->PlayerCount() == 2 && u3.Topics().count(root + "/k/room/a"); }))
      << a.client.CurrentRoom()->PlayerCount() << " " << u3.Topics().size() << " " << u3.lost << " " << *u3.Topics().rbegin();
  ASSERT_TRUE(a.client.RaiseEvent(1, {{"from", std::string("u1")}}, {}, true));
  ASSERT_TRUE(b.client.RaiseEvent(1, {{"from", std::string("u2")}}, {}, true));
  // Voice frames: a seated player's reach the room; another's are refused.
  u3.link.Publish(root + "/p/u3/voice/a", "frame", 0, false);
  ASSERT_TRUE(PumpUntil([&] { return u3.Topics().count(root + "/k/ev/a/all") && u3.Topics().count(root + "/p/u3/voice/a"); }));
  Raw u2voice(cluster, "u2", 1);
  raws.push_back(&u2voice);
  ASSERT_TRUE(PumpUntil([&] { return u2voice.link.connected(); }));
  u2voice.link.Publish(root + "/p/u2/voice/a", "frame", 0, false);
  ASSERT_TRUE(PumpUntil([&] { return u2voice.lost; }));
  Settle();
  for (auto& t : u3.Topics()) {
    EXPECT_EQ(t.find("/b"), std::string::npos) << t;
    EXPECT_EQ(t.find("/u2/"), std::string::npos) << t;
  }

  // A request in another user's name is refused, and the sender cut off: u1 stays.
  u3.link.Publish(proto::RequestTopic(root, "u1"), R"({"op":"leave","room":"a","id":9,"conn":"x"})", 1, false);
  ASSERT_TRUE(PumpUntil([&] { return u3.lost; }));
  Settle();
  EXPECT_TRUE(a.client.InRoom());

  // Packets up to 1 MiB pass; a bigger one closes its link before the broker keeps it.
  Raw big(cluster, "u3", 1);
  raws.push_back(&big);
  ASSERT_TRUE(PumpUntil([&] { return big.link.connected(); }));
  big.link.Publish(root + "/p/u3/blob", std::string(1000 * 1000, 'x'), 1, false);
  ASSERT_TRUE(PumpUntil([&] { return keeper.Topics().count(root + "/p/u3/blob"); }));
  big.link.Publish(root + "/p/u3/blob2", std::string(1024 * 1024, 'x'), 1, false);
  ASSERT_TRUE(PumpUntil([&] { return big.lost; }));
  EXPECT_FALSE(keeper.Topics().count(root + "/p/u3/blob2"));
}

TEST_F(RoomClusterTest, AStandbyKeeperTakesOverTheRoomsOfAKilledOneWithItsPlayersSeated) {
  // A single keeper owns the room; the standby comes after.
  testsupport::TestCluster cluster(2, 1, 4);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  std::vector<Peer*> members;
  for (int i = 1; i <= 4; ++i) members.push_back(&Add(cluster, "u" + std::to_string(i), (i - 1) % 2 + 1));
  for (auto* p : members) ASSERT_TRUE(ToLobby(*p));
  ASSERT_TRUE(Seat("r", members));
  ASSERT_TRUE(Exchange(members, "before", 1));
  ASSERT_TRUE(cluster.Start("keeper", 2));

  ASSERT_TRUE(cluster.Kill("keeper", 1, true));  // and not started again
  const auto killed = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([&] { return cluster.KeeperOutput(2).find("took over a room") != std::string::npos; }, 5000))
      << cluster.KeeperOutput(2);
  EXPECT_LT(std::chrono::steady_clock::now() - killed, std::chrono::seconds(5));

  // Same seats, same master, and both events and requests go through the new owner.
  ASSERT_TRUE(Exchange(members, "after", 2));
  ASSERT_TRUE(members[0]->client.IsMasterClient());
  ASSERT_TRUE(members[0]->client.SetRoomProperties({{"panoId", std::string("p9")}}));
  ASSERT_TRUE(PumpUntil([&] {
    for (auto* m : members) {
      auto it = m->client.CurrentRoom()->CustomProperties.find("panoId");
      if (it == m->client.CurrentRoom()->CustomProperties.end() || it->second != Value{std::string("p9")}) return false;
    }
    return true;
  }));
  for (auto* m : members) {
    EXPECT_EQ(m->client.CurrentRoom()->PlayerCount(), 4) << m->user;
    EXPECT_TRUE(m->rec.left.empty()) << m->user;
  }

  // A keeper stopped on purpose hands its rooms on at once, not when its leases run out.
  ASSERT_TRUE(cluster.Start("keeper", 1)) << ClusterLog(cluster, "cluster.out") << ClusterLog(cluster, "keeper-1.out");
  const pid_t second = cluster.Pid("keeper", 2);
  ASSERT_GT(second, 0);
  ASSERT_EQ(kill(second, SIGTERM), 0);
  const auto stopped = std::chrono::steady_clock::now();
  ASSERT_TRUE(PumpUntil([&] { return cluster.KeeperOutput(1).find("took over a room") != std::string::npos; }, 5000));
  EXPECT_LT(std::chrono::steady_clock::now() - stopped, std::chrono::milliseconds(1500));
  ASSERT_TRUE(Exchange(members, "handed on", 3));
}

TEST_F(RoomClusterTest, AKilledNodesClientsWillsFireAndTheRetainedStateStays) {
  testsupport::TestCluster cluster(2, 1, 2);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Peer& a = Add(cluster, "u1", 1);
  ASSERT_TRUE(ToLobby(a));
  ASSERT_TRUE(Seat("r", {&a}));

  // u2's link on node 2 leaves its will there; the keeper's user watches from node 1.
  BrokerSettings s;
  s.port = cluster.NodePort(2);
  s.username = "u2";
  s.password = cluster.Password("u2");
  MqttConnection doomed;
  const std::string status = proto::PlayerStatusTopic(root, "u2", "c2");
  doomed.Start(s, "u2-doomed", MqttConnection::Will{status, "0", 1, true});
  Raw watcher(cluster, "keeper", 1);
  raws = {&watcher};
  ASSERT_TRUE(PumpUntil([&] { return doomed.connected() && watcher.link.connected(); }));
  watcher.link.Subscribe(root + "/p/u2/status/+", 1);
  doomed.Publish(root + "/p/u2/kept", "k", 1, true);
  doomed.Publish(status, "1", 1, true);
  ASSERT_TRUE(PumpUntil([&] { return !watcher.got.empty() && watcher.got.back().payload == "1"; }));

  // Started again at once, the node comes back as a new one: the wills of its last run fire
  // once the other nodes miss three of its beats (a second each) and next look for wills.
  ASSERT_TRUE(cluster.Kill("node", 2));
  doomed.Stop();  // not back with the same client id, which would replace its will
  ASSERT_TRUE(cluster.Start("node", 2));
  // (The keeper clears an offline mark once read: any "0" that came counts.)
  ASSERT_TRUE(PumpUntil([&] {
    return std::any_of(watcher.got.begin(), watcher.got.end(), [](const auto& in) { return in.payload == "0"; });
  }, 12000));

  // Retained messages live in Redis, not in a node: a late subscriber on node 1 gets the
  // room and what u2 kept through node 2.
  Raw late(cluster, "keeper", 1);
  raws.push_back(&late);
  ASSERT_TRUE(PumpUntil([&] { return late.link.connected(); }));
  late.link.Subscribe(root + "/k/room/+", 1);
  late.link.Subscribe(root + "/p/u2/kept", 1);
  ASSERT_TRUE(PumpUntil([&] { return late.Topics().count(proto::RoomTopic(root, "r")) && late.Topics().count(root + "/p/u2/kept"); }));
  EXPECT_TRUE(a.client.InRoom());
}

TEST_F(RoomClusterTest, APlayerJoiningAnotherKeepersRoomLeavesItsOldRoom) {
  testsupport::TestCluster cluster(2, 1, 3);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Peer& a = Add(cluster, "u1", 1);
  Peer& b = Add(cluster, "u2", 2);
  Peer& c = Add(cluster, "u3", 1);
  for (auto* p : {&a, &b, &c}) ASSERT_TRUE(ToLobby(*p));
  ASSERT_TRUE(Seat("old", {&a, &c}));  // keeper 1's: the only one yet
  ASSERT_TRUE(cluster.Start("keeper", 2));
  // While keeper 1 is held (well within its lease), only keeper 2 can take the new room.
  const pid_t first = cluster.Pid("keeper", 1);
  ASSERT_GT(first, 0);
  ASSERT_EQ(kill(first, SIGSTOP), 0);
  const bool seated = Seat("new", {&b});
  kill(first, SIGCONT);
  ASSERT_TRUE(seated);
  Settle(500);
  EXPECT_EQ(cluster.KeeperOutput(2).find("took over"), std::string::npos);  // "old" stayed keeper 1's

  // u1 sits down in keeper 2's room from another device: keeper 1 sees it seated there and
  // frees its old seat, as one keeper would.
  Raw other(cluster, "u1", 2);
  raws = {&other};
  ASSERT_TRUE(PumpUntil([&] { return other.link.connected(); }));
  other.link.Publish(proto::RequestTopic(root, "u1"), R"({"op":"join","room":"new","id":1,"conn":"d2"})", 1, false);
  ASSERT_TRUE(PumpUntil([&] { return b.client.CurrentRoom()->PlayerCount() == 2 && c.client.CurrentRoom()->PlayerCount() == 1; }));
  EXPECT_EQ(c.rec.left, std::vector<std::string>{"1"});
  EXPECT_TRUE(c.client.IsMasterClient());
}

// A node numbers what its clients publish so that subscribers can drop copies seen twice.
// A retained publish waits for the shared store before it goes out, so another client's
// later publish can go out first: a subscriber of both, on the same node or another, still
// gets every message of each.
TEST_F(RoomClusterTest, ASubscriberOfTwoPublishersOnOneNodeGetsEveryMessageOfEach) {
  testsupport::TestCluster cluster(2, 1, 1);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Raw stored(cluster, "keeper", 1), plain(cluster, "keeper", 1), near(cluster, "keeper", 1), far(cluster, "keeper", 2);
  raws = {&stored, &plain, &near, &far};
  ASSERT_TRUE(PumpUntil([&] {
    return stored.link.connected() && plain.link.connected() && near.link.connected() && far.link.connected();
  }));
  const std::string topic = root + "/k/check/";
  near.link.Subscribe(topic + "#", 1);
  far.link.Subscribe(topic + "#", 1);
  Settle(500);
  constexpr int kEach = 300;
  for (int i = 0; i < kEach; ++i) {
    stored.link.Publish(topic + "stored", std::to_string(i), 1, true);
    plain.link.Publish(topic + "plain", std::to_string(i), 1, false);
  }
  auto count = [&](const Raw& r, const std::string& what) {
    return std::count_if(r.got.begin(), r.got.end(), [&](const auto& in) { return in.topic == topic + what; });
  };
  PumpUntil([&] {
    return count(near, "stored") == kEach && count(near, "plain") == kEach && count(far, "stored") == kEach &&
           count(far, "plain") == kEach;
  }, 15000);
  for (auto* r : {&near, &far}) {
    EXPECT_EQ(count(*r, "stored"), kEach);
    EXPECT_EQ(count(*r, "plain"), kEach);
    // Each publisher's messages in the order it sent them.
    for (const std::string what : {"stored", "plain"}) {
      std::vector<int> seq;
      for (auto& in : r->got)
        if (in.topic == topic + what) seq.push_back(std::stoi(in.payload));
      EXPECT_TRUE(std::is_sorted(seq.begin(), seq.end())) << what;
    }
  }
}


// The keeper's shared subscription: each event reaches one link of its group, the one on the
// sender's node while there is one, else one on another node; only the keeper's user may
// share a subscription.
TEST_F(RoomClusterTest, ASharedSubscriptionGivesEachMessageToOneMemberOnTheSendersNodeFirst) {
  testsupport::TestCluster cluster(2, 1, 3);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Raw one(cluster, "keeper", 1), two(cluster, "keeper", 2), outsider(cluster, "u3", 2);
  Raw sender1(cluster, "u1", 1), sender2(cluster, "u2", 2);
  raws = {&one, &two, &outsider, &sender1, &sender2};
  ASSERT_TRUE(PumpUntil([&] {
    for (auto* r : raws)
      if (!r->link.connected()) return false;
    return true;
  }));
  const std::string shared = "$share/g/" + root + "/p/+/ev/#";
  one.link.Subscribe(shared, 1);
  two.link.Subscribe(shared, 1);
  outsider.link.Subscribe("$share/g/" + root + "/p/#", 1);  // refused: it would take the keeper's share
  Settle(500);
  auto send = [&](Raw& from, const std::string& user, int n, const std::string& tag) {
    for (int i = 0; i < n; ++i) from.link.Publish(root + "/p/" + user + "/ev/r/all", tag + std::to_string(i), 1, false);
  };
  auto count = [](const Raw& r, const std::string& tag) {
    return std::count_if(r.got.begin(), r.got.end(), [&](const auto& in) { return in.payload.rfind(tag, 0) == 0; });
  };
  send(sender1, "u1", 50, "a");
  send(sender2, "u2", 50, "b");
  ASSERT_TRUE(PumpUntil([&] { return count(one, "a") + count(two, "a") >= 50 && count(one, "b") + count(two, "b") >= 50; }));
  Settle(300);
  EXPECT_EQ(count(one, "a"), 50);
  EXPECT_EQ(count(two, "a"), 0);
  EXPECT_EQ(count(one, "b"), 0);
  EXPECT_EQ(count(two, "b"), 50);
  EXPECT_TRUE(outsider.got.empty());

  // Node 2's member gone: node 2's senders reach the member on node 1, once each.
  two.link.Stop();
  Settle(500);
  send(sender2, "u2", 50, "c");
  ASSERT_TRUE(PumpUntil([&] { return count(one, "c") >= 50; }));
  Settle(300);
  EXPECT_EQ(count(one, "c"), 50);
  EXPECT_EQ(count(two, "c"), 0);
}

// The keeper answers on its main link what comes in on its links to other nodes, while its
// main link's own messages are handled: two players flooding refused events (unreliable
// ones, which the library hands over without an acknowledgement first) through two nodes
// get every answer.
TEST_F(RoomClusterTest, RefusedEventsFloodingInThroughTwoNodesAreEachAnswered) {
  // Rates far over the flood's: every event reaches the keeper.
  testsupport::TestCluster cluster(2, 1, 2, 8, 1e6);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Raw near(cluster, "u1", 1), far(cluster, "u2", 2);
  raws = {&near, &far};
  ASSERT_TRUE(PumpUntil([&] { return near.link.connected() && far.link.connected(); }));
  near.link.Subscribe(proto::AnswerTopic(root, "u1"), 1);
  far.link.Subscribe(proto::AnswerTopic(root, "u2"), 1);
  Settle(500);
  constexpr int kEach = 3000;
  for (int i = 0; i < kEach; ++i)
    for (auto [raw, user] : {std::pair<Raw*, const char*>{&near, "u1"}, {&far, "u2"}})
      raw->link.Publish(proto::EventTopic(root, user, "nowhere", "all"),
                        R"({"c":1,"a":1,"d":{},"g":0,"n":)" + std::to_string(i + 1) + "}", 0, false);
  auto refused = [](const Raw& r) {
    const auto codes = r.EventCodes();
    return std::count(codes.begin(), codes.end(), proto::kNotInRoom);
  };
  PumpUntil([&] { return refused(near) == kEach && refused(far) == kEach; }, 30000);
  EXPECT_EQ(refused(near), kEach);
  EXPECT_EQ(refused(far), kEach);
}

// A node relays a seated player's events itself, within the sender's rate; what it does not
// vouch for waits for the keeper, which relays or refuses it.
TEST_F(RoomClusterTest, NodesRelayASeatedPlayersEventsWithinItsRateAndLeaveTheRestToTheKeeper) {
  testsupport::TestCluster cluster(2, 1, 2);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Peer& a = Add(cluster, "u1", 1);
  Peer& b = Add(cluster, "u2", 2);
  ASSERT_TRUE(ToLobby(a) && ToLobby(b));
  ASSERT_TRUE(Seat("r", {&a, &b}));
  const int actorA = a.client.LocalPlayer().ActorNumber, actorB = b.client.LocalPlayer().ActorNumber;
  Raw second(cluster, "u1", 1);  // another link of u1's
  raws = {&second};
  ASSERT_TRUE(PumpUntil([&] { return second.link.connected(); }));
  second.link.Subscribe(proto::AnswerTopic(root, "u1"), 1);
  second.link.Subscribe(proto::RelayedEventTopic(root, "r", "#"), 1);
  Settle(300);
  auto send = [&](int actor, const std::string& tag, const std::string& extra = {}) {
    second.link.Publish(proto::EventTopic(root, "u1", "r", "all"),
                        R"({"c":1,"a":)" + std::to_string(actor) + R"(,"d":{"from":{"s":")" + tag + R"("}})" + extra + "}", 0,
                        false);
  };

  // With the keeper frozen, u1's events still reach u2 on the other node, in order: the node
  // relays them. One in u2's seat, and one naming a user of its own, are not among them.
  const pid_t keeper = cluster.Pid("keeper", 1);
  ASSERT_GT(keeper, 0);
  ASSERT_EQ(kill(keeper, SIGSTOP), 0);
  for (int i = 0; i < 5; ++i) ASSERT_TRUE(a.client.RaiseEvent(1, {{"from", std::string("u1")}}, {}, true));
  send(actorB, "other seat");
  send(actorA, "named", R"(,"u":"u2")");
  send(actorA, "raw");
  const bool relayed = PumpUntil([&] { return b.From().size() >= 6; }, 3000);
  Settle(200);
  ASSERT_EQ(kill(keeper, SIGCONT), 0);
  ASSERT_TRUE(relayed);
  EXPECT_EQ(b.From(), (std::multiset<std::string>{"u1", "u1", "u1", "u1", "u1", "raw"}));
  for (auto& e : b.rec.events) EXPECT_EQ(e.Sender, actorA);
  EXPECT_TRUE(second.EventCodes().empty());
  // The relays go to every seated link but their sender's own.
  auto relayedHere = [&](const std::string& tag) {
    return std::count_if(second.got.begin(), second.got.end(), [&](const auto& in) {
      return in.topic == proto::RelayedEventTopic(root, "r", "all") && in.payload.find(R"({"s":")" + tag + "\"") != std::string::npos;
    });
  };
  EXPECT_EQ(relayedHere("u1"), 5);
  EXPECT_EQ(relayedHere("raw"), 0);

  // Once it runs again, the keeper refuses the one in u2's seat and the one that named a
  // user of its own.
  ASSERT_TRUE(PumpUntil([&] { return second.EventCodes().size() == 2; }));
  Settle(200);
  EXPECT_EQ(second.EventCodes(), (std::vector<int>{proto::kOperationNotAllowed, proto::kOperationNotAllowed}));
  EXPECT_EQ(b.From().count("other seat"), 0u);
  EXPECT_EQ(b.From().count("named"), 0u);

  // A flood is held to the sender's rate at its node: a burst of 80, then 40 a second.
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 300; ++i) send(actorA, "flood");
  Settle(500);
  // Until the last could have reached the node: its link writes them out after they are sent.
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const size_t flood = b.From().count("flood");
  EXPECT_GE(flood, 70u);
  EXPECT_LE(static_cast<double>(flood), 80 + 40 * seconds + 2) << seconds;
}

TEST_F(RoomClusterTest, TheNodesRunThroughARestartOfRedisAndKeepTheRoomsPlayersAndEveryEvent) {
  testsupport::TestCluster cluster(2, 1, 3);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Peer& a = Add(cluster, "u1", 1);
  Peer& b = Add(cluster, "u2", 2);
  ASSERT_TRUE(ToLobby(a) && ToLobby(b));
  ASSERT_TRUE(Seat("r", {&a, &b}));
  ASSERT_TRUE(a.client.SetRoomProperties({{"panoId", std::string("p4")}}));
  ASSERT_TRUE(PumpUntil([&] { return b.client.CurrentRoom()->CustomProperties.at("panoId") == Value{std::string("p4")}; }));
  const pid_t node1 = cluster.Pid("node", 1), node2 = cluster.Pid("node", 2);

  // Both keep sending, every 20 ms, while Redis stops and starts again.
  std::atomic<bool> restarted{false}, done{false};
  std::thread restart([&] {
    restarted = cluster.RestartRedis();
    done = true;
  });
  int32_t sent = 0;
  auto send = [&] {
    ASSERT_TRUE(a.client.RaiseEvent(2, {{"n", sent}}, {}, true));
    ASSERT_TRUE(b.client.RaiseEvent(2, {{"n", sent}}, {}, true));
    ++sent;
    Settle(20);
  };
  while (!done) ASSERT_NO_FATAL_FAILURE(send());
  restart.join();
  ASSERT_TRUE(restarted) << cluster.dir();
  for (int i = 0; i < 50; ++i) ASSERT_NO_FATAL_FAILURE(send());
  auto numbers = [](const Peer& p) {
    std::vector<int32_t> out;
    for (auto& e : p.rec.events)
      if (e.Code == 2) out.push_back(std::get<int32_t>(e.CustomData.at("n")));
    return out;
  };
  ASSERT_TRUE(PumpUntil([&] { return numbers(a).size() >= size_t(sent) && numbers(b).size() >= size_t(sent); }, 15000))
      << numbers(a).size() << " " << numbers(b).size() << " of " << sent << ClusterLog(cluster, "node-1.out") << ClusterLog(cluster, "node-2.out");
  Settle(500);
  std::vector<int32_t> all(sent);
  std::iota(all.begin(), all.end(), 0);
  EXPECT_EQ(numbers(a), all);  // none lost, none twice, in order
  EXPECT_EQ(numbers(b), all);
  EXPECT_EQ(cluster.Pid("node", 1), node1);
  EXPECT_EQ(cluster.Pid("node", 2), node2);

  // Nobody was taken for gone meanwhile (no will fired), the room is as it was, and requests
  // go through: a third player joins on node 2.
  for (auto* p : {&a, &b}) {
    EXPECT_TRUE(p->rec.left.empty()) << p->user;
    ASSERT_TRUE(p->client.InRoom()) << p->user;
    EXPECT_EQ(p->client.CurrentRoom()->PlayerCount(), 2) << p->user;
  }
  EXPECT_TRUE(a.client.IsMasterClient());
  Peer& c = Add(cluster, "u3", 2);
  ASSERT_TRUE(ToLobby(c));
  ASSERT_TRUE(c.client.JoinRoom("r"));
  ASSERT_TRUE(PumpUntil([&] { return c.client.InRoom() && a.client.CurrentRoom()->PlayerCount() == 3; }));
  EXPECT_EQ(c.client.CurrentRoom()->CustomProperties.at("panoId"), Value{std::string("p4")});

  // Redis kept its data on disk: after a kill -9 and a start, a new link reads the room's
  // retained state there.
  ASSERT_TRUE(cluster.KillRedis());
  ASSERT_TRUE(cluster.RestartRedis());
  Raw late(cluster, "keeper", 1);
  raws = {&late};
  ASSERT_TRUE(PumpUntil([&] { return late.link.connected(); }, 10000));
  late.link.Subscribe(proto::RoomTopic(root, "r"), 1);
  ASSERT_TRUE(PumpUntil([&] { return late.Topics().count(proto::RoomTopic(root, "r")) > 0; }, 10000));
  EXPECT_NE(late.got.back().payload.find("\"u3\""), std::string::npos) << late.got.back().payload;
}

TEST_F(RoomClusterTest, NodesHoldVoiceFramesAndRetainedMessagesToTheSetUpsLimits) {
  testsupport::TestCluster cluster(2, 1, 3);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Peer& a = Add(cluster, "u1", 1);
  Peer& b = Add(cluster, "u2", 2);
  ASSERT_TRUE(ToLobby(a) && ToLobby(b));
  ASSERT_TRUE(Seat("r", {&a, &b}));
  Raw talker(cluster, "u1", 1), listener(cluster, "u2", 2), keeper(cluster, "keeper", 1);
  // Unseated, u3 may not leave a will on a room's voice topic.
  Raw squatter(cluster, "u3", 1, {}, MqttConnection::Will{root + "/p/u3/voice/r", "x", 0, false});
  raws = {&talker, &listener, &keeper, &squatter};
  ASSERT_TRUE(PumpUntil([&] { return talker.link.connected() && listener.link.connected() && keeper.link.connected(); }));
  Settle(500);
  EXPECT_FALSE(squatter.link.connected());  // (u3's link with a will on its status connects below)
  listener.link.Subscribe(root + "/p/+/voice/r", 0);
  Settle();

  // Voice: a frame over 4096 bytes is dropped, the link stays; a flood is held to bursts of
  // 120 and 60 a second.
  const std::string voice = root + "/p/u1/voice/r";
  talker.link.Publish(voice, std::string(4097, 'v'), 0, false);
  talker.link.Publish(voice, std::string(4096, 'w'), 0, false);
  ASSERT_TRUE(PumpUntil([&] { return listener.Count(voice) == 1; }));
  EXPECT_EQ(listener.got.back().payload.size(), 4096u);
  const auto start = std::chrono::steady_clock::now();
  for (int i = 0; i < 400; ++i) talker.link.Publish(voice, "frame", 0, false);
  Settle(700);
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const size_t frames = listener.Count(voice) - 1;
  EXPECT_GE(frames, 110u);
  EXPECT_LE(static_cast<double>(frames), 119 + 60 * seconds + 2) << seconds;
  EXPECT_FALSE(talker.lost);

  // Retained messages: bursts of 10 and 2 a second, 16 topics per user at most (a cleared
  // one makes room), one status per connection.
  Raw keep(cluster, "u3", 2, {}, MqttConnection::Will{root + "/p/u3/status/w1", "0", 1, true});
  raws.push_back(&keep);
  ASSERT_TRUE(PumpUntil([&] { return keep.link.connected(); }));
  keep.link.Publish(root + "/p/u3/status/w2", "1", 1, true);    // not its connection's
  keep.link.Publish(root + "/p/u3/status/w1/x", "1", 1, true);  // no status topic
  keep.link.Publish(root + "/p/u3/status/w1", "1", 1, true);
  for (int i = 0; i < 20; ++i) keep.link.Publish(root + "/p/u3/kept/" + std::to_string(i), "k", 1, true);
  Settle(200);
  keeper.link.Subscribe(root + "/p/u3/#", 1);
  ASSERT_TRUE(PumpUntil([&] { return keeper.got.size() >= 10; }));
  Settle(300);
  auto stored = [&] {
    std::set<std::string> out;
    for (auto& in : keeper.got)
      if (in.retain) out.insert(in.topic);
    return out;
  };
  // The status and 9 more, a burst of 10 (and what came back meanwhile).
  EXPECT_GE(stored().size(), 10u);
  EXPECT_LE(stored().size(), 11u);
  EXPECT_TRUE(stored().count(root + "/p/u3/status/w1"));
  EXPECT_FALSE(stored().count(root + "/p/u3/status/w2"));
  EXPECT_FALSE(stored().count(root + "/p/u3/status/w1/x"));
  // At 2 a second: 16 in all, then no new topic until one is cleared.
  for (int i = 20; i < 30; ++i) {
    keep.link.Publish(root + "/p/u3/kept/" + std::to_string(i), "k", 1, true);
    Settle(550);
  }
  keep.link.Publish(root + "/p/u3/kept/0", "", 1, true);
  Settle(550);
  keep.link.Publish(root + "/p/u3/kept/last", "k", 1, true);
  Settle(300);
  Raw late(cluster, "keeper", 2);
  raws.push_back(&late);
  ASSERT_TRUE(PumpUntil([&] { return late.link.connected(); }));
  late.link.Subscribe(root + "/p/u3/#", 1);
  ASSERT_TRUE(PumpUntil([&] { return late.got.size() >= 16; }));
  Settle(300);
  std::set<std::string> kept;
  for (auto& in : late.got) kept.insert(in.topic);
  EXPECT_EQ(kept.size(), 16u);
  EXPECT_TRUE(kept.count(root + "/p/u3/kept/last"));
  EXPECT_FALSE(kept.count(root + "/p/u3/kept/0"));
  EXPECT_FALSE(kept.count(root + "/p/u3/kept/29"));
}

TEST_F(RoomClusterTest, NodesGiveDirectedEventsAnswersAndTheStatesThatUnseatThemToTheirOwnReadersOnly) {
  testsupport::TestCluster cluster(2, 1, 3);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Peer& a = Add(cluster, "u1", 1);
  Peer& b = Add(cluster, "u2", 2);
  Peer& c = Add(cluster, "u3", 1);
  for (auto* p : {&a, &b, &c}) ASSERT_TRUE(ToLobby(*p));
  ASSERT_TRUE(Seat("r", {&a, &b, &c}));
  const int actorA = a.client.LocalPlayer().ActorNumber, actorB = b.client.LocalPlayer().ActorNumber;
  Raw sender(cluster, "u1", 2), toB(cluster, "u2", 1), third(cluster, "u3", 2);
  raws = {&sender, &toB, &third};
  ASSERT_TRUE(PumpUntil([&] { return sender.link.connected() && toB.link.connected() && third.link.connected(); }));
  for (auto* r : {&toB, &third}) {
    r->link.Subscribe(proto::RelayedEventTopic(root, "r", "#"), 1);
    r->link.Subscribe(root + "/k/to/#", 1);
    r->link.Subscribe(proto::RoomTopic(root, "r"), 1);
  }
  Settle();

  // An event to one actor reaches that actor only; one to all reaches both.
  const std::string event = R"({"c":1,"a":)" + std::to_string(actorA) + R"(,"d":{}})";
  sender.link.Publish(proto::EventTopic(root, "u1", "r", std::to_string(actorB)), event, 1, false);
  sender.link.Publish(proto::EventTopic(root, "u1", "r", "all"), event, 1, false);
  const std::string direct = proto::RelayedEventTopic(root, "r", std::to_string(actorB)), all = proto::RelayedEventTopic(root, "r", "all");
  ASSERT_TRUE(PumpUntil([&] { return toB.Count(direct) == 1 && toB.Count(all) == 1 && third.Count(all) == 1; }));
  Settle();
  EXPECT_EQ(third.Count(direct), 0u);

  // Answers go to the connection that asked, on its own topic, which only its user reads.
  third.link.Publish(proto::RequestTopic(root, "u3"), R"({"op":"props","room":"r","id":7,"conn":"c-3","props":{}})", 1, false);
  ASSERT_TRUE(PumpUntil([&] { return third.Count(root + "/k/to/u3/c-3") == 1; }));
  Settle();
  EXPECT_EQ(toB.Count(root + "/k/to/u3/c-3"), 0u);

  // A player that leaves gets the state without it, and then nothing of the room.
  ASSERT_TRUE(c.client.LeaveRoom());
  ASSERT_TRUE(PumpUntil([&] { return a.client.CurrentRoom()->PlayerCount() == 2; }));
  Settle();
  ASSERT_FALSE(third.got.empty());
  auto last = std::find_if(third.got.rbegin(), third.got.rend(), [&](const auto& in) { return in.topic == proto::RoomTopic(root, "r"); });
  ASSERT_NE(last, third.got.rend());
  EXPECT_EQ(last->payload.find("\"u3\""), std::string::npos) << last->payload;
  const size_t before = third.got.size();
  sender.link.Publish(proto::EventTopic(root, "u1", "r", "all"), event, 1, false);
  ASSERT_TRUE(PumpUntil([&] { return toB.Count(all) == 2; }));
  Settle();
  EXPECT_EQ(third.got.size(), before);

  // The members of a room that is gone are told: the state's end reaches them.
  ASSERT_TRUE(a.client.LeaveRoom());
  ASSERT_TRUE(PumpUntil([&] { return b.client.CurrentRoom() && b.client.CurrentRoom()->PlayerCount() == 1; }));
  ASSERT_TRUE(b.client.LeaveRoom());
  ASSERT_TRUE(PumpUntil([&] {
    return std::any_of(toB.got.begin(), toB.got.end(), [&](const auto& in) { return in.topic == proto::RoomTopic(root, "r") && in.payload.empty(); });
  }));
}

// A dead node's clients' wills are published by another node with their users' rights as
// they are then: a voice will of a player who has left its room is dropped.
TEST_F(RoomClusterTest, ADeadNodesWillsAreCheckedWithTheirUsersRightsWhenPublished) {
  testsupport::TestCluster cluster(2, 1, 2);
  ASSERT_TRUE(cluster.ok()) << cluster.dir();
  Peer& a = Add(cluster, "u1", 1);
  Peer& b = Add(cluster, "u2", 1);
  ASSERT_TRUE(ToLobby(a) && ToLobby(b));
  ASSERT_TRUE(Seat("r", {&a, &b}));
  // Links on node 2: u2's with a will on its voice topic of the room (seated: allowed at
  // connect), u1's with a will on a status (the control).
  Raw voice(cluster, "u2", 2, {}, MqttConnection::Will{root + "/p/u2/voice/r", "last words", 0, false});
  Raw status(cluster, "u1", 2, {}, MqttConnection::Will{root + "/p/u1/status/w9", "0", 1, false});
  Raw watcher(cluster, "keeper", 1);
  raws = {&voice, &status, &watcher};
  ASSERT_TRUE(PumpUntil([&] { return voice.link.connected() && status.link.connected() && watcher.link.connected(); }));
  watcher.link.Subscribe(root + "/p/u2/voice/r", 0);
  watcher.link.Subscribe(root + "/p/u1/status/w9", 1);
  Settle();

  // u2 leaves the room; then node 2 dies, and node 1 finds its clients' wills.
  ASSERT_TRUE(b.client.LeaveRoom());
  ASSERT_TRUE(PumpUntil([&] { return a.client.CurrentRoom()->PlayerCount() == 1; }));
  Settle();
  ASSERT_TRUE(cluster.Kill("node", 2, true));
  // A node is found dead by its missing beats and its wills go out on a later round: on a
  // loaded machine the nodes' timers run late, so this waits longer than the rest.
  ASSERT_TRUE(PumpUntil([&] { return watcher.Count(root + "/p/u1/status/w9") == 1; }, 45000));
  Settle(1000);
  EXPECT_EQ(watcher.Count(root + "/p/u2/voice/r"), 0u);
}
