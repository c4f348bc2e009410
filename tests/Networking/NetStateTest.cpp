// The connection state machine on the stepped clock.
#include "SessionsFixture.h"
#include "Networking/NetStates/ConnectionStatusIndicator.h"
#include "engine/ui/Graphic.h"
#include "support/TestBroker.h"

using namespace Networking;

namespace {
// Finds the state's object by the name ToString gives its type and returns the NetState on it, or
// null when no such object is found. The table test calls callbacks straight on this component, so
// it needs no broker.
std::shared_ptr<NetState> Active(NetStateType type) {
  auto object = engine::FindObject(ToString(type));
  return object ? object->GetComponent<NetState>() : nullptr;
}
}  // namespace

class NetStateTest : public SessionsTest {
 protected:
  std::shared_ptr<NetStateManager> manager;
  // Called by each test rather than from SetUp, because some work has to come first: the first
  // test reads NotInitialized and turns shared sessions off before the manager exists. The step
  // lets the manager enter its first state.
  void Start() {
    manager = engine::Object::Create("NetStateManager")->AddComponent<NetStateManager>();
    Step();
  }
};

TEST_F(NetStateTest, WithSharedSessionsOffTheMachineWaitsInNotConnected) {
  EXPECT_EQ(State(), NetStateType::NotInitialized);
  Varnok::SettingsManager::CurrentDevSettings()->SetSharedExperienceEnabled(false);
  Start();
  EXPECT_EQ(State(), NetStateType::NotConnected);
  // At 60 steps a second this is 7 s, longer than the 5 s between connection attempts, so a retry
  // would have had time to run.
  Step(7 * 60);
  EXPECT_EQ(State(), NetStateType::NotConnected);
  // The client's own stage is checked as well, since the machine could still read NotConnected
  // while a connect was under way.
  EXPECT_EQ(NetworkService::Client().stage(), engine::rooms::RoomClient::Stage::Disconnected);
}

TEST_F(NetStateTest, EachStateReactsOnlyToItsOwnCallbacks) {
  Start();
  struct Row {
    NetStateType from;
    const char* callback;
    NetStateType to;
  };
  // Rows whose from and to are equal are callbacks the state must ignore, such as OnJoinedRoom in
  // InMasterServer, where the lobby has to come first.
  const Row rows[] = {
      {NetStateType::NotConnected, "OnConnectedToMaster", NetStateType::InMasterServer},
      {NetStateType::NotConnected, "OnDisconnected", NetStateType::NotConnected},
      {NetStateType::NotConnected, "OnJoinedLobby", NetStateType::NotConnected},
      {NetStateType::InMasterServer, "OnJoinedLobby", NetStateType::InLobby},
      {NetStateType::InMasterServer, "OnDisconnected", NetStateType::NotConnected},
      {NetStateType::InMasterServer, "OnJoinedRoom", NetStateType::InMasterServer},
      {NetStateType::InLobby, "OnJoinedRoom", NetStateType::InRoom},
      {NetStateType::InLobby, "OnDisconnected", NetStateType::NotConnected},
      {NetStateType::InLobby, "OnConnectedToMaster", NetStateType::InLobby},
      {NetStateType::InRoom, "OnDisconnected", NetStateType::NotConnected},
      {NetStateType::InRoom, "OnLeftRoom", NetStateType::InRoom},
      // Back on the master server counts only while the service reports connected.
      {NetStateType::InRoom, "OnConnectedToMaster", NetStateType::InRoom},
  };
  for (const Row& row : rows) {
    // Forcing the start state makes each row independent of where the previous one ended.
    manager->ChangeState(row.from);
    auto state = Active(row.from);
    ASSERT_NE(state, nullptr) << ToString(row.from);
    std::string cb = row.callback;
    // A callback name missing from this chain would call nothing, and a row that expects no change
    // would then pass without testing anything. A new name in the table needs a branch here.
    if (cb == "OnConnectedToMaster") state->OnConnectedToMaster();
    else if (cb == "OnDisconnected") state->OnDisconnected(DisconnectCause::Exception);
    else if (cb == "OnJoinedLobby") state->OnJoinedLobby();
    else if (cb == "OnJoinedRoom") state->OnJoinedRoom();
    else if (cb == "OnLeftRoom") state->OnLeftRoom();
    EXPECT_EQ(State(), row.to) << ToString(row.from) << " " << cb;
    // Exactly one state object is active.
    int active = 0;
    // Counts by lookup: the objects of the three states that are not current must not be found.
    for (auto type : {NetStateType::NotConnected, NetStateType::InMasterServer, NetStateType::InLobby, NetStateType::InRoom})
      if (engine::FindObject(ToString(type))) ++active;
    EXPECT_EQ(active, 1);
  }
}

TEST_F(NetStateTest, ATransitionAnnouncesTheStateLeftThenTheNewOneAndIsIgnoredWhileQuitting) {
  Start();
  std::vector<std::string> log;
  // Subscribed after Start, so entering the first state is not in the log.
  NetStateManager::E_StateExited += [&](NetStateType t) { log.push_back(std::string("exited ") + ToString(t)); };
  NetStateManager::E_StateChanged += [&](NetStateType t) { log.push_back(std::string("changed ") + ToString(t)); };
  manager->ChangeState(NetStateType::InMasterServer);
  EXPECT_EQ(log, (std::vector<std::string>{"exited NotConnected", "changed InMasterServer"}));
  engine::Application::Quit();
  manager->ChangeState(NetStateType::InLobby);
  EXPECT_EQ(State(), NetStateType::InMasterServer);
  // Still the two entries of the first transition, so the refused one raised neither event.
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(NetStateTest, TheMachineReachesTheLobbyOnTheBrokerAndComesBackAfterARoom) {
  testsupport::TestBroker broker(2);
  ASSERT_TRUE(broker.ok());
  // No credentials at first: the refused connect re-arms the retry, so settings that
  // arrive later are used without any other nudge.
  Start();
  // 11 s leaves room for two retries at 5 s intervals, both without settings.
  Step(11 * 60);
  EXPECT_EQ(State(), NetStateType::NotConnected);
  ASSERT_TRUE(NetworkService::LoadSettings(broker.SettingsFile("u1")));
  std::vector<NetStateType> road;
  NetStateManager::E_StateChanged += [&](NetStateType t) { road.push_back(t); };
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InLobby; }, 12));
  ASSERT_TRUE(NetworkService::CreateRoom("solo", {}));
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; }, 5));
  ASSERT_TRUE(NetworkService::LeaveRoom());
  // Leaving changes nothing until the service is back on the master server.
  EXPECT_EQ(State(), NetStateType::InRoom);
  // Five entries are two on the way in, one for the room and two on the way back through the
  // master server.
  ASSERT_TRUE(StepUntil([&] { return State() == NetStateType::InLobby && road.size() == 5; }, 5));
  EXPECT_EQ(road, (std::vector<NetStateType>{NetStateType::InMasterServer, NetStateType::InLobby, NetStateType::InRoom,
                                             NetStateType::InMasterServer, NetStateType::InLobby}));
  // A lost link leads to NotConnected, and the next attempt 5 s later gets back in.
  broker.StopKeeper();
  NetworkService::Disconnect();
  Step(2);
  EXPECT_EQ(State(), NetStateType::NotConnected);
  ASSERT_TRUE(broker.StartKeeper());
  // With the two steps above this is 242 steps, about 4.03 s after the disconnect, so the 5 s
  // retry is not due yet although the keeper is running again.
  Step(4 * 60);
  EXPECT_EQ(State(), NetStateType::NotConnected);
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InLobby; }, 5));
}

TEST_F(NetStateTest, TheIndicatorTakesTheFirstColourOfTheNewStateOverHalfASecond) {
  Start();
  auto object = engine::Object::Create("Indicator");
  auto image = object->AddComponent<engine::ui::Image>();
  image->color = {0, 0, 0, 1};
  auto indicator = object->AddComponent<ConnectionStatusIndicator>();
  // InLobby is listed twice on purpose: green comes first and must win over red.
  indicator->m_colorsByNetState = {{NetStateType::InLobby, {0, 1, 0, 1}}, {NetStateType::InLobby, {1, 0, 0, 1}}};
  manager->ChangeState(NetStateType::InLobby);
  // 15 steps are 0.25 s, half of the fade. The wide band around 0.5 checks that the colour is on
  // its way without fixing the exact curve.
  Step(15);
  EXPECT_GT(image->color.g, 0.2f);
  EXPECT_LT(image->color.g, 0.8f);
  Step(30);
  EXPECT_EQ(image->color, (engine::Color{0, 1, 0, 1}));
  manager->ChangeState(NetStateType::InRoom);  // no entry: unchanged
  // 40 steps are about 0.67 s, so a fade started by mistake would have finished by now.
  Step(40);
  EXPECT_EQ(image->color, (engine::Color{0, 1, 0, 1}));
}
