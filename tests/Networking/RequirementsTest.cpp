// The action requirements and their monitors on the stepped clock.
#include "SessionsFixture.h"

using namespace Networking;

class RequirementsTest : public SessionsTest {
 protected:
  std::shared_ptr<NetStateManager> manager;
  std::shared_ptr<NetActionRequirements> requirements;
  // The base fixture is set up first, then the manager gets one step to enter its first state
  // before the requirements are fetched.
  void SetUp() override {
    SessionsTest::SetUp();
    manager = engine::Object::Create("NetStateManager")->AddComponent<NetStateManager>();
    Step();
    requirements = NetActionRequirements::Instance();
  }
  struct Counts {
    int met = 0, notMet = 0, first = 0;
  };
  // The callbacks hold c by reference, so the Counts must outlive every notification the monitor
  // can still get.
  std::shared_ptr<NetActionRequirementsMonitor> Monitor(int32_t flags, Counts& c) {
    return std::make_shared<NetActionRequirementsMonitor>(flags, [&c] { ++c.met; }, [&c] { ++c.notMet; }, [&c] { ++c.first; });
  }
};

TEST_F(RequirementsTest, TheLobbyMonitorFiresOnEveryArrivalInTheLobby) {
  Counts c;
  requirements->AddMonitor(Monitor(LobbyConnection, c));
  EXPECT_EQ(c.met + c.notMet + c.first, 0);  // not met when added: nothing
  // Only InLobby meets the flag, not InRoom. The five moves give nothing, met with first, not met,
  // nothing, then met again: met 2, notMet 1, first 1.
  for (auto s : {NetStateType::InMasterServer, NetStateType::InLobby, NetStateType::InRoom, NetStateType::InMasterServer,
                 NetStateType::InLobby})
    manager->ChangeState(s);
  EXPECT_EQ(c.first, 1);
  EXPECT_EQ(c.met, 2);
  EXPECT_EQ(c.notMet, 1);
  // Added while met: both events at once, inside AddMonitor; no flags at all count as met.
  Counts late, none;
  requirements->AddMonitor(Monitor(LobbyConnection, late));
  requirements->AddMonitor(Monitor(0, none));
  EXPECT_EQ(late.first, 1);
  EXPECT_EQ(late.met, 1);
  EXPECT_EQ(none.met, 1);
  // A removed monitor hears nothing more.
  auto removed = Monitor(LobbyConnection, c);
  // This monitor shares c with the one still registered. Had the removal failed, the move to
  // NotConnected would raise c.notMet from 1 to 3 instead of 2.
  requirements->AddMonitor(removed);
  requirements->RemoveMonitor(removed);
  manager->ChangeState(NetStateType::NotConnected);
  EXPECT_EQ(late.notMet, 1);
  EXPECT_EQ(c.notMet, 2);
}

TEST_F(RequirementsTest, UserAndSpaceAndContentLoadingKeepTheirFlags) {
  EXPECT_EQ(requirements->CurrentlyMetRequirements(), GalleriesDownloaded);
  EXPECT_EQ(requirements->CurrentlyNotMetRequirements(), LobbyConnection | UserLoggedIn | SpaceId);
  auto user = std::make_shared<Varnok::UserInfo>();
  // A user without an organization sets UserLoggedIn but leaves SpaceId unmet.
  Varnok::UserInfo::Set(user);
  EXPECT_EQ(requirements->CurrentlyMetRequirements(), GalleriesDownloaded | UserLoggedIn);
  auto spaced = std::make_shared<Varnok::UserInfo>();
  spaced->MainOrganization = std::make_shared<Varnok::Organization>();
  spaced->MainOrganization->SpaceId = "space-1";
  Varnok::UserInfo::Set(spaced);
  EXPECT_EQ(requirements->CurrentlyMetRequirements(), GalleriesDownloaded | UserLoggedIn | SpaceId);
  // Loading started and finished with nobody watching changes only the flags.
  Counts c;
  // Watches UserLoggedIn alone, which is already met, so met becomes 1 right here. Loading toggles
  // GalleriesDownloaded, which this monitor did not ask for, and its counts stay put.
  requirements->AddMonitor(Monitor(UserLoggedIn, c));
  SessionContentLink::E_LoadingStarted();
  EXPECT_EQ(requirements->CurrentlyMetRequirements(), UserLoggedIn | SpaceId);
  SessionContentLink::E_LoadingFinished();
  EXPECT_EQ(requirements->CurrentlyMetRequirements(), GalleriesDownloaded | UserLoggedIn | SpaceId);
  EXPECT_EQ(c.met, 1);
  EXPECT_EQ(c.notMet, 0);
  // Clearing the user drops UserLoggedIn and SpaceId together, yet the monitor hears notMet once.
  Varnok::UserInfo::Set(nullptr);
  EXPECT_EQ(c.notMet, 1);
  EXPECT_EQ(requirements->CurrentlyMetRequirements(), GalleriesDownloaded);
}
