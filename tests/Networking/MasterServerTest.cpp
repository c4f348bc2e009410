// The region connector and the controller switch, carried by a scene of the test's own.
#include <stdexcept>

#include "Networking/MasterServer.h"
#include "Networking/NetInitializer.h"
#include "SessionsFixture.h"
#include "support/TestBroker.h"

using namespace Networking;

using MasterServerTest = SessionsTest;

TEST_F(MasterServerTest, ItConnectsToItsRegionsNodesAndComesBackOnTheNextNodeAfterEachLoss) {
  testsupport::TestBroker broker(1);
  ASSERT_TRUE(broker.ok());
  ASSERT_TRUE(NetworkService::LoadSettings(broker.SettingsFile("u1")));
  const int otherRegion = testsupport::FreePort(), deadEu = testsupport::FreePort();
  NetworkService::Client().settings().nodes = {
      {"127.0.0.1", otherRegion, "Us"}, {"127.0.0.1", deadEu, "Eu"}, {"127.0.0.1", broker.port(), "Eu"}};
  std::vector<std::string> log;
  std::vector<double> connectedAt, lostAt;
  MasterServer::E_ConnectedToMasterServer += [&] {
    log.push_back("master:" + std::to_string(NetworkService::Client().CurrentNode().port));
    connectedAt.push_back(engine::Time::time());
  };
  MasterServer::E_DisconnectedFromMasterServer += [&] {
    log.push_back("lost:" + std::to_string(NetworkService::Client().CurrentNode().port));
    lostAt.push_back(engine::Time::time());
  };
  MasterServer::E_ConnectedToLobby += [&] { log.push_back("lobby"); };

  // Carried by a scene, it connects to "Eu" at its start: the region's first node refuses,
  // the next one is tried at once; the other region's node is never tried.
  auto server = engine::Object::Create("MasterServer")->AddComponent<MasterServer>();
  Step();
  ASSERT_TRUE(StepUntil([] { return NetworkService::IsConnected(); }, 5));
  EXPECT_EQ(server->m_region, "Eu");
  const std::string real = std::to_string(broker.port());
  EXPECT_EQ(log, (std::vector<std::string>{"lost:" + std::to_string(deadEu), "master:" + real}));
  ASSERT_TRUE(NetworkService::JoinLobby());
  ASSERT_TRUE(StepUntil([] { return NetworkService::InLobby(); }, 5));
  EXPECT_EQ(log.back(), "lobby");
  EXPECT_THROW(
      {
        try {
          server->ReconnectToTheServer();
        } catch (const std::logic_error& e) {
          EXPECT_STREQ(e.what(), "Trying to reconnect while being connected");
          throw;
        }
      },
      std::logic_error);

  // The node goes: reconnected at once to the next node (refused), then, one interval
  // later, to the one after it.
  log.clear();
  connectedAt.clear();
  lostAt.clear();
  ASSERT_TRUE(broker.RestartBroker());
  ASSERT_TRUE(StepUntil([&] { return connectedAt.size() == 1; }, 20));
  EXPECT_EQ(log, (std::vector<std::string>{"lost:" + real, "lost:" + std::to_string(deadEu), "master:" + real}));
  ASSERT_EQ(lostAt.size(), 2u);
  EXPECT_GE(connectedAt[0] - lostAt[1], server->m_reconnectInterval - 0.1);

  // A disconnect asked for is not undone.
  log.clear();
  MasterServer::Disconnect();
  Step(7 * 60);
  EXPECT_FALSE(NetworkService::IsConnected());
  EXPECT_EQ(log, (std::vector<std::string>{"lost:" + real}));
}

TEST_F(MasterServerTest, ARegionWithoutNodesIsRetriedEveryIntervalWithoutAConnection) {
  NetworkService::Client().settings().broker.username = "u1";
  NetworkService::Client().settings().nodes = {{"127.0.0.1", testsupport::FreePort(), "Us"}};
  int warnings = 0;
  int key = engine::Log::AddListener([&](engine::LogLevel level, const std::string& m) {
    if (level == engine::LogLevel::Warning && m.find("serves the region Eu") != std::string::npos) ++warnings;
  });
  auto server = engine::Object::Create("MasterServer")->AddComponent<MasterServer>();
  Step(60 * 11);
  engine::Log::RemoveListener(key);
  EXPECT_EQ(warnings, 4);  // the start's own try and the routine's first at once, then 5 s and 10 s later
  EXPECT_EQ(NetworkService::Client().stage(), engine::rooms::RoomClient::Stage::Disconnected);
}

TEST_F(MasterServerTest, TheInitializerRunsOneControllerBehaviourAndOnlyInARoom) {
  auto object = engine::Object::Create("Session");
  auto initializer = object->AddComponent<NetInitializer>();
  auto host = engine::Object::Create("Host")->AddComponent<engine::Component>();
  auto client = engine::Object::Create("Client")->AddComponent<engine::Component>();
  initializer->m_hostSessionController = host;
  initializer->m_clientSessionController = client;
  initializer->SetSessionControllerActive(false);  // not in a room
  EXPECT_TRUE(host->enabled());
  EXPECT_TRUE(client->enabled());

  NetworkService::SetRoom(std::make_shared<Room>(), true);
  initializer->SetSessionControllerActive(true);
  EXPECT_TRUE(host->enabled());
  EXPECT_FALSE(client->enabled());
  initializer->SetSessionControllerActive(false);
  EXPECT_FALSE(host->enabled());
  EXPECT_TRUE(client->enabled());
  initializer->m_hostSessionController = nullptr;  // an empty reference is passed over
  initializer->SetSessionControllerActive(true);
  EXPECT_FALSE(client->enabled());
}
