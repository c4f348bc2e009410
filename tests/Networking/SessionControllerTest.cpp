// The session controller of one viewer, in this process on the stepped clock, with the
// other viewers of its room played by room clients in the same process, all on the real
// broker and room keeper: the presenter's and the follower's sides, forged calls, the
// temporary takeover, marks, the voice-chat state and the avatar pointers.
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>
#include <fstream>
#include <glm/gtc/quaternion.hpp>

#include "Networking/Avatars/AvatarDrawer.h"
#include "Networking/Avatars/AvatarPointer.h"
#include "Networking/Mark/MarkController.h"
#include "Networking/NetClient.h"
#include "Networking/SessionControllers/SessionController.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "Networking/Voice/VoiceChat.h"
#include "SessionsFixture.h"
#include "engine/audio/Audio.h"
#include "engine/audio/OpusCodec.h"
#include "engine/Rotation.h"
#include "engine/render/Camera.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Renderer.h"
#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/Protocol.h"
#include "engine/rooms/RoomClient.h"
#include "foundation/Extensions/Extensions.h"
#include "support/TestBroker.h"

using namespace Networking;
using engine::rooms::RoomClient;
using engine::rooms::Value;

namespace {

// Another device: a room client pumped with every frame, recording what reaches it.
struct Peer : engine::rooms::Callbacks {
  RoomClient client;
  std::vector<engine::rooms::EventData> events;
  std::vector<std::string> calls;  // "view:method:text argument or -:sender"
  std::vector<glm::vec3> marks;
  explicit Peer(const testsupport::TestBroker& broker, const std::string& user) {
    engine::rooms::LoadClientSettings(broker.SettingsFile(user), client.settings());
    client.AddCallbackTarget(this);
    for (int view : {1, 2})
      client.RegisterView(view, [this, view](const std::string& m, const std::vector<Value>& args,
                                             const engine::rooms::PlayerState* s) {
        std::string arg = "-";
        if (args.size() == 1 && std::holds_alternative<std::string>(args[0])) arg = std::get<std::string>(args[0]);
        if (args.size() == 1 && std::holds_alternative<glm::vec3>(args[0])) marks.push_back(std::get<glm::vec3>(args[0]));
        calls.push_back(std::to_string(view) + ":" + m + ":" + arg + ":" + std::to_string(s ? s->ActorNumber : 0));
      });
  }
  void OnEvent(const engine::rooms::EventData& e) override { events.push_back(e); }
  int Count(uint8_t code) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [code](auto& e) { return e.Code == code; }));
  }
  bool Called(const std::string& call) const { return std::find(calls.begin(), calls.end(), call) != calls.end(); }
  int Actor() const { return client.LocalPlayer().ActorNumber; }
};

}  // namespace

class SessionControllerTest : public SessionsTest {
 protected:
  testsupport::TestBroker broker{4};
  std::vector<std::unique_ptr<Peer>> peers;
  std::shared_ptr<Varnok::Pano::Gallery> gallery;
  SessionContentLink::PanoramicPtr viewed;
  std::vector<std::string> loaded;
  int hudHides = 0;
  bool contentLocked = false, warpsLocked = false, headLocked = false;
  glm::quat hostRotation{1, 0, 0, 0};
  glm::vec3 cameraForward{0, 0, 1};
  std::vector<std::pair<float, bool>> music;
  std::vector<float> video;
  std::vector<std::string> hovers;  // "in|out type id"
  int hook = 0;

  void SetUp() override {
    SessionsTest::SetUp();
    ASSERT_TRUE(broker.ok());
    ASSERT_TRUE(NetworkService::LoadSettings(broker.SettingsFile("u1")));
    gallery = MakeGallery("G1", {"p1", "p2", "p3"}, FollowMode::Sticky);
    viewed = gallery->Panoramics[0];
    Varnok::Pano::ContentManagerLink::SelectedGallery = [this] { return gallery; };
    // The content manager as the session sees it: a selection is viewed at once and raises
    // the selection event, as the real one does once the pano is shown.
    auto select = [this](SessionContentLink::PanoramicPtr p) {
      viewed = p;
      SessionContentLink::E_PanoSelected(p);
    };
    SessionContentLink::ViewedPano = [this] { return viewed; };
    SessionContentLink::SelectedPanoramic = [this] { return viewed; };
    SessionContentLink::SelectedGalleryId = [this] { return gallery->Id(); };
    SessionContentLink::LoadPanoramic = [this, select](SessionContentLink::PanoramicPtr p, bool, bool force) {
      loaded.push_back(std::string(force ? "forced " : "") + p->Id());
      select(p);
    };
    SessionContentLink::LoadPanoById = [this, select](const std::string& id) {
      loaded.push_back("id " + id);
      for (auto& p : gallery->Panoramics)
        if (p->Id() == id) select(p);
    };
    SessionContentLink::TryGetPanoFromLibrary = [this](const std::string& id) -> SessionContentLink::PanoramicPtr {
      for (auto& p : gallery->Panoramics)
        if (p->Id() == id) return p;
      return nullptr;
    };
    SessionContentLink::HideHUD = [this] { ++hudHides; };
    SessionContentLink::SpectateContentSelection = [this](bool on) { contentLocked = on; };
    SessionContentLink::SpectateWarps = [this](bool on) { warpsLocked = on; };
    SessionContentLink::LockHostHeadTracking = [this](bool on) { headLocked = on; };
    SessionContentLink::SetHostHeadRotation = [this](const glm::quat& q) { hostRotation = q; };
    SessionContentLink::CameraForward = [this] { return cameraForward; };
    SessionContentLink::SetMusicVolumeMultiplier = [this](float m, bool muted) { music.emplace_back(m, muted); };
    SessionContentLink::SetVideoVolumeMultiplier = [this](float m) { video.push_back(m); };
    SessionContentLink::SpotHover = [this](bool in, int type, const std::string& id) {
      hovers.push_back(std::string(in ? "in " : "out ") + std::to_string(type) + " " + id);
    };
    hook = engine::Engine::Get().AddHook(engine::HookPhase::Input, [this] {
      // Every frame takes a little real time, so that the keeper's relays (several hops
      // for a call answered by another call) arrive within the app time the test allows.
      std::this_thread::sleep_for(std::chrono::milliseconds(2));
      for (auto& p : peers) {
        p->client.Service();
        if (p->client.HasPendingWork() && p->client.WaitForTraffic(std::chrono::milliseconds(20))) p->client.Service();
      }
    });
  }
  void TearDown() override {
    engine::Engine::Get().RemoveHook(hook);
    // Pointers speak through their device's client: they go first.
    for (auto& p : AvatarPointer::All())
      if (auto root = p->Root()) engine::DestroyImmediate(root);
    AvatarPointer::Reset();
    peers.clear();
    SessionsTest::TearDown();
  }

  Peer& AddPeer(const std::string& user) {
    auto& p = *peers.emplace_back(std::make_unique<Peer>(broker, user));
    p.client.ConnectUsingSettings();
    EXPECT_TRUE(StepUntil([&] { return p.client.stage() == RoomClient::Stage::OnMaster; }, 5));
    return p;
  }
  bool PeerJoins(Peer& p) {
    return p.client.JoinRoom("G1") && StepUntil([&] { return p.client.InRoom(); }, 5);
  }
  static engine::rooms::RoomOptions StickyRoom(const std::string& pano) {
    engine::rooms::RoomOptions o;
    o.CustomRoomProperties = {{"galleryId", std::string("G1")}, {"followMode", int32_t{3}},
                              {"guidedSession", std::string("G1")}, {"panoId", pano}};
    o.CustomRoomPropertiesForLobby = {"galleryId", "followMode", "guidedSession", "panoId"};
    return o;
  }
  void StartViewer(SessionEdition edition = SessionEdition::CBD) {
    SessionSceneObjects::Build(edition);
    Step();
  }
  // Steps until `done` holds; false when `seconds` of wall time pass first (what crosses
  // the network is bounded by the clock, not by frames).
  template <class F>
  static bool WallUntil(F done, double seconds) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
      if (done()) return true;
      Step();
    }
    return done();
  }
  static std::shared_ptr<SessionControllerCBD> Controller() {
    return std::dynamic_pointer_cast<SessionControllerCBD>(SessionManager::_sessionController);
  }
  static int Players() {
    auto room = NetworkService::CurrentRoom();
    return room ? room->PlayerCount : 0;
  }
  static bool LocalHas(const char* key) { return NetworkService::LocalPlayer().CustomProperties().count(key) > 0; }
  static glm::vec3 Turned(const glm::quat& q) { return q * glm::vec3(0, 0, 1); }
};

TEST_F(SessionControllerTest, ThePresenterLeadsItsFollowersAndFollowersCannotForgeItsCalls) {
  StartViewer();
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; })) << (errors.empty() ? "" : errors.front());
  ASSERT_TRUE(NetworkService::IsMasterClient());
  auto controller = Controller();
  ASSERT_NE(controller, nullptr);
  EXPECT_EQ(controller->ActiveType(), SessionControllerModuleType::Host);
  EXPECT_TRUE(SessionControllerBase::IsPresenter());  // a Sticky room: the master presents

  auto& b = AddPeer("u2");
  auto& c = AddPeer("u3");
  ASSERT_TRUE(PeerJoins(b));
  // A newcomer gets the pano at once, before the periodic sync would send it.
  ASSERT_TRUE(StepUntil([&] { return b.Called("1:LoadPano:p1:1"); }, 1.4));
  ASSERT_TRUE(PeerJoins(c));
  ASSERT_TRUE(StepUntil([] { return Players() == 3; }, 5));

  // The gaze goes out ten times a second as longitude and latitude.
  cameraForward = glm::normalize(glm::vec3(1, 0, 1));
  b.events.clear();
  auto gazesSent = [] {
    auto& raised = NetworkService::RaisedEvents();
    return std::count_if(raised.begin(), raised.end(), [](auto& e) { return e.eventCode == NetClient::HostHeadRotation; });
  };
  const auto gazesBefore = gazesSent();
  Step(100);  // 1.67 s
  // Counted where they leave, on the stepped clock; the relay may still carry the last few.
  const auto gazes = gazesSent() - gazesBefore;
  EXPECT_GE(gazes, 14);
  EXPECT_LE(gazes, 19);
  ASSERT_TRUE(StepUntil([&] { return b.Count(NetClient::HostHeadRotation) >= gazes; }, 3));
  auto& last = *std::find_if(b.events.rbegin(), b.events.rend(), [](auto& e) { return e.Code == NetClient::HostHeadRotation; });
  EXPECT_NEAR(std::get<float>(last.CustomData.at("x")), 45.0f, 0.01f);
  EXPECT_NEAR(std::get<float>(last.CustomData.at("y")), 0.0f, 0.01f);
  // And the pano every 1.5 s, as a remote call and event 3, with the video time.
  ASSERT_TRUE(StepUntil([&] { return b.Count(NetClient::SyncPano) >= 1; }, 1));
  ASSERT_TRUE(StepUntil([&] { return b.client.CurrentRoom()->CustomProperties.count("videoTime") > 0; }, 1));
  EXPECT_FLOAT_EQ(std::get<float>(b.client.CurrentRoom()->CustomProperties.at("videoTime")), 0.0f);  // a still pano

  // The presenter selects a pano: everyone is told at once, with the angle to land at (a
  // warp's one-shot angle before the pano's own).
  gallery->Panoramics[1]->SetLandingAngle(40.0);
  gallery->Panoramics[1]->SetLandingAngleOverride(75);
  b.calls.clear();
  SessionContentLink::LoadPanoramic(gallery->Panoramics[1], true, false);
  ASSERT_TRUE(StepUntil([&] { return b.Called("1:LoadPano:p2:1") && c.Called("1:LoadPano:p2:1") && b.Count(NetClient::LoadPano) == 1; }, 2));
  ASSERT_TRUE(StepUntil([&] {
    auto& props = b.client.CurrentRoom()->CustomProperties;
    auto it = props.find("LandingAngle");
    return it != props.end() && it->second == engine::rooms::Value{75.0f};
  }, 2)) << "the room's landing angle";
  auto& relayed = *std::find_if(b.events.rbegin(), b.events.rend(), [](auto& e) { return e.Code == NetClient::LoadPano; });
  EXPECT_EQ(std::get<std::string>(relayed.CustomData.at("id")), "p2");

  // A follower's forged calls change nothing: "LoadPano" from a player who does not lead.
  loaded.clear();
  ASSERT_TRUE(c.client.Rpc(1, "LoadPano", engine::rooms::RpcTarget::All, {std::string("p3")}));
  // It cannot give itself a temporary takeover either, nor the master role.
  ASSERT_TRUE(c.client.SetLocalPlayerProperties({{"TempTakeover", int32_t{1}}, {"presenterMode", true}}));
  ASSERT_TRUE(c.client.Rpc(1, "LoadPano", engine::rooms::RpcTarget::All, {std::string("p3")}));
  c.client.SetMasterClient(c.Actor());  // the keeper takes that from the master only
  Step(60);
  EXPECT_TRUE(loaded.empty()) << loaded.front();
  EXPECT_EQ(viewed->Id(), "p2");
  EXPECT_TRUE(NetworkService::IsMasterClient());

  // A follower asks the presenter to change the pano: the presenter's module obeys and
  // takes the others along; an unknown pano changes nothing.
  ASSERT_TRUE(c.client.RaiseEvent(NetClient::ChangePanoRequest, {{"pano", std::string("nowhere")}}, {}, true));
  ASSERT_TRUE(c.client.RaiseEvent(NetClient::ChangePanoRequest, {{"pano", std::string("p1")}}, {}, true));
  ASSERT_TRUE(StepUntil([&] { return viewed->Id() == "p1" && b.Called("1:LoadPano:p1:1"); }, 3));
  EXPECT_EQ(loaded, std::vector<std::string>{"id p1"});
  loaded.clear();

  // A follower asks for a temporary takeover: the master grants it through the keeper, to
  // one follower at a time, and the follower's selection then leads, the master included.
  ASSERT_TRUE(c.client.SetLocalPlayerProperties({{"TempTakeover", Value{}}, {"presenterMode", Value{}}}));
  ASSERT_TRUE(c.client.Rpc(1, "RequestTempTakeover", engine::rooms::RpcTarget::MasterClient, {}));
  ASSERT_TRUE(StepUntil([&] { return c.client.LocalPlayer().CustomProperties.count("TempTakeover") > 0; }, 3));
  ASSERT_TRUE(b.client.Rpc(1, "RequestTempTakeover", engine::rooms::RpcTarget::MasterClient, {}));
  Step(30);
  EXPECT_EQ(b.client.LocalPlayer().CustomProperties.count("TempTakeover"), 0u) << "a second one at the same time";
  ASSERT_TRUE(c.client.Rpc(1, "LoadPano", engine::rooms::RpcTarget::Others, {std::string("p3")}));
  ASSERT_TRUE(StepUntil([&] { return viewed->Id() == "p3"; }, 3));
  EXPECT_EQ(loaded, std::vector<std::string>{"forced p3"});
  // The master's selection is relayed on to the others, and the takeover, used, is taken back.
  ASSERT_TRUE(StepUntil([&] { return b.Called("1:LoadPano:p3:1"); }, 2));
  ASSERT_TRUE(StepUntil([&] { return c.client.LocalPlayer().CustomProperties.count("TempTakeover") == 0; }, 3));
  loaded.clear();
  ASSERT_TRUE(c.client.Rpc(1, "LoadPano", engine::rooms::RpcTarget::Others, {std::string("p2")}));
  Step(30);
  EXPECT_TRUE(loaded.empty()) << "a used takeover leads no more";

  // A tour the master moves to is written to the room.
  SessionContentLink::E_OnGalleryChanged(gallery, MakeGallery("G2", {"r1"}, FollowMode::Sticky));
  ASSERT_TRUE(StepUntil([&] {
    auto& props = b.client.CurrentRoom()->CustomProperties;
    auto it = props.find("galleryId");
    return it != props.end() && it->second == Value{std::string("G2")};
  }, 2)) << "the room's gallery";

  // A follower asks for the master role: the master hands it over and stops presenting.
  ASSERT_TRUE(b.client.Rpc(1, "AssignNewMasterClient", engine::rooms::RpcTarget::MasterClient, {}));
  ASSERT_TRUE(StepUntil([&] { return b.client.IsMasterClient() && controller->ActiveType() == SessionControllerModuleType::Client; }, 3));
  EXPECT_FALSE(SessionControllerBase::IsPresenter());
  EXPECT_EQ(std::get<int32_t>(NetworkService::CurrentRoom()->CustomProperties.at("followMode")), 3);
  EXPECT_TRUE(warpsLocked);
  EXPECT_FALSE(contentLocked);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SessionControllerTest, AFollowerTurnsAndLoadsWithItsPresenterOnly) {
  auto& presenter = AddPeer("u2");
  ASSERT_TRUE(presenter.client.CreateRoom("G1", StickyRoom("p1")));
  ASSERT_TRUE(StepUntil([&] { return presenter.client.InRoom(); }, 5));
  ASSERT_TRUE(presenter.client.SetLocalPlayerProperties({{"presenterMode", true}}));
  auto& other = AddPeer("u3");
  ASSERT_TRUE(PeerJoins(other));

  StartViewer();
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom && Players() == 3; }));
  auto controller = Controller();
  ASSERT_EQ(controller->ActiveType(), SessionControllerModuleType::Client);
  EXPECT_GE(hudHides, 1);
  EXPECT_TRUE(warpsLocked);      // Sticky: no warps
  EXPECT_FALSE(contentLocked);   // but content may be chosen
  EXPECT_TRUE(headLocked);       // the phone follower turns with the presenter

  // The presenter's pano and gaze are followed.
  loaded.clear();
  ASSERT_TRUE(presenter.client.Rpc(1, "LoadPano", engine::rooms::RpcTarget::Others, {std::string("p2")}));
  ASSERT_TRUE(presenter.client.RaiseEvent(NetClient::HostHeadRotation, {{"x", 90.0f}, {"y", 30.0f}}, {}, true));
  // So is the spot it points at.
  ASSERT_TRUE(presenter.client.RaiseEvent(NetClient::SpotHoverIn, {{"SpotType", int32_t{1}}, {"Id", std::string("s1")}}, {}, true));
  ASSERT_TRUE(StepUntil([&] { return viewed->Id() == "p2" && glm::length(Turned(hostRotation) - glm::vec3(0, 0, 1)) > 0.1f; }, 3));
  ASSERT_TRUE(StepUntil([&] { return !hovers.empty(); }, 2));
  EXPECT_EQ(hovers, std::vector<std::string>{"in 1 s1"});
  EXPECT_EQ(loaded, std::vector<std::string>{"forced p2"});
  glm::vec3 expected = Varnok::Vector3Extensions::CylindricalToCartesian(glm::vec3(90, 30, 1));
  EXPECT_NEAR(glm::length(Turned(hostRotation) - expected), 0.0f, 1e-3f);

  // Another follower's forged load, gaze and room move are ignored; the tour it names is
  // on the device, so only the sender's standing refuses the move.
  auto elsewhere = MakeGallery("G9", {"q1"}, FollowMode::Sticky);
  auto looked = std::make_shared<bool>(false);
  SessionContentLink::FindGallery = [elsewhere, looked](const std::string& id) {
    *looked = true;
    return id == "G9" ? elsewhere : nullptr;
  };
  auto before = hostRotation;
  ASSERT_TRUE(other.client.SetLocalPlayerProperties({{"presenterMode", true}}));
  ASSERT_TRUE(other.client.Rpc(1, "LoadPano", engine::rooms::RpcTarget::Others, {std::string("p3")}));
  ASSERT_TRUE(other.client.Rpc(1, "ChangeRoom", engine::rooms::RpcTarget::Others, {std::string("G9")}));
  ASSERT_TRUE(other.client.RaiseEvent(NetClient::HostHeadRotation, {{"x", -90.0f}, {"y", 0.0f}}, {}, true));
  ASSERT_TRUE(other.client.RaiseEvent(NetClient::SpotHoverIn, {{"SpotType", int32_t{2}}, {"Id", std::string("s2")}}, {}, true));
  // A hover without an id is dropped, whoever sends it.
  ASSERT_TRUE(presenter.client.RaiseEvent(NetClient::SpotHoverOut, {{"SpotType", int32_t{1}}}, {}, true));
  // A gaze without a latitude is dropped too.
  ASSERT_TRUE(presenter.client.RaiseEvent(NetClient::HostHeadRotation, {{"x", 10.0f}}, {}, true));
  Step(60);
  EXPECT_EQ(viewed->Id(), "p2");
  EXPECT_EQ(loaded.size(), 1u);
  EXPECT_EQ(Turned(hostRotation), Turned(before));
  EXPECT_EQ(hovers, std::vector<std::string>{"in 1 s1"});
  EXPECT_EQ(SessionManager::Instance()->ChangingRoom(), false);
  EXPECT_FALSE(*looked) << "the forged move was weighed as the master's";

  // The follow mode changes while following: the locks follow it.
  ASSERT_TRUE(presenter.client.SetRoomProperties({{"followMode", int32_t{0}}}));
  ASSERT_TRUE(StepUntil([&] { return contentLocked; }, 3));
  EXPECT_TRUE(warpsLocked);
  ASSERT_TRUE(presenter.client.SetRoomProperties({{"followMode", int32_t{2}}}));
  ASSERT_TRUE(StepUntil([&] { return !contentLocked && !warpsLocked; }, 3));
  // FreeRoam: the presenter's loads are ignored.
  ASSERT_TRUE(presenter.client.Rpc(1, "LoadPano", engine::rooms::RpcTarget::Others, {std::string("p3")}));
  Step(30);
  EXPECT_EQ(viewed->Id(), "p2");

  // Back to Sticky: the phone's temporary takeover. The button asks the master, whose grant
  // unlocks the follower; its next pano leads everyone and ends the takeover.
  ASSERT_TRUE(presenter.client.SetRoomProperties({{"followMode", int32_t{3}}}));
  ASSERT_TRUE(StepUntil([&] { return warpsLocked; }, 3));
  presenter.client.RegisterView(1, [&](const std::string& m, const std::vector<Value>&, const engine::rooms::PlayerState* s) {
    presenter.calls.push_back(m);
    if (m == "RequestTempTakeover" && s) presenter.client.GrantTempTakeover(s->ActorNumber, true);
    if (m == "LoadPano") presenter.calls.push_back("LoadPano from " + std::to_string(s ? s->ActorNumber : 0));
  });
  auto button = TempTakeoverButton::Find();
  ASSERT_NE(button, nullptr);
  EXPECT_TRUE(button->visible);
  button->Click();
  ASSERT_TRUE(StepUntil([&] { return LocalHas("TempTakeover"); }, 3));
  ASSERT_TRUE(StepUntil([&] { return !warpsLocked && !headLocked && button->enabledState; }, 1));
  SessionContentLink::LoadPanoramic(gallery->Panoramics[2], true, false);
  int me = NetworkService::LocalPlayer().ActorNumber;
  ASSERT_TRUE(StepUntil([&] {
    return std::find(presenter.calls.begin(), presenter.calls.end(), "LoadPano from " + std::to_string(me)) != presenter.calls.end() &&
           presenter.Count(NetClient::LoadPano) == 1;
  }, 3));
  ASSERT_TRUE(StepUntil([&] { return !LocalHas("TempTakeover") && warpsLocked && headLocked; }, 3));
  EXPECT_FALSE(button->enabledState);
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SessionControllerTest, MarksShowForSixSecondsOnTheSamePanoAtMostEveryThreeSeconds) {
  StartViewer();
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; }));
  auto marks = MarkController::Find();
  ASSERT_NE(marks, nullptr);
  std::vector<std::weak_ptr<engine::Object>> shown;
  MarkController::E_MarkShown.Add([&](const std::shared_ptr<engine::Object>& o) { shown.push_back(o); });

  // Alone in the room, at the very start: the own mark shows, no event goes out.
  marks->PlaceMarkAt(glm::vec3(0, 0, 1.5f));
  double firstAt = engine::Time::time();
  ASSERT_EQ(shown.size(), 1u);
  EXPECT_EQ(NetworkService::RaisedEvents().size(), 0u);

  auto& b = AddPeer("u2");
  auto& web = AddPeer("u3");
  ASSERT_TRUE(PeerJoins(b));
  ASSERT_TRUE(PeerJoins(web));
  ASSERT_TRUE(StepUntil([] { return Players() == 3; }, 5));
  ASSERT_TRUE(b.client.SetLocalPlayerProperties({{"panoId", std::string("p1")}}));
  // 3 s after the last: shown, sent as a call and as event 4; again at once: dropped.
  while (engine::Time::time() < firstAt + 3.05) Step();
  marks->PlaceMarkAt(glm::vec3(1.5f, 0, 0));
  EXPECT_EQ(shown.size(), 2u);
  marks->PlaceMarkAt(glm::vec3(0, 1.5f, 0));
  EXPECT_EQ(shown.size(), 2u);
  // (The mark placed alone may still be on its way through the keeper when b starts to
  // join, so b is asked only about the two placed since.)
  auto marksAt = [&](glm::vec3 at) {
    return std::count_if(b.marks.begin(), b.marks.end(), [&](auto& m) { return glm::length(m - at) < 1e-5f; });
  };
  ASSERT_TRUE(StepUntil([&] { return marksAt(glm::vec3(1.5f, 0, 0)) == 1 && b.Count(NetClient::MarkPlacement) == 1; }, 5))
      << b.marks.size() << " " << b.Count(NetClient::MarkPlacement) << " " << shown.size();
  Step(30);
  EXPECT_EQ(marksAt(glm::vec3(1.5f, 0, 0)), 1);
  EXPECT_EQ(marksAt(glm::vec3(0, 1.5f, 0)), 0);
  EXPECT_EQ(b.Count(NetClient::MarkPlacement), 1);
  auto& e4 = *std::find_if(b.events.begin(), b.events.end(), [](auto& e) { return e.Code == NetClient::MarkPlacement; });
  EXPECT_NEAR(std::get<float>(e4.CustomData.at("x")), 90.0f, 1e-3f);

  // A peer's mark on the same pano shows; the system's own event form does not show twice.
  ASSERT_TRUE(b.client.Rpc(2, "PlaceMark", engine::rooms::RpcTarget::Others, {glm::vec3(0, 1.5f, 0)}));
  ASSERT_TRUE(b.client.RaiseEvent(NetClient::MarkPlacement, {{"x", 0.0f}, {"y", 90.0f}}, {}, true));
  ASSERT_TRUE(StepUntil([&] { return shown.size() == 3; }, 3));
  // A web peer's mark: "lon"/"lat" as text, at radius 1; a number instead of text shows nothing.
  ASSERT_TRUE(web.client.RaiseEvent(NetClient::MarkPlacement, {{"lon", 90.0f}, {"lat", std::string("0")}}, {}, true));
  ASSERT_TRUE(web.client.RaiseEvent(NetClient::MarkPlacement, {{"lon", std::string("90")}, {"lat", std::string("0")}}, {}, true));
  ASSERT_TRUE(StepUntil([&] { return shown.size() == 4; }, 3));
  auto webMark = shown[3].lock();
  ASSERT_NE(webMark, nullptr);
  EXPECT_NEAR(glm::length(webMark->position() - glm::vec3(1, 0, 0)), 0.0f, 1e-4f);
  // A peer's calls are pano-checked; web marks are neither rate-limited nor pano-checked
  // (the web peer keeps no "panoId"), so one at once after the last shows.
  ASSERT_TRUE(b.client.SetLocalPlayerProperties({{"panoId", std::string("p2")}}));
  ASSERT_TRUE(StepUntil([&] {
    auto* seen = NetworkService::FindPlayer(b.Actor());
    return seen && SharedExperienceNetExtensions::GetPanoId(*seen) == "p2";
  }, 3));
  Step(200);  // > 3 s: not b's own rate that drops its call
  ASSERT_TRUE(b.client.Rpc(2, "PlaceMark", engine::rooms::RpcTarget::Others, {glm::vec3(0, 1.5f, 0)}));
  Step(30);
  EXPECT_EQ(shown.size(), 4u);
  ASSERT_TRUE(web.client.RaiseEvent(NetClient::MarkPlacement, {{"lon", std::string("x")}, {"lat", std::string("0")}}, {}, true));
  ASSERT_TRUE(web.client.RaiseEvent(NetClient::MarkPlacement, {{"lon", std::string("180")}, {"lat", std::string("0")}}, {}, true));
  ASSERT_TRUE(StepUntil([&] { return shown.size() == 6; }, 3));
  EXPECT_NEAR(glm::length(shown[4].lock()->position() - glm::vec3(0, 0, 1)), 0.0f, 1e-4f);  // unparsable: 0, 0
  EXPECT_NEAR(glm::length(shown[5].lock()->position() - glm::vec3(0, 0, -1)), 0.0f, 1e-4f);

  // Each mark goes 6 s after it appeared.
  double madeAt = engine::Time::time();
  while (engine::Time::time() < madeAt + 5.8) Step();
  EXPECT_NE(shown[4].lock(), nullptr);
  Step(30);
  EXPECT_EQ(shown[4].lock(), nullptr);
  EXPECT_EQ(shown[0].lock(), nullptr);
}

TEST_F(SessionControllerTest, AnyoneTalkingDucksTheMusicAndAFailedSwitchOnRollsBack) {
  SessionContentLink::IsHeadsetPlugged = [] { return true; };
  StartViewer();
  // The voice connection stood in for: a voice room that comes when the test says.
  bool voiceRoom = false, transmitting = false;
  VoiceLink::JoinedVoiceRoom = [&] { return voiceRoom; };
  VoiceLink::SetTransmit = [&](bool on) { transmitting = on; };
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; }));
  auto& b = AddPeer("u2");
  ASSERT_TRUE(PeerJoins(b));
  ASSERT_TRUE(StepUntil([] { return Players() == 2; }, 5));
  auto& base = Controller()->Base();

  // A peer talks: music and video go silent until it stops.
  ASSERT_TRUE(b.client.SetLocalPlayerProperties({{"VoIP_sending", int32_t{1}}}));
  ASSERT_TRUE(StepUntil([] { return SessionControllerBase::IsAnyoneTalking; }, 3));
  ASSERT_EQ(music.size(), 1u);
  EXPECT_EQ(music[0], std::make_pair(0.0f, true));
  EXPECT_EQ(video.back(), 0.0f);

  // The voice room never comes: the switch-on gives up with a toast, nothing changes.
  base.ToggleVoip();
  Step(60 * 12);
  EXPECT_FALSE(base.VoipEnabled());
  EXPECT_FALSE(LocalHas("VoIP_sending"));

  // A failure after "VoIP_sending" was written takes it back.
  voiceRoom = true;
  auto key = SessionControllerBase::E_VoipStateChanged.Add([](bool) { throw std::runtime_error("button gone"); });
  base.EnableVoip();
  Step(30);
  EXPECT_FALSE(base.VoipEnabled());
  EXPECT_FALSE(transmitting);
  EXPECT_FALSE(LocalHas("VoIP_sending"));
  SessionControllerBase::E_VoipStateChanged.Remove(key);

  // It works: the local player talks too; the music stays down until both stop.
  base.EnableVoip();
  ASSERT_TRUE(StepUntil([&] { return base.VoipEnabled(); }, 2));
  EXPECT_TRUE(transmitting);
  ASSERT_TRUE(StepUntil([&] {
    auto* me = b.client.CurrentRoom()->Player(1);
    return me && me->CustomProperties.count("VoIP_sending");
  }, 3));
  ASSERT_TRUE(b.client.SetLocalPlayerProperties({{"VoIP_sending", Value{}}}));
  Step(30);
  EXPECT_TRUE(SessionControllerBase::IsAnyoneTalking);
  EXPECT_EQ(music.size(), 1u);
  base.DisableVoip();
  ASSERT_TRUE(StepUntil([] { return !SessionControllerBase::IsAnyoneTalking; }, 3));
  EXPECT_EQ(music.back(), std::make_pair(1.0f, false));
  EXPECT_EQ(video.back(), 1.0f);
}

namespace {
// A second of a 440 Hz tone as a 48 kHz mono 16-bit WAV file.
void WriteTone(const std::string& path) {
  std::vector<int16_t> pcm(48000);
  for (size_t i = 0; i < pcm.size(); ++i) pcm[i] = static_cast<int16_t>(12000 * std::sin(2 * M_PI * 440 * i / 48000.0));
  auto u32 = [](std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff); };
  auto u16 = [](std::string& s, uint16_t v) { s += static_cast<char>(v & 0xff); s += static_cast<char>(v >> 8); };
  std::string w = "RIFF";
  u32(w, 36 + pcm.size() * 2);
  w += "WAVEfmt ";
  u32(w, 16); u16(w, 1); u16(w, 1); u32(w, 48000); u32(w, 96000); u16(w, 2); u16(w, 16);
  w += "data";
  u32(w, pcm.size() * 2);
  w.append(reinterpret_cast<const char*>(pcm.data()), pcm.size() * 2);
  std::ofstream(path, std::ios::binary) << w;
}
double Rms(const std::vector<float>& s) {
  double sum = 0;
  for (float v : s) sum += double(v) * v;
  return s.empty() ? 0 : std::sqrt(sum / s.size());
}
}  // namespace

TEST_F(SessionControllerTest, SpeechFromAFileFedMicrophoneReachesTheOthersAndTheirsIsMixedHere) {
  // What this device plays is read back from the output, on SDL's dummy driver.
  using engine::audio::AudioOutput;
  AudioOutput::Reset();
  setenv("SDL_AUDIODRIVER", "dummy", 1);
  struct ResetOutput {
    ~ResetOutput() { AudioOutput::Reset(); }
  } resetOutput;
  std::string wav = temp.path() + "/speech.wav";
  WriteTone(wav);
  VoiceChat::MakeMicrophone = [wav] { return std::make_unique<engine::audio::FileMicrophone>(wav); };
  SessionContentLink::IsHeadsetPlugged = [] { return true; };
  StartViewer();
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; }));
  auto& b = AddPeer("u2");
  ASSERT_TRUE(PeerJoins(b));
  ASSERT_TRUE(StepUntil([] { return Players() == 2; }, 5));

  // The other device's voice link: it hears the viewer's frames and sends its own.
  const std::string root = engine::rooms::protocol::Root("panoviewer", "3", "Eu");
  engine::rooms::MqttConnection voice;
  auto settings = b.client.settings().broker;
  ASSERT_TRUE(voice.Start(settings, "u2-voice", std::nullopt));
  ASSERT_TRUE(StepUntil([&] { return voice.connected(); }, 5));
  voice.Subscribe(VoiceChat::VoiceTopic(root, "u1", "G1"), 0);
  engine::audio::VoiceDecoder decoder;
  std::vector<float> heard;
  auto listen = [&] {
    for (auto& in : voice.Poll())
      if (in.kind == engine::rooms::MqttConnection::Incoming::Kind::Message) {
        auto pcm = decoder.Decode(reinterpret_cast<const uint8_t*>(in.payload.data()), in.payload.size());
        for (auto v : pcm) heard.push_back(v / 32768.0f);
      }
  };

  auto& base = Controller()->Base();
  base.ToggleVoip();
  ASSERT_TRUE(StepUntil([&] { listen(); return base.VoipEnabled() && heard.size() > 24000; }, 5)) << heard.size();
  EXPECT_GT(Rms(heard), 0.1);  // the tone, not silence
  EXPECT_TRUE(SessionControllerBase::IsAnyoneTalking || StepUntil([] { return SessionControllerBase::IsAnyoneTalking; }, 2));

  // The other talks: its frames are mixed into this device's sound, and the music is down.
  ASSERT_TRUE(b.client.SetLocalPlayerProperties({{"VoIP_sending", int32_t{1}}}));
  engine::audio::VoiceEncoder encoder;
  std::vector<std::vector<uint8_t>> packets;  // half a second of a 300 Hz tone
  for (int f = 0; f < 25; ++f) {
    std::vector<int16_t> frame(engine::audio::kVoiceFrameSamples);
    for (size_t i = 0; i < frame.size(); ++i)
      frame[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 300 * (f * frame.size() + i) / 48000.0));
    packets.push_back(encoder.Encode(frame.data()));
    ASSERT_FALSE(packets.back().empty());
  }
  const auto& packet = packets[10];
  // A broker user who is not seated in the room is not heard.
  engine::rooms::MqttConnection stranger;
  auto s4 = settings;
  s4.username = "u4";
  s4.password = broker.Password("u4");
  ASSERT_TRUE(stranger.Start(s4, "u4-voice", std::nullopt));
  ASSERT_TRUE(StepUntil([&] { return stranger.connected(); }, 5));
  for (int i = 0; i < 20; ++i)
    stranger.Publish(VoiceChat::VoiceTopic(root, "u4", "G1"), std::string(packet.begin(), packet.end()), 0, false);
  Step(20);
  base.DisableVoip();
  // The switch-off chime plays out on the device first.
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  Step(10);
  ASSERT_TRUE(AudioOutput::Open());
  AudioOutput::StartCapture();
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  Step(10);
  auto quiet = AudioOutput::TakeCaptured();
  EXPECT_FALSE(quiet.empty());
  EXPECT_LT(Rms(quiet), 0.01);
  for (auto& p : packets) {
    voice.Publish(VoiceChat::VoiceTopic(root, "u2", "G1"), std::string(p.begin(), p.end()), 0, false);
    Step();
  }
  // The half second of tone is heard as the device plays it.
  std::vector<float> mixed;
  double loudest = 0;
  for (int i = 0; i < 300 && loudest <= 0.05; ++i) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    Step();
    auto more = AudioOutput::TakeCaptured();
    mixed.insert(mixed.end(), more.begin(), more.end());
    for (size_t at = 0; at + 4800 <= mixed.size(); at += 4800)
      loudest = std::max(loudest, Rms({mixed.begin() + at, mixed.begin() + at + 4800}));
  }
  EXPECT_GT(loudest, 0.05) << mixed.size();
  ASSERT_FALSE(music.empty());
  EXPECT_EQ(music.back(), std::make_pair(0.0f, true));
  voice.Stop();
  stranger.Stop();
}

TEST_F(SessionControllerTest, APresentersPointerAndDrawingShowOnAFollowerAndItsLineExpires) {
  // The presenter: another device with a pointer of its own, made through its own client.
  auto& presenter = AddPeer("u2");
  presenter.client.SetInstantiateHandlers(
      [&presenter](const std::string& name, const glm::vec3&, const glm::quat&, uint8_t, int viewId,
                   const engine::rooms::PlayerState* s) {
        if (name == AvatarPointer::TemplateName) AvatarPointer::OnInstantiated(presenter.client, viewId, s ? s->ActorNumber : 0);
      },
      [&presenter](int viewId, const engine::rooms::PlayerState* s) {
        AvatarPointer::OnDestroyed(presenter.client, viewId, s ? s->ActorNumber : 0);
      });
  presenter.client.SetInterestGroups({AvatarPointer::InterestGroup}, {});
  ASSERT_TRUE(presenter.client.CreateRoom("G1", StickyRoom("p1")));
  ASSERT_TRUE(WallUntil([&] { return presenter.client.InRoom(); }, 5));
  ASSERT_NE(AvatarPointer::CreateLocal(presenter.client), 0);
  ASSERT_EQ(AvatarPointer::All(&presenter.client).size(), 1u);
  auto pointer = AvatarPointer::All(&presenter.client).front();
  ASSERT_TRUE(pointer->m_isLocalPointer);
  auto hand = pointer->gameObject()->parent();
  hand->localRotation = engine::Euler(0, -20, 0);
  pointer->Enable();
  pointer->UpdateColor(2);  // red
  pointer->StartPointerDrawing();

  // The follower: this viewer in a headset edition joins later and gets the pointer from
  // the room; its own pointer reaches the presenter.
  StartViewer(SessionEdition::NVW);
  ASSERT_TRUE(WallUntil([] { return State() == NetStateType::InRoom && Players() == 2; }, 20));
  std::shared_ptr<AvatarPointer> copy;
  ASSERT_TRUE(WallUntil(
      [&] {
        for (auto& p : AvatarPointer::All(&NetworkService::Client()))
          if (p->OwnerActor() == presenter.Actor()) copy = p;
        return copy != nullptr;
      },
      5));
  EXPECT_FALSE(copy->m_isLocalPointer);
  ASSERT_TRUE(WallUntil([&] { return copy->BeamVisible() && copy->IsDrawing() && copy->ColorIndex == 2; }, 5));
  ASSERT_TRUE(WallUntil([&] { return AvatarPointer::All(&presenter.client).size() == 2; }, 5));
  EXPECT_FALSE(LocalHas(SessionControllerBase_Oculus::IS_DRAWING_KEY));  // the follower draws nothing itself

  // A third player can neither turn, remove nor make the presenter's pointer: calls on its
  // view, its destruction and a pointer in its view range count only from its owner.
  auto& other = AddPeer("u3");
  ASSERT_TRUE(PeerJoins(other));
  ASSERT_TRUE(WallUntil([] { return Players() == 3; }, 5));
  engine::rooms::MqttConnection raw;
  auto settings = other.client.settings().broker;
  ASSERT_TRUE(raw.Start(settings, "u3-raw", std::nullopt));
  ASSERT_TRUE(WallUntil([&] { return raw.connected(); }, 5));
  const std::string root = engine::rooms::protocol::Root("panoviewer", "3", "Eu");
  const int forgedView = copy->ViewId() + 1;  // in the presenter's range
  const nlohmann::json forgedMake{{"c", engine::rooms::protocol::kInstantiateEventCode}, {"a", other.Actor()}, {"g", 1},
                                  {"d", {{"t", AvatarPointer::TemplateName}, {"v", forgedView}, {"g", 1}}}};
  raw.Publish(engine::rooms::protocol::EventTopic(root, "u3", "G1", "all"), forgedMake.dump(), 1, false);
  ASSERT_TRUE(other.client.DestroyInstance(copy->ViewId()));
  const auto forging = std::chrono::steady_clock::now();
  float farthest = 0;
  while (std::chrono::steady_clock::now() - forging < std::chrono::milliseconds(700)) {
    other.client.Rpc(copy->ViewId(), AvatarPointer::PoseMethod, engine::rooms::RpcTarget::Others,
                     {glm::vec3(0), glm::vec3(0, 90, 0), true}, AvatarPointer::InterestGroup, false);
    Step();
    if (!engine::IsAlive(copy)) break;
    farthest = std::max(farthest, std::abs(engine::WrapPitch(engine::EulerAngles(copy->gameObject()->parent()->rotation()).y)));
  }
  ASSERT_TRUE(engine::IsAlive(copy));
  EXPECT_LT(farthest, 25.0f);  // only the presenter's -20 degrees
  EXPECT_EQ(AvatarPointer::Find(NetworkService::Client(), forgedView), nullptr);
  raw.Stop();

  // The presenter sweeps its hand from -20 to 20 degrees over a second and a half; the copy
  // turns with it and draws the same arc, 10 units away.
  const auto sweepStart = std::chrono::steady_clock::now();
  for (double t = 0; t < 1.5;) {
    t = std::chrono::duration<double>(std::chrono::steady_clock::now() - sweepStart).count();
    hand->localRotation = engine::Euler(0, static_cast<float>(-20 + 40 * std::min(t / 1.5, 1.0)), 0);
    Step();
  }
  auto degreesApart = [&] {
    const glm::vec3 a = glm::normalize(copy->BeamTarget()), b = glm::normalize(pointer->BeamTarget());
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b), -1.0f, 1.0f)));
  };
  ASSERT_TRUE(WallUntil([&] { return degreesApart() < 0.5f; }, 3)) << degreesApart();
  ASSERT_TRUE(engine::IsAlive(copy->m_drawer) && copy->m_drawer->m_lineRenderer);
  const auto& points = copy->m_drawer->m_lineRenderer->positions();
  ASSERT_GE(points.size(), 5u);
  EXPECT_LT(points.front().x, -2.0f);
  EXPECT_GT(points.back().x, 2.0f);
  for (auto& q : points) EXPECT_NEAR(glm::length(q), AvatarPointer::BeamLength, 0.2f);
  EXPECT_EQ(copy->m_drawer->m_lineRenderer->startColor, (engine::Color{1, 0, 0, 1}));

  // What the follower's camera shows: the copy's line, the presenter's own objects hidden.
  struct Rendering {
    engine::render::Renderer renderer{[] {
      engine::render::RendererConfig c;
      c.width = c.height = 64;
      return c;
    }()};
    Rendering() { engine::render::AttachToEngine(renderer); }
    ~Rendering() {
      engine::Engine::Get().Reset();  // the lines let go of their strips first
      engine::render::DetachFromEngine();
    }
  };
  auto rendering = std::make_unique<Rendering>();
  ASSERT_TRUE(rendering->renderer.Start());
  auto camera = engine::Object::Create("Camera")->AddComponent<engine::render::Camera>();
  camera->backgroundColor = {0, 0, 0, 1};
  pointer->Root()->SetActive(false);
  pointer->m_drawer->gameObject()->SetActive(false);
  // At -10 degrees, left of the centre: only the drawn line passes there.
  auto lineAt = [&] {
    Step();
    auto frame = rendering->renderer.ReadFrame();
    const uint8_t* p = frame.At(32 - 10, 32);
    return std::array<int, 3>{p[0], p[1], p[2]};
  };
  auto seen = lineAt();
  EXPECT_GT(seen[0], 200);
  EXPECT_LT(seen[1], 40);
  EXPECT_LT(seen[2], 40);

  // The presenter stops: so does the copy, and its line goes 10 to 11 s after its last point.
  pointer->StopDrawing();
  ASSERT_TRUE(WallUntil([&] { return !copy->IsDrawing(); }, 5));
  auto line = copy->m_drawer;
  EXPECT_TRUE(engine::IsAlive(line));
  EXPECT_TRUE(StepUntil([&] { return !engine::IsAlive(line); }, 12));
  seen = lineAt();
  EXPECT_LT(seen[0], 40) << "the line is gone from the picture";
  EXPECT_TRUE(copy->BeamVisible());
  rendering.reset();
}

TEST_F(SessionControllerTest, ALostLinkIsALeaveAndTheRestartedServiceSeatsBothSidesAgain) {
  // The viewer follows a presenter in a Sticky room.
  auto& presenter = AddPeer("u2");
  ASSERT_TRUE(presenter.client.CreateRoom("G1", StickyRoom("p1")));
  ASSERT_TRUE(StepUntil([&] { return presenter.client.InRoom(); }, 5));
  ASSERT_TRUE(presenter.client.SetLocalPlayerProperties({{"presenterMode", true}}));
  StartViewer();
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom && Players() == 2; }));
  auto controller = Controller();
  ASSERT_EQ(controller->ActiveType(), SessionControllerModuleType::Client);
  ASSERT_TRUE(warpsLocked);
  ASSERT_TRUE(headLocked);

  // The broker goes away and comes back: the viewer's lost link is a leave (its follower
  // locks go at once), and it finds its way back into the room by itself.
  ASSERT_TRUE(broker.RestartBroker());
  ASSERT_TRUE(WallUntil([] { return State() == NetStateType::NotConnected; }, 10));
  EXPECT_FALSE(warpsLocked);
  EXPECT_FALSE(headLocked);
  EXPECT_EQ(controller->ActiveType(), SessionControllerModuleType::Null);
  ASSERT_TRUE(WallUntil([&] { return presenter.client.stage() == RoomClient::Stage::Disconnected; }, 10));
  ASSERT_TRUE(presenter.client.ConnectUsingSettings());
  ASSERT_TRUE(WallUntil([&] { return presenter.client.stage() == RoomClient::Stage::OnMaster; }, 10));
  ASSERT_TRUE(presenter.client.JoinRoom("G1"));  // the same seat: the room came back with the broker
  ASSERT_TRUE(WallUntil([] { return State() == NetStateType::InRoom && Players() == 2; }, 30));
  EXPECT_EQ(broker.KeeperRestarts(), 0);
  EXPECT_EQ(presenter.client.LocalPlayer().ActorNumber, 1);
  EXPECT_TRUE(presenter.client.IsMasterClient());
  EXPECT_EQ(controller->ActiveType(), SessionControllerModuleType::Client);
  EXPECT_TRUE(warpsLocked);

  // The presenter's link drops for good: the viewer takes the master role and presents,
  // its locks gone, and its pano sync runs for whoever comes next.
  presenter.client.Disconnect();
  ASSERT_TRUE(WallUntil([] { return NetworkService::IsMasterClient(); }, 10));
  ASSERT_TRUE(StepUntil([&] { return controller->ActiveType() == SessionControllerModuleType::Host; }, 2));
  EXPECT_FALSE(warpsLocked);
  EXPECT_FALSE(headLocked);
  auto& next = AddPeer("u3");
  ASSERT_TRUE(PeerJoins(next));
  ASSERT_TRUE(StepUntil([&] { return next.Called("1:LoadPano:p1:" + std::to_string(NetworkService::LocalPlayer().ActorNumber)); }, 3));

  // Presenting when the link drops again: the rejoin mark is kept for the next room, and
  // the rejoined presenter leads again and drops the mark.
  ASSERT_TRUE(StepUntil([] { return SessionControllerBase::IsPresenter(); }, 3));
  ASSERT_TRUE(broker.RestartBroker());
  ASSERT_TRUE(WallUntil([] { return State() == NetStateType::NotConnected; }, 10));
  EXPECT_TRUE(LocalHas(SessionControllerBase::ReconnectPresenterKey));
  ASSERT_TRUE(WallUntil([] { return State() == NetStateType::InRoom; }, 30));
  ASSERT_TRUE(StepUntil([&] { return controller->ActiveType() == SessionControllerModuleType::Host &&
                                     !LocalHas(SessionControllerBase::ReconnectPresenterKey); }, 6));
  EXPECT_EQ(broker.KeeperRestarts(), 0);
}

TEST_F(SessionControllerTest, AMarkIsDrawnWhereItWasPlacedUntilItGoes) {
  StartViewer();
  ASSERT_TRUE(StepUntil([] { return State() == NetStateType::InRoom; }));
  auto marks = MarkController::Find();
  ASSERT_NE(marks, nullptr);
  struct Rendering {
    engine::render::Renderer renderer{[] {
      engine::render::RendererConfig c;
      c.width = c.height = 128;
      return c;
    }()};
    Rendering() { engine::render::AttachToEngine(renderer); }
    ~Rendering() {
      engine::Engine::Get().Reset();
      engine::render::DetachFromEngine();
    }
  };
  auto rendering = std::make_unique<Rendering>();
  ASSERT_TRUE(rendering->renderer.Start());
  auto camera = engine::Object::Create("Camera")->AddComponent<engine::render::Camera>();
  camera->backgroundColor = {0, 0, 0, 1};
  // Orange pixels in the middle of the picture.
  auto orange = [&] {
    Step();
    auto frame = rendering->renderer.ReadFrame();
    int n = 0;
    for (int y = 40; y < 88; ++y)
      for (int x = 40; x < 88; ++x) {
        const uint8_t* p = frame.At(x, y);
        n += p[0] > 200 && p[1] > 90 && p[1] < 190 && p[2] < 80;
      }
    return n;
  };
  EXPECT_EQ(orange(), 0);
  marks->PlaceMarkAt(glm::vec3(0, 0, 1.5f));  // straight ahead
  EXPECT_GT(orange(), 20) << "no mark drawn ahead";
  const double placed = engine::Time::time();
  while (engine::Time::time() < placed + 6.2) Step();
  EXPECT_EQ(orange(), 0) << "the mark outlived its 6 s";
  rendering.reset();
}
