// Shared sessions end to end on the broker cluster (tools/cluster: three aedes nodes sharing
// Redis, two room keepers): three build/bin/viewer processes, each listing every node, lose
// the master's node under them, then a follower's; Redis restarts, and every node and keeper
// restarts one by one.
#include <gtest/gtest.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "SessionRun.h"
#include "support/TestBroker.h"
#include "support/TestCluster.h"

namespace {

using session_run::RoomWatch;

std::set<std::string> Sockets(pid_t pid) {
  std::set<std::string> sockets;
  const std::string fds = "/proc/" + std::to_string(pid) + "/fd";
  if (DIR* d = opendir(fds.c_str())) {
    while (dirent* e = readdir(d)) {
      char target[128];
      const ssize_t n = readlink((fds + "/" + e->d_name).c_str(), target, sizeof target - 1);
      if (n <= 0) continue;
      const std::string t(target, static_cast<size_t>(n));
      if (t.rfind("socket:[", 0) == 0) sockets.insert(t.substr(8, t.size() - 9));
    }
    closedir(d);
  }
  return sockets;
}

// The loopback ports of the process's established TCP connections, as /proc shows them;
// not those it inherited from this one.
std::set<int> PeerPorts(pid_t pid) {
  std::set<std::string> sockets = Sockets(pid);
  for (auto& own : Sockets(getpid())) sockets.erase(own);
  std::set<int> out;
  std::ifstream tcp("/proc/" + std::to_string(pid) + "/net/tcp");
  std::string line;
  std::getline(tcp, line);  // the header
  while (std::getline(tcp, line)) {
    std::istringstream in(line);
    std::string slot, local, remote, state, queues, timer, retransmits, uid, timeout, inode;
    in >> slot >> local >> remote >> state >> queues >> timer >> retransmits >> uid >> timeout >> inode;
    // 0100007F: 127.0.0.1; state 01: established.
    if (state == "01" && sockets.count(inode) && remote.rfind("0100007F:", 0) == 0)
      out.insert(static_cast<int>(std::strtol(remote.c_str() + 9, nullptr, 16)));
  }
  return out;
}

class SessionClusterRunTest : public session_run::SessionRun {
 protected:
  testsupport::TestCluster cluster{3, 2, 3};

  SessionClusterRunTest() {
    // The city's warp inside lies behind a viewer arriving there, and so does the
    // interior's warp back: the master steps only once it has turned round.
    landing["p-city"] = -90;
    landing["p-interior"] = 90;
    forcedFollowMode = 3;  // followers follow their presenter
  }
  void SetUp() override {
    ASSERT_TRUE(std::filesystem::exists(testsupport::SourceDir() + "/tools/cluster/node_modules"))
        << "the cluster's npm packages are not installed (scripts/setup)";
    ASSERT_TRUE(cluster.ok());
    SessionRun::SetUp();
  }
  // u<n> starts on node n and lists the others after it.
  int FirstNode(const std::string& user) { return std::atoi(user.c_str() + 1); }
  nlohmann::json RoomService(const std::string& user) override {
    auto j = nlohmann::json::parse(engine::files::ReadAllText(cluster.SettingsFile(user, FirstNode(user))).value());
    j["nodes"] = nlohmann::json::array();
    for (int k = 0; k < 3; ++k)
      j["nodes"].push_back({{"host", "127.0.0.1"}, {"port", cluster.NodePort((FirstNode(user) - 1 + k) % 3 + 1)}});
    return j;
  }
  // The node (1 to 3) the viewer's process is linked to; 0 when none, -1 when more than one.
  int NodeOf(pid_t pid) {
    int node = 0;
    for (int port : PeerPorts(pid))
      for (int n = 1; n <= 3; ++n)
        if (port == cluster.NodePort(n)) node = node == 0 ? n : -1;
    return node;
  }
};

// The master's node is killed: its viewer comes back on the next node of its list, master of
// the same room with the same properties, the others seated all along. Then a follower's
// node is killed, Redis restarts, and every node and keeper restarts in turn: the viewers
// stay in their room, on the same pano, with the same seats. The master's steps afterwards,
// through the warp inside and back out, reach both followers in order, once each.
TEST_F(SessionClusterRunTest, TheViewersStayInTheirRoomThroughLostNodesARestartOfRedisAndARollingRestartAndFollowTheMaster) {
  // The keeper's account reads the room from node 3, which stays up.
  RoomWatch room(cluster.SettingsFile("keeper", 3), "city-walk");
  // u1 runs in real time, so that its turns (app time 130 s and on: a drag of 1800 px is a
  // half turn) come well after the nodes, Redis and the keepers are back (some 70 s).
  const std::string turns = "130.0 drag 135 300 1935 300 3\n150.0 drag 135 300 1935 300 3\n";
  ASSERT_NO_FATAL_FAILURE(SeatThreeViewers(room, turns, 0));
  const std::vector<std::string> seated = room.Users();
  ASSERT_EQ(seated.size(), 3u);
  ASSERT_EQ(seated[0], "u1");
  ASSERT_EQ(room.Master(), "u1");
  const std::map<std::string, pid_t> pid{{"u1", viewers[0]}, {"u2", viewers[1]}, {"u3", viewers[2]}};
  for (auto& [user, p] : pid) EXPECT_EQ(NodeOf(p), FirstNode(user)) << user;
  const std::vector<std::string> atCity{"interior", "p-city"};
  for (auto& [user, p] : pid)
    ASSERT_TRUE(Within(std::chrono::seconds(20), [&] { return Viewed(user) == atCity; })) << user << "\n" << Log(user);
  // The room as the master's sync left it: the followers can show its pano before the
  // keeper has written the sync's properties.
  ASSERT_TRUE(Within(std::chrono::seconds(10), [&] {
    room.Poll();
    return room.Doc()["props"].is_object() && room.Doc()["props"].contains("videoTime");
  })) << room.Doc().dump();
  const nlohmann::json before = room.Doc();
  const size_t since = room.History().size();

  // kill -9 of node 1: only u1 was on it.
  const std::string oldConn = room.Player("u1").value("conn", "");
  ASSERT_TRUE(cluster.Kill("node", 1));
  ASSERT_TRUE(Within(std::chrono::seconds(40), [&] {
    room.Poll();
    return room.Player("u1").value("conn", "") != oldConn && NodeOf(pid.at("u1")) == 2;
  })) << room.Doc().dump() << "\n" << Log("u1");
  // Back before its first turn, and nobody stepped meanwhile.
  for (auto& [user, p] : pid) EXPECT_EQ(Viewed(user), atCity) << user << "\n" << Log(user);

  // The same room: seats, actors, master and properties as before, in every state read
  // since; the followers stayed on their nodes.
  std::this_thread::sleep_for(std::chrono::seconds(2));
  room.Poll();
  for (size_t i = since; i < room.History().size(); ++i) {
    const auto& state = room.History()[i];
    EXPECT_EQ(RoomWatch::Users(state), seated) << state.dump();
    EXPECT_EQ(state.value("master", -1), before.value("master", 0)) << state.dump();
  }
  for (const char* user : {"u1", "u2", "u3"}) {
    const auto was = std::find_if(before["players"].begin(), before["players"].end(),
                            [&](const nlohmann::json& p) { return p.value("user", "") == user; });
    EXPECT_EQ(room.Player(user).value("actor", 0), was->value("actor", -1)) << user;
  }
  EXPECT_EQ(room.Master(), "u1");
  EXPECT_EQ(room.Doc()["props"], before["props"]) << room.Doc().dump();
  for (size_t i : {1, 2})
    EXPECT_EQ(room.Player(seated[i]).value("conn", ""), before["players"][i].value("conn", "x")) << seated[i];
  EXPECT_EQ(NodeOf(pid.at("u2")), 2);
  EXPECT_EQ(NodeOf(pid.at("u3")), 3);

  // The room as a watch on a node that stays up reads it (one watch at a time: they share
  // a client id).
  std::unique_ptr<RoomWatch> watch;
  auto watchFrom = [&](int node) {
    watch.reset();
    watch = std::make_unique<RoomWatch>(cluster.SettingsFile("keeper", node), "city-walk");
  };
  // Every viewer linked to one node and seated as before, u1 the master.
  auto settled = [&] {
    watch->Poll();
    if (watch->Users() != seated || watch->Master() != "u1") return false;
    for (auto& [user, p] : pid)
      if (NodeOf(p) <= 0 || watch->Player(user).value("actor", 0) != room.Player(user).value("actor", -1)) return false;
    return true;
  };
  auto calm = [&](const std::string& what) {
    EXPECT_TRUE(Within(std::chrono::seconds(40), settled)) << what << ": " << watch->Doc().dump() << "\n" << Log("u1");
    for (auto& [user, p] : pid) EXPECT_EQ(Viewed(user), atCity) << what << ": " << user << "\n" << Log(user);
  };

  // kill -9 of node 3, u3's (a follower's): u3 comes back on node 1, the next of its list.
  watchFrom(2);
  ASSERT_TRUE(Within(std::chrono::seconds(10), settled));
  const std::string u3Conn = watch->Player("u3").value("conn", "");
  ASSERT_TRUE(cluster.Kill("node", 3));
  ASSERT_TRUE(Within(std::chrono::seconds(40), [&] {
    watch->Poll();
    return watch->Player("u3").value("conn", "") != u3Conn && NodeOf(pid.at("u3")) == 1;
  })) << watch->Doc().dump() << "\n" << Log("u3");
  calm("a follower's node killed");

  // Redis stops and starts again under them.
  ASSERT_TRUE(cluster.RestartRedis());
  std::this_thread::sleep_for(std::chrono::seconds(3));
  calm("Redis restarted");

  // Each node and each keeper is stopped and started again in turn.
  for (int n = 1; n <= 3; ++n) {
    watchFrom(n % 3 + 1);
    ASSERT_TRUE(cluster.Stop("node", n));
    ASSERT_TRUE(cluster.Start("node", n));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    calm("node " + std::to_string(n) + " restarted");
  }
  for (int k = 1; k <= 2; ++k) {
    ASSERT_TRUE(cluster.Stop("keeper", k));
    ASSERT_TRUE(cluster.Start("keeper", k));
    std::this_thread::sleep_for(std::chrono::seconds(2));
    calm("keeper " + std::to_string(k) + " restarted");
  }
  EXPECT_EQ(watch->Doc()["props"], before["props"]) << watch->Doc().dump();
  const size_t since2 = watch->History().size();

  // u1 turns round and steps inside, then turns again and steps back out: both followers
  // show the same panos, in the same order.
  const std::vector<std::string> road{"interior", "p-city", "p-interior", "p-city"};
  ASSERT_TRUE(Within(std::chrono::seconds(150), [&] { return Viewed("u1") == road; })) << Log("u1");
  for (const char* user : {"u2", "u3"})
    EXPECT_TRUE(Within(std::chrono::seconds(20), [&] { return Viewed(user) == road; })) << user << "\n" << Log(user);
  // The room's pano followed both steps.
  watch->Poll();
  EXPECT_EQ(watch->Master(), "u1");
  std::vector<std::string> panos{"p-city"};
  for (size_t i = since2; i < watch->History().size(); ++i) {
    const auto pano = watch->History()[i]["props"].value("panoId", nlohmann::json::object()).value("s", "");
    if (panos.empty() || panos.back() != pano) panos.push_back(pano);
  }
  EXPECT_EQ(panos, (std::vector<std::string>{"p-city", "p-interior", "p-city"}));
  for (pid_t v : viewers) EXPECT_EQ(waitpid(v, nullptr, WNOHANG), 0) << "a viewer quit";
}

}  // namespace
