// The keepers' room leases on the cluster's Redis (started alone: no nodes, no keepers).
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "roomkeeper/RoomKeeper.h"
#include "roomkeeper/RoomLeases.h"
#include "support/TempDir.h"
#include "support/TestCluster.h"

using roomkeeper::RedisSettings;
using roomkeeper::RoomLeases;
using namespace std::chrono_literals;

TEST(RoomLeasesTest, OneHolderAtATimeUntilItsLeaseRunsOut) {
  testsupport::TestCluster redis(0, 0, 0);
  ASSERT_TRUE(redis.ok()) << redis.dir();
  RedisSettings s;
  s.port = redis.NodePort(0);
  std::ifstream(redis.dir() + "/redis.secret") >> s.password;
  RoomLeases a(s, "token-a", 400ms), b(s, "token-b", 400ms);

  EXPECT_EQ(a.Acquire(std::vector<std::string>{"room/1", "room/2"}), (std::vector<bool>{true, true}));
  EXPECT_TRUE(a.AcquireOne("room/1"));  // held already: kept
  EXPECT_FALSE(b.AcquireOne("room/1"));
  EXPECT_EQ(b.Renew({"room/1"}), std::vector<bool>{false});
  b.Release("room/1");  // not b's to give up
  EXPECT_FALSE(b.AcquireOne("room/1"));

  // a renews room/1 past the first lease and lets room/2 run out.
  for (int i = 0; i < 4; ++i) {
    std::this_thread::sleep_for(150ms);
    EXPECT_EQ(a.Renew({"room/1"}), std::vector<bool>{true});
  }
  EXPECT_EQ(b.Acquire(std::vector<std::string>{"room/1", "room/2"}), (std::vector<bool>{false, true}));
  EXPECT_EQ(a.Renew({"room/2"}), std::vector<bool>{false});
  a.Release("room/1");
  EXPECT_TRUE(b.AcquireOne("room/1"));

  // No Redis, or the wrong password: nothing is held.
  RedisSettings wrong = s;
  wrong.password = "not-it";
  RoomLeases refused(wrong, "token-c", 400ms);
  EXPECT_EQ(refused.Acquire(std::vector<std::string>{"room/3"}), std::vector<bool>{false});
  RedisSettings gone = s;
  gone.port = 1;
  RoomLeases unreachable(gone, "token-d", 400ms);
  EXPECT_FALSE(unreachable.AcquireOne("room/3"));
  EXPECT_TRUE(b.AcquireOne("room/3"));
}

// The keeper's settings for the cluster: the other nodes it links to take the main link's
// account; a bad list refuses the whole file.
TEST(RoomKeeperSettingsTest, TheOtherNodesTakeTheMainAccountAndABadListIsRefused) {
  testsupport::TempDir dir;
  auto load = [&](const std::string& text, roomkeeper::KeeperConfig& out) {
    std::ofstream(dir.path() + "/keeper.json") << text;
    return roomkeeper::LoadConfig(dir.path() + "/keeper.json", out);
  };
  roomkeeper::KeeperConfig ok;
  ASSERT_EQ(load(R"({"port":1884,"username":"keeper","password":"pw","nodes":[{"port":1885},{"host":"10.0.0.2","port":1886}]})", ok), "");
  ASSERT_EQ(ok.eventNodes.size(), 2u);
  EXPECT_EQ(ok.eventNodes[0].host, "127.0.0.1");
  EXPECT_EQ(ok.eventNodes[0].port, 1885);
  EXPECT_EQ(ok.eventNodes[1].host, "10.0.0.2");
  for (auto& n : ok.eventNodes) EXPECT_EQ(n.username + ":" + n.password, "keeper:pw");
  roomkeeper::KeeperConfig none;
  ASSERT_EQ(load(R"({"port":1884})", none), "");
  EXPECT_TRUE(none.eventNodes.empty());
  for (const char* bad : {R"({"nodes":{"port":1}})", R"({"nodes":[{"host":"h"}]})", R"({"nodes":[{"port":0}]})",
                          R"({"nodes":[{"port":70000}]})", R"({"nodes":[{"host":"","port":1885}]})", R"({"nodes":[7]})"}) {
    roomkeeper::KeeperConfig out;
    EXPECT_NE(load(bad, out), "") << bad;
  }
}
