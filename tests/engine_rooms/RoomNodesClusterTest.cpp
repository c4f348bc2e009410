// The room client's node list on the broker cluster (tools/cluster: three aedes nodes
// sharing Redis, one room keeper): a node killed under a room's master.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <thread>

#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/Protocol.h"
#include "engine/rooms/RoomClient.h"
#include "support/TestBroker.h"
#include "support/TestCluster.h"

using namespace engine::rooms;

namespace {

struct Player : Callbacks {
  RoomClient client;
  std::vector<EventData> events;
  int disconnects = 0;
  void OnDisconnected(DisconnectCause) override { ++disconnects; }
  void OnEvent(const EventData& e) override { events.push_back(e); }
};

}  // namespace

TEST(RoomNodesClusterTest, ClientsOfAKilledNodeComeBackOnAnotherWithTheirRoomMasterAndPropertiesAndLoseNoLaterEvent) {
  ASSERT_TRUE(std::filesystem::exists(testsupport::SourceDir() + "/tools/cluster/node_modules"))
      << "the cluster's npm packages are not installed (scripts/setup)";
  testsupport::TestCluster cluster(3, 1, 4);
  ASSERT_TRUE(cluster.ok());
  // The keeper talks to node 1; the master (u1) and u2 start on node 2, u3 on node 3, u4
  // on node 1. Each lists every node, its own first.
  const std::vector<int> firstNode{2, 2, 3, 1};
  std::vector<std::unique_ptr<Player>> players;
  for (int i = 0; i < 4; ++i) {
    auto& p = *players.emplace_back(std::make_unique<Player>());
    ASSERT_EQ(LoadClientSettings(cluster.SettingsFile("u" + std::to_string(i + 1), 1), p.client.settings()), "");
    p.client.settings().answerTimeout = std::chrono::milliseconds(5000);
    for (int k = 0; k < 3; ++k) p.client.settings().nodes.push_back({"127.0.0.1", cluster.NodePort((firstNode[i] - 1 + k) % 3 + 1), ""});
    p.client.AddCallbackTarget(&p);
  }
  auto pumpUntil = [&](const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (auto& p : players) p->client.Service();
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  // As the connection state machine does: connect again after each loss, on the next node.
  auto reach = [&](Player& p) {
    return pumpUntil(
        [&] {
          if (p.client.stage() == RoomClient::Stage::Disconnected) p.client.ConnectUsingSettings();
          return p.client.stage() == RoomClient::Stage::OnMaster;
        },
        20000);
  };
  for (auto& p : players) ASSERT_TRUE(reach(*p));
  RoomOptions options;
  options.CustomRoomProperties = {{"galleryId", std::string("g1")}, {"panoId", std::string("p7")}, {"followMode", int32_t{1}}};
  Player& master = *players[0];
  ASSERT_TRUE(master.client.CreateRoom("g1", options));
  ASSERT_TRUE(pumpUntil([&] { return master.client.InRoom(); }, 5000));
  for (int i = 1; i < 4; ++i) ASSERT_TRUE(players[i]->client.JoinRoom("g1"));
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (auto& p : players)
          if (!p->client.InRoom() || p->client.CurrentRoom()->PlayerCount() != 4) return false;
        return true;
      },
      10000));
  std::vector<int> actors;
  for (auto& p : players) actors.push_back(p->client.LocalPlayer().ActorNumber);
  EXPECT_EQ(master.client.CurrentNode().port, cluster.NodePort(2));

  // kill -9 of the master's node: its two clients lose their link and come back on node 3.
  ASSERT_TRUE(cluster.Kill("node", 2));
  ASSERT_TRUE(pumpUntil([&] { return players[0]->disconnects > 0 && players[1]->disconnects > 0; }, 10000));
  for (int i : {0, 1}) {
    ASSERT_TRUE(reach(*players[i]));
    EXPECT_EQ(players[i]->client.CurrentNode().port, cluster.NodePort(3));
    ASSERT_TRUE(players[i]->client.JoinRoom("g1"));
  }
  ASSERT_TRUE(pumpUntil([&] { return players[0]->client.InRoom() && players[1]->client.InRoom(); }, 10000));
  EXPECT_EQ(players[2]->disconnects + players[3]->disconnects, 0);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(players[i]->client.LocalPlayer().ActorNumber, actors[i]) << "player " << i;
    ASSERT_TRUE(players[i]->client.InRoom()) << "player " << i;
    const RoomState& room = *players[i]->client.CurrentRoom();
    EXPECT_EQ(room.PlayerCount(), 4) << "player " << i;
    EXPECT_EQ(room.MasterClientId, actors[0]) << "player " << i;
    EXPECT_EQ(std::get<std::string>(room.CustomProperties.at("panoId")), "p7") << "player " << i;
    EXPECT_EQ(std::get<int32_t>(room.CustomProperties.at("followMode")), 1) << "player " << i;
  }
  EXPECT_TRUE(master.client.IsMasterClient());

  // Every event sent after the reconnect reaches every other player, once and in order,
  // whichever node each is on; the master still writes the room's properties.
  for (auto& p : players) p->events.clear();
  constexpr int32_t kEvents = 60;
  for (int32_t n = 0; n < kEvents; ++n) {
    ASSERT_TRUE(master.client.RaiseEvent(1, {{"n", n}}, {}, true));
    ASSERT_TRUE(players[2]->client.RaiseEvent(5, {{"n", n}}, {}, true));
    pumpUntil([] { return false; }, 10);
  }
  ASSERT_TRUE(master.client.SetRoomProperties({{"panoId", std::string("p8")}}));
  auto counted = [&](Player& p, uint8_t code) {
    return std::count_if(p.events.begin(), p.events.end(), [&](const EventData& e) { return e.Code == code; });
  };
  ASSERT_TRUE(pumpUntil(
      [&] {
        for (int i = 0; i < 4; ++i) {
          if (i != 0 && counted(*players[i], 1) < kEvents) return false;
          if (i != 2 && counted(*players[i], 5) < kEvents) return false;
        }
        return std::get<std::string>(players[3]->client.CurrentRoom()->CustomProperties.at("panoId")) == "p8";
      },
      10000));
  for (int i = 0; i < 4; ++i)
    for (uint8_t code : {uint8_t{1}, uint8_t{5}}) {
      if ((code == 1 && i == 0) || (code == 5 && i == 2)) continue;
      int32_t next = 0;
      for (auto& e : players[i]->events) {
        if (e.Code != code) continue;
        EXPECT_EQ(std::get<int32_t>(e.CustomData.at("n")), next++) << "player " << i;
      }
      EXPECT_EQ(next, kEvents) << "player " << i << " code " << int(code);
    }
}

// A will the surviving nodes publish for a killed node's client reaches a subscriber that
// has read many of that node's messages: here the status "0" of the keeper that was on it.
TEST(RoomNodesClusterTest, AKilledNodesWillsReachSubscribersThatReadMuchOfThatNode) {
  ASSERT_TRUE(std::filesystem::exists(testsupport::SourceDir() + "/tools/cluster/node_modules"))
      << "the cluster's npm packages are not installed (scripts/setup)";
  testsupport::TestCluster cluster(3, 2, 1);  // keeper 1 on node 1, keeper 2 on node 2
  ASSERT_TRUE(cluster.ok());
  auto link = [&](MqttConnection& c, int node, const std::string& id) {
    ClientSettings s;
    ASSERT_EQ(LoadClientSettings(cluster.SettingsFile("keeper", node), s), "");
    ASSERT_TRUE(c.Start(s.broker, id, std::nullopt));
  };
  const std::string root = protocol::Root("panoviewer", "3", "Eu");
  MqttConnection from1, watch;
  ASSERT_NO_FATAL_FAILURE(link(from1, 1, "talker"));
  ASSERT_NO_FATAL_FAILURE(link(watch, 3, "watch"));
  using Kind = MqttConnection::Incoming::Kind;
  std::vector<std::string> statuses;
  int heard = 0, acks = 0;
  bool talking = false;
  auto pump = [&](const std::function<bool()>& done, int ms) {
    auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (std::chrono::steady_clock::now() < end) {
      for (auto& in : from1.Poll())
        if (in.kind == Kind::Connected) talking = true;
      for (auto& in : watch.Poll()) {
        if (in.kind == Kind::Connected) {
          watch.Subscribe(root + "/k/status", 1);
          watch.Subscribe(root + "/test/#", 1);
        }
        if (in.kind == Kind::Subscribed) ++acks;
        if (in.kind == Kind::Message && in.topic == root + "/k/status") statuses.push_back(in.payload);
        if (in.kind == Kind::Message && in.topic == root + "/test/n") ++heard;
      }
      if (done()) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
  };
  ASSERT_TRUE(pump([&] { return talking && acks == 2; }, 5000));
  // Node 1 numbers far more messages than the others meanwhile.
  constexpr int kMessages = 500;
  for (int i = 0; i < kMessages; ++i) ASSERT_TRUE(from1.Publish(root + "/test/n", std::to_string(i), 1, false));
  ASSERT_TRUE(pump([&] { return heard == kMessages; }, 10000)) << heard;
  statuses.clear();
  ASSERT_TRUE(cluster.Kill("node", 1));
  // Keeper 1's will says the service is down; keeper 2, holding the lobby, says it is up again.
  ASSERT_TRUE(pump([&] { return std::find(statuses.begin(), statuses.end(), "0") != statuses.end(); }, 15000))
      << "the killed keeper's will did not arrive";
  ASSERT_TRUE(pump([&] { return !statuses.empty() && statuses.back() == "1"; }, 5000));
}
