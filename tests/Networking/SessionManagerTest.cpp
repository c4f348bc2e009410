// The session manager of one viewer, in this process on the stepped clock, with other
// viewers played by room clients in the same process, all on the real broker and keeper.
#include "SessionsFixture.h"
#include "engine/rooms/RoomClient.h"
#include "support/TestBroker.h"

using namespace Networking;
using engine::rooms::RoomClient;

namespace {

// Another device: a room client pumped with every frame of the test.
struct OtherViewer : engine::rooms::Callbacks {
  RoomClient client;
  int masterSwitchedTo = 0;
  explicit OtherViewer(const testsupport::TestBroker& broker, const std::string& user) {
    engine::rooms::LoadClientSettings(broker.SettingsFile(user), client.settings());
    client.AddCallbackTarget(this);
  }
  void OnMasterClientSwitched(const engine::rooms::PlayerState& p) override { masterSwitchedTo = p.ActorNumber; }
};

}  // namespace

class SessionManagerTest : public SessionsTest {
 protected:
  testsupport::TestBroker broker{4};
  std::vector<std::unique_ptr<OtherViewer>> others;
  std::shared_ptr<Varnok::Pano::Gallery> selected;
  std::vector<std::string> loaded;  // what the session asked the content manager to show
  int hudHides = 0;
  int hook = 0;  // frame hooks outlive the engine's reset

  void SetUp() override {
    SessionsTest::SetUp();
    ASSERT_TRUE(broker.ok());
    ASSERT_TRUE(NetworkService::LoadSettings(broker.SettingsFile("u1")));
    Varnok::Pano::ContentManagerLink::SelectedGallery = [this] { return selected; };
    SessionContentLink::LoadPanoramic = [this](SessionContentLink::PanoramicPtr p, bool, bool) { loaded.push_back("panoramic " + p->Id()); };
    SessionContentLink::LoadPanoById = [this](const std::string& id) { loaded.push_back("id " + id); };
    SessionContentLink::HideHUD = [this] { ++hudHides; };
    hook = engine::Engine::Get().AddHook(engine::HookPhase::Input, [this] {
      // Like the app's pump: a frame with a request in flight waits a little for its answer;
      // and every frame takes a little real time, so echoes of the broker arrive within
      // the app time the test allows.
      std::this_thread::sleep_for(std::chrono::microseconds(500));
      for (auto& o : others) {
        o->client.Service();
        if (o->client.HasPendingWork() && o->client.WaitForTraffic(std::chrono::milliseconds(20))) o->client.Service();
      }
    });
  }
  void TearDown() override {
    engine::Engine::Get().RemoveHook(hook);
    others.clear();
    SessionsTest::TearDown();
  }

  OtherViewer& Other(const std::string& user) {
    auto& o = *others.emplace_back(std::make_unique<OtherViewer>(broker, user));
    o.client.ConnectUsingSettings();
    EXPECT_TRUE(StepUntil([&] { return o.client.stage() == RoomClient::Stage::OnMaster; }, 5));
    return o;
  }
  bool OtherInLobby(OtherViewer& o) { return o.client.JoinLobby() && StepUntil([&] { return o.client.InLobby(); }, 5); }
  bool OtherInRoom(OtherViewer& o, const std::string& name) {
    return o.client.JoinRoom(name) && StepUntil([&] { return o.client.InRoom(); }, 5);
  }
  static std::string RoomName() {
    auto room = NetworkService::CurrentRoom();
    return room ? room->Name : "";
  }
  static int Players() {
    auto room = NetworkService::CurrentRoom();
    return room ? room->PlayerCount : 0;
  }
  void StartViewer() {
    SessionSceneObjects::Build();
    Step();
  }
};

TEST_F(SessionManagerTest, ViewersMeetInTheRoomOfTheirGalleryAndTheMasterRoleMovesOn) {
  selected = MakeGallery("G1", {"p1", "p2"});
  StartViewer();
  // First in: the viewer creates the room of its gallery with the session's properties.
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; })) << ToString(State()) << " " << (errors.empty() ? "" : errors.front());
  EXPECT_TRUE(SessionManager::IsInSession());
  EXPECT_EQ(RoomName(), "G1");
  EXPECT_TRUE(NetworkService::IsMasterClient());
  auto props = NetworkService::CurrentRoom()->CustomProperties;
  EXPECT_EQ(std::get<std::string>(props.at("galleryId")), "G1");
  EXPECT_EQ(std::get<int32_t>(props.at("followMode")), static_cast<int32_t>(FollowMode::FreeRoam));
  EXPECT_EQ(std::get<std::string>(props.at("guidedSession")), "G1");
  EXPECT_EQ(std::get<std::string>(props.at("panoId")), "p1");
  EXPECT_EQ(std::get<uint8_t>(props.at("MaxAvatarsInRoom")), 6);
  EXPECT_EQ(loaded, std::vector<std::string>{"panoramic p1"});

  // Two more viewers of the same tour find it in the lobby and join.
  auto& b = Other("u2");
  ASSERT_TRUE(OtherInLobby(b));
  ASSERT_TRUE(StepUntil([&] { return !b.client.RoomList().empty(); }, 5));
  EXPECT_EQ(b.client.RoomList()[0].Name, "G1");
  ASSERT_TRUE(OtherInRoom(b, "G1"));
  auto& c = Other("u3");
  ASSERT_TRUE(OtherInRoom(c, "G1"));
  ASSERT_TRUE(StepUntil([] { return Players() == 3; }, 5));
  // Everyone sees the viewer's player properties, written when it started.
  const auto* first = c.client.CurrentRoom()->Player(1);
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(std::get<int32_t>(first->CustomProperties.at("SEVersion")), 3);
  EXPECT_EQ(std::get<std::string>(first->CustomProperties.at("Platform")), "Cardboard");
  EXPECT_TRUE(std::get<bool>(first->CustomProperties.at("IsNativeUser")));
  EXPECT_FALSE(first->NickName.empty());
  EXPECT_TRUE(first->IsMasterClient);

  // A viewer that is not the master writes a room property: nothing changes anywhere.
  ASSERT_TRUE(c.client.SetRoomProperties({{"panoId", std::string("forged")}}));
  // The master's write goes through (its pano selection sets "panoId").
  SessionContentLink::E_PanoSelected(selected->Panoramics[1]);
  // The viewer's own copy comes back from the keeper like the others', in real time.
  ASSERT_TRUE(StepUntil([&] {
    return std::get<std::string>(b.client.CurrentRoom()->CustomProperties.at("panoId")) == "p2" &&
           std::get<std::string>(c.client.CurrentRoom()->CustomProperties.at("panoId")) == "p2" &&
           std::get<std::string>(NetworkService::CurrentRoom()->CustomProperties.at("panoId")) == "p2";
  }, 5));
  Step(20);
  EXPECT_EQ(std::get<std::string>(NetworkService::CurrentRoom()->CustomProperties.at("panoId")), "p2");

  // Back to the start screen (no gallery selected): the master leaves, the next in join
  // order takes over.
  selected = nullptr;
  SessionManager::Instance()->JoinOrCreateSessionForGallery(nullptr);
  ASSERT_TRUE(StepUntil([&] { return State() == NetStateType::InLobby && b.client.IsMasterClient() && c.masterSwitchedTo == 2; }, 5));
  Step(60);
  EXPECT_EQ(State(), NetStateType::InLobby);  // no target: it stays in the lobby
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SessionManagerTest, AFollowerMovesWithThePresenterToAnotherTour) {
  auto g1 = MakeGallery("G1", {"p1", "p2"});
  auto g2 = MakeGallery("G2", {"q1", "q2"});
  // The presenter is in its room already, viewing p2 and leading the tour.
  auto& presenter = Other("u2");
  engine::rooms::RoomOptions options;
  auto roomOf = [](const std::string& gallery, const std::string& pano) {
    engine::rooms::RoomOptions o;
    o.CustomRoomProperties = {{"galleryId", gallery}, {"followMode", int32_t{3}}, {"guidedSession", gallery}, {"panoId", pano}};
    o.CustomRoomPropertiesForLobby = {"galleryId", "followMode", "guidedSession", "panoId"};
    return o;
  };
  ASSERT_TRUE(presenter.client.CreateRoom("G1", roomOf("G1", "p2")));
  ASSERT_TRUE(StepUntil([&] { return presenter.client.InRoom(); }, 5));
  auto& other = Other("u3");
  ASSERT_TRUE(OtherInRoom(other, "G1"));

  selected = g1;
  StartViewer();
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom && Players() == 3; }));
  EXPECT_EQ(RoomName(), "G1");
  EXPECT_FALSE(NetworkService::IsMasterClient());
  EXPECT_EQ(loaded, std::vector<std::string>{"id p2"});  // the presenter's pano

  // The presenter takes its room to G2: it leaves and opens the session of G2.
  ASSERT_TRUE(presenter.client.LeaveRoom());
  ASSERT_TRUE(StepUntil([&] { return presenter.client.stage() == RoomClient::Stage::OnMaster; }, 5));
  ASSERT_TRUE(presenter.client.CreateRoom("G2", roomOf("G2", "q2")));
  ASSERT_TRUE(StepUntil([&] { return presenter.client.InRoom(); }, 5));
  // The follower is told to move (the presenter's remote call) and lands in the same room.
  SessionManager::Instance()->JoinOrCreateSession(g2, 0.2f);
  EXPECT_TRUE(SessionManager::Instance()->ChangingRoom());
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom && RoomName() == "G2"; }));
  EXPECT_FALSE(SessionManager::Instance()->ChangingRoom());
  EXPECT_EQ(loaded.back(), "id q2");
  ASSERT_TRUE(StepUntil([&] { return presenter.client.CurrentRoom()->PlayerCount() == 2; }, 5));
  EXPECT_TRUE(presenter.client.IsMasterClient());
  // Asked to move where it already is, it does nothing.
  SessionManager::Instance()->JoinOrCreateSession(g2, 0.2f);
  EXPECT_TRUE(LoggedError("Already in target session!"));
  EXPECT_FALSE(SessionManager::Instance()->ChangingRoom());
  Step(30);
  EXPECT_EQ(RoomName(), "G2");
}

TEST_F(SessionManagerTest, ACreateRefusedBecauseTheRoomExistsJoinsIt) {
  auto& b = Other("u2");
  ASSERT_TRUE(b.client.CreateRoom("G3", {}));
  ASSERT_TRUE(StepUntil([&] { return b.client.InRoom(); }, 5));
  StartViewer();  // nothing selected: it stays in the lobby
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InLobby; }));
  SessionCreator::Instance()->CreateSession("G3", "p", "G3", 2);
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; }, 5));
  EXPECT_EQ(RoomName(), "G3");
  EXPECT_EQ(Players(), 2);
}

TEST_F(SessionManagerTest, ASecondGalleryChosenWhileTheFirstWaitsIsTheOneJoined) {
  selected = nullptr;
  auto g4 = MakeGallery("G4", {"a"});
  auto g5 = MakeGallery("G5", {"b"});
  // Both on the master server, before any room list: the first waits for one, the second
  // only changes the target.
  NetStateManager::E_StateChanged += [&](NetStateType state) {
    if (state != NetStateType::InMasterServer) return;
    SessionManager::Instance()->JoinOrCreateSessionForGallery(g4);
    SessionManager::Instance()->JoinOrCreateSessionForGallery(g5);
  };
  StartViewer();
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; }));
  EXPECT_EQ(RoomName(), "G5");
  EXPECT_EQ(SessionManager::Instance()->TargetGallery(), g5);
  EXPECT_TRUE(errors.empty()) << errors.front();
}
