// Shared sessions in the real viewer scene, with the sample tour's galleries from the local
// portal, on the local broker and room keeper; the other devices of the room are room
// clients in this process.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

#include "ScenesFixture.h"
#include "Networking/NetStates/NetStateManager.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "Networking/SessionManager.h"
#include "Networking/Voice/VoiceChat.h"
#include "engine/BackgroundDownloads.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/OpusCodec.h"
#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/Protocol.h"
#include "engine/rooms/RoomClient.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "foundation/Settings/DevSettings.h"
#include "foundation/android/HeadsetDetector.h"
#include "SampleTourPortal.h"
#include "records/LoginPlugin/UserInfo.h"
#include "support/TestBroker.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/widgets/ScrollViewContentManager.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"
#include "viewer/libraries/MainLibrary.h"
#include "viewer/sync/RemoteContentLoaderV2.h"

namespace {

using engine::rooms::RoomClient;
using Networking::NetworkService;
using Varnok::Pano::ContentManager;
using Clock = std::chrono::steady_clock;

const std::string kRoot = engine::rooms::protocol::Root("panoviewer", "3", "Eu");

// Another device in the room: a room client serviced with every frame.
struct Peer {
  RoomClient client;
  Peer(const testsupport::TestBroker& broker, const std::string& user) {
    engine::rooms::LoadClientSettings(broker.SettingsFile(user), client.settings());
  }
};

// Half a second of silence as a 48 kHz mono 16-bit WAV file: the microphone's input.
void WriteSilence(const std::string& path) {
  const uint32_t bytes = 48000;
  auto u32 = [](std::string& s, uint32_t v) { for (int i = 0; i < 4; ++i) s += static_cast<char>((v >> (8 * i)) & 0xff); };
  auto u16 = [](std::string& s, uint16_t v) { s += static_cast<char>(v & 0xff); s += static_cast<char>(v >> 8); };
  std::string w = "RIFF";
  u32(w, 36 + bytes);
  w += "WAVEfmt ";
  u32(w, 16); u16(w, 1); u16(w, 1); u32(w, 48000); u32(w, 96000); u16(w, 2); u16(w, 16);
  w += "data";
  u32(w, bytes);
  w.append(bytes, '\0');
  std::ofstream(path, std::ios::binary) << w;
}

double Rms(const std::vector<float>& s, size_t from, size_t count) {
  double sum = 0;
  for (size_t i = from; i < from + count && i < s.size(); ++i) sum += double(s[i]) * s[i];
  return count ? std::sqrt(sum / count) : 0;
}

// The pitch of the first note heard in interleaved stereo samples: 0 when all is silent.
double FirstNoteHz(const std::vector<float>& s) {
  const size_t channels = engine::audio::kChannels;
  size_t at = 0;
  while (at < s.size() && std::abs(s[at]) < 0.02f) at += channels;
  if (at >= s.size()) return 0;
  at += channels * (engine::audio::kSampleRate / 100);  // past the fade-in
  const size_t span = engine::audio::kSampleRate / 25;  // 40 ms, within the first note
  if (at + span * channels >= s.size()) return 0;
  int crossings = 0;
  for (size_t i = 1; i < span; ++i)
    crossings += (s[at + (i - 1) * channels] < 0) != (s[at + i * channels] < 0);
  return crossings / 2.0 / (static_cast<double>(span) / engine::audio::kSampleRate);
}

class SessionRoomTest : public ScenesTest {
 protected:
  SampleTourPortal sample;
  const std::string tour = sample.tour;
  tools::portal::PortalServer* portal = nullptr;
  testsupport::TestBroker broker{4};
  std::vector<std::unique_ptr<Peer>> peers;
  std::vector<float> mixed;  // what this device sounded like since the last TakeMixed
  int hook = 0;

  void SetUp() override {
    ScenesTest::SetUp();
    ASSERT_TRUE(broker.ok());
    portal = sample.Start();
    ASSERT_TRUE(portal);
    WriteAsset("Settings/AppSettings.json", sample.AppSettings());
    engine::PlayerPrefs::SetInt("TutorialFirstLaunch", 1);
    // No music: what is heard is the session's own sound.
    std::filesystem::remove(assets + "/Music/defaultBgm.mp3");
    // The viewer's room service account, as scripts/run gives it one.
    std::filesystem::copy_file(broker.SettingsFile("u1"), DataFile("roomService.json"));
    ASSERT_TRUE(NetworkService::LoadSettings(DataFile("roomService.json")));
    NetworkService::InstallFramePump(std::chrono::milliseconds(16));
    engine::audio::AudioOutput::Reset();
    engine::audio::AudioOutput::SetDeviceAllowed(false);
    hook = engine::Engine::Get().AddHook(engine::HookPhase::Input, [this] {
      for (auto& p : peers) {
        p->client.Service();
        if (p->client.HasPendingWork() && p->client.WaitForTraffic(std::chrono::milliseconds(10))) p->client.Service();
      }
      // One frame's worth of the output.
      std::vector<float> out(800 * engine::audio::kChannels);
      engine::audio::AudioOutput::Mix(out.data(), 800);
      mixed.insert(mixed.end(), out.begin(), out.end());
    });
    // Shared sessions off until the tour is open, as the developer panel's switch leaves them.
    Varnok::SettingsManager::CurrentDevSettings()->SetSharedExperienceEnabled(false);
    scenes::RegisterScenes();
  }
  void TearDown() override {
    engine::Engine::Get().RemoveHook(hook);
    engine::Engine::Get().Reset();
    peers.clear();
    sample.Stop();
    engine::net::BackgroundDownloads::Shutdown();
    native::android::SetHeadsetPlugged(-1);
    engine::audio::AudioOutput::Reset();
    ScenesTest::TearDown();
  }

  // Downloads, parsing and the broker run in real time, so waits are bounded by the clock.
  template <class F>
  static bool StepWithin(F done, std::chrono::seconds limit = std::chrono::seconds(60)) {
    const auto end = Clock::now() + limit;
    while (!done()) {
      if (Clock::now() > end) return done();
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }

  static std::shared_ptr<ContentManager> Manager() {
    return ContentManager::HasInstance() ? ContentManager::Instance() : nullptr;
  }
  static std::shared_ptr<Varnok::Pano::ViewableContent> Content(const std::string& id) {
    auto manager = Manager();
    return manager && manager->MainLibrary ? manager->MainLibrary->GetElement(id) : nullptr;
  }
  static std::string Viewed() {
    auto manager = Manager();
    return manager && manager->ViewedPano ? manager->ViewedPano->Id() : std::string();
  }
  static bool Listed(const std::string& id) {
    auto manager = Manager();
    auto content = Content(id);
    if (!manager || !manager->ContentViewManager || !content || !content->ViewObject) return false;
    auto tile = content->ViewObject->gameObject();
    const auto& tiles = manager->ContentViewManager->Tiles();
    return tile && tile->activeSelf() && std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
  }
  static std::string RoomName() {
    auto room = NetworkService::CurrentRoom();
    return room ? room->Name : "";
  }
  static std::string Label(const std::string& name) {
    auto o = engine::FindObject(name, true);
    auto text = o ? o->GetComponentInChildren<engine::ui::Text>(true) : nullptr;
    return text ? text->text : "<none>";
  }
  std::vector<float> TakeMixed() { return std::exchange(mixed, {}); }

  Peer& AddPeer(const std::string& user) {
    auto& p = *peers.emplace_back(std::make_unique<Peer>(broker, user));
    p.client.ConnectUsingSettings();
    EXPECT_TRUE(StepWithin([&] { return p.client.stage() == RoomClient::Stage::OnMaster; }, std::chrono::seconds(10)));
    return p;
  }
  // A peer's guided (sticky) room of a gallery of the sample tour, leading on `pano`.
  static bool CreateTourRoom(Peer& p, const std::string& gallery, const std::string& pano) {
    engine::rooms::RoomOptions o;
    o.CustomRoomProperties = {{"galleryId", gallery}, {"followMode", int32_t{3}}, {"guidedSession", gallery}, {"panoId", pano}};
    o.CustomRoomPropertiesForLobby = {"galleryId", "followMode", "guidedSession", "panoId"};
    return p.client.CreateRoom(gallery, o) && StepWithin([&] { return p.client.InRoom(); }, std::chrono::seconds(10));
  }

  // The viewer up with the portal's galleries in its tour browser.
  void OpenViewer() {
    engine::SceneManager::LoadScene(scenes::kViewer);
    ASSERT_TRUE(StepWithin([] { return !Viewed().empty(); }));
    Step(40);  // the landing fade
    ASSERT_TRUE(StepWithin([] { return Listed("city-walk") && Listed("outdoors"); }))
        << "the synchronised galleries never reached the tour browser";
  }
  void OpenGalleryByItsTile(const std::string& id) {
    auto button = engine::FindObject("Tile_" + id);
    ASSERT_TRUE(button) << "no shown tile for " << id;
    ASSERT_TRUE(engine::ui::ExecuteClick(button));
    ASSERT_TRUE(StepWithin([] { return engine::FindObject("VRNoButton") != nullptr; }));
    ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("VRNoButton")));
    auto gallery = std::dynamic_pointer_cast<Varnok::Pano::Gallery>(Content(id));
    ASSERT_TRUE(gallery);
    ASSERT_TRUE(StepWithin([&] {
      return Manager()->SelectedGallery == gallery && gallery->LandingPanoramic() &&
             Viewed() == gallery->LandingPanoramic()->Id() && Logged("Viewing pano " + Viewed());
    })) << "the gallery's landing pano never came on screen";
    ASSERT_TRUE(StepWithin([] { return !Varnok::HUDController::IsHUDOpen; }, std::chrono::seconds(10)));
  }
  // The user opens the HUD again and switches shared sessions on.
  void SwitchSessionsOnWithTheHudOpen() {
    Varnok::HUDController::Instance()->ShowHUD();
    ASSERT_TRUE(StepWithin([] { return Varnok::HUDController::IsHUDOpen; }, std::chrono::seconds(10)));
    Networking::SessionManager::EnableSharedExperience();
  }
  // The viewer in the peer's city-walk room as a follower.
  void FollowIntoTheCityWalkRoom() {
    OpenViewer();
    ASSERT_FALSE(HasFatalFailure());
    OpenGalleryByItsTile("city-walk");
    ASSERT_FALSE(HasFatalFailure());
    SwitchSessionsOnWithTheHudOpen();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(StepWithin([] { return RoomName() == "city-walk"; }, std::chrono::seconds(40)));
    ASSERT_FALSE(NetworkService::IsMasterClient());
  }
};

TEST_F(SessionRoomTest, JoiningAGuidedRoomClosesTheHudOnceTheRoomsPanoIsOnScreen) {
  auto& presenter = AddPeer("u2");
  ASSERT_TRUE(CreateTourRoom(presenter, "city-walk", "p-interior"));
  FollowIntoTheCityWalkRoom();
  ASSERT_FALSE(HasFatalFailure());

  // The HUD stays up while the room's pano loads and closes once it shows.
  std::string viewedWhenClosed;
  ASSERT_TRUE(StepWithin([&] {
    if (Varnok::HUDController::IsHUDOpen) return false;
    viewedWhenClosed = Viewed();
    return true;
  }, std::chrono::seconds(20))) << "the HUD stayed open on " << Viewed();
  EXPECT_EQ(viewedWhenClosed, "p-interior");
  EXPECT_TRUE(Logged("Viewing pano p-interior"));
}

TEST_F(SessionRoomTest, TheHostsChangeOfTourTakesTheFollowerToThatToursRoom) {
  auto& presenter = AddPeer("u2");
  auto& other = AddPeer("u3");
  ASSERT_TRUE(CreateTourRoom(presenter, "city-walk", "p-interior"));
  ASSERT_TRUE(CreateTourRoom(other, "outdoors", "p-courtyard"));
  FollowIntoTheCityWalkRoom();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StepWithin([&] { return presenter.client.CurrentRoom()->PlayerCount() == 2; }, std::chrono::seconds(10)));

  // A tour the viewer does not have: it stays, with the toast.
  ASSERT_TRUE(presenter.client.Rpc(1, "ChangeRoom", engine::rooms::RpcTarget::Others, {std::string("no-such-tour")}));
  ASSERT_TRUE(StepWithin([] { return Label("FlatToast").find("Missing tour") != std::string::npos; },
                         std::chrono::seconds(10))) << Label("FlatToast");
  Step(30);
  EXPECT_EQ(RoomName(), "city-walk");

  // One it has: it leaves for that tour's room and views the pano led there.
  ASSERT_TRUE(presenter.client.Rpc(1, "ChangeRoom", engine::rooms::RpcTarget::Others, {std::string("outdoors")}));
  ASSERT_TRUE(StepWithin([] { return RoomName() == "outdoors"; }, std::chrono::seconds(40))) << RoomName();
  EXPECT_TRUE(StepWithin([] { return Viewed() == "p-courtyard"; }, std::chrono::seconds(20))) << Viewed();
  EXPECT_TRUE(StepWithin([&] { return other.client.CurrentRoom()->PlayerCount() == 2; }, std::chrono::seconds(10)));
  EXPECT_EQ(presenter.client.CurrentRoom()->PlayerCount(), 1);
}

// What reaches another device of the room: events by code, remote calls as "method:arg".
struct Heard : engine::rooms::Callbacks {
  std::vector<engine::rooms::EventData> events;
  std::vector<std::string> calls;
  explicit Heard(RoomClient& client) {
    client.AddCallbackTarget(this);
    client.RegisterView(1, [this](const std::string& m, const std::vector<engine::rooms::Value>& args,
                                  const engine::rooms::PlayerState*) {
      std::string arg = args.size() == 1 && std::holds_alternative<std::string>(args[0]) ? std::get<std::string>(args[0]) : "-";
      calls.push_back(m + ":" + arg);
    });
  }
  void OnEvent(const engine::rooms::EventData& e) override { events.push_back(e); }
  bool Called(const std::string& c) const { return std::find(calls.begin(), calls.end(), c) != calls.end(); }
  int Count(uint8_t code) const {
    return static_cast<int>(std::count_if(events.begin(), events.end(), [code](auto& e) { return e.Code == code; }));
  }
};

TEST_F(SessionRoomTest, OpeningATourOnlineMakesItsRoomWhichFollowsThePresentersPanosAndTours) {
  OpenViewer();
  ASSERT_FALSE(HasFatalFailure());
  Networking::SessionManager::EnableSharedExperience();
  ASSERT_TRUE(StepWithin([] { return Networking::NetStateManager::CurrentStateType() == Networking::NetStateType::InLobby; },
                         std::chrono::seconds(30)));
  EXPECT_EQ(RoomName(), "");  // the landing pano has no session
  auto& other = AddPeer("u2");
  Heard heard(other.client);
  ASSERT_TRUE(other.client.JoinLobby());

  // Opening the tour online creates its room, which the lobby lists for the others.
  OpenGalleryByItsTile("city-walk");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StepWithin([] { return RoomName() == "city-walk"; }, std::chrono::seconds(30))) << RoomName();
  EXPECT_TRUE(NetworkService::IsMasterClient());
  auto listed = [&](const std::string& name) {
    const auto& list = other.client.RoomList();
    return std::any_of(list.begin(), list.end(), [&](auto& r) { return r.Name == name; });
  };
  ASSERT_TRUE(StepWithin([&] { return listed("city-walk"); }, std::chrono::seconds(10)));
  ASSERT_TRUE(other.client.JoinRoom("city-walk"));
  ASSERT_TRUE(StepWithin([&] { return other.client.InRoom(); }, std::chrono::seconds(10)));

  // In the room, the burger menu offers the microphone (without a headset it says so); the
  // presenter command waits for a signed-in user.
  ASSERT_TRUE(StepWithin([] { auto b = engine::FindObject("Burger_mic", true); return b && b->activeSelf(); },
                         std::chrono::seconds(10)));
  EXPECT_FALSE(engine::FindObject("Burger_presenter", true)->activeSelf());
  Varnok::BurgerMenuCBD::CallAction("mic", nullptr);
  ASSERT_TRUE(StepWithin([] { return Label("FlatToast").find("connect a headset") != std::string::npos; },
                         std::chrono::seconds(10))) << Label("FlatToast");

  // The viewer presents (its presenter button): its gaze and pano changes reach the other.
  Networking::SessionManager::TakeoverSession();
  ASSERT_TRUE(StepWithin([] { return Networking::SessionControllerBase::IsPresenter(); }, std::chrono::seconds(10)));
  ASSERT_TRUE(StepWithin([&] { return heard.Count(1) >= 3; }, std::chrono::seconds(10))) << "no gaze";
  Manager()->LoadPanoById("p-interior");
  ASSERT_TRUE(StepWithin([&] { return Viewed() == "p-interior" && heard.Called("LoadPano:p-interior"); },
                         std::chrono::seconds(20)));
  ASSERT_TRUE(StepWithin([&] {
    auto& props = other.client.CurrentRoom()->CustomProperties;
    auto it = props.find("panoId");
    return it != props.end() && std::get<std::string>(it->second) == "p-interior";
  }, std::chrono::seconds(10)));

  // The other asks for a pano: the presenter's viewer decides, and moves everyone there
  // (once the pano on screen has settled: a request during a load is lost, as any is).
  ASSERT_TRUE(StepWithin([] { return Manager()->IsReadyToLoadContent(); }, std::chrono::seconds(20)));
  heard.calls.clear();
  ASSERT_TRUE(other.client.RaiseEvent(7, {{"pano", std::string("p-city")}}, {}, true));
  ASSERT_TRUE(StepWithin([&] { return Viewed() == "p-city" && heard.Called("LoadPano:p-city"); }, std::chrono::seconds(20)))
      << Viewed();

  // The presenter opens another tour: the others are called along, and the room of that
  // tour is made for them.
  ASSERT_TRUE(StepWithin([] {
    // Refused while a pano still loads: asked again.
    if (!Varnok::HUDController::IsHUDOpen) Varnok::HUDController::Instance()->ShowHUD();
    return Varnok::HUDController::IsHUDOpen;
  }, std::chrono::seconds(20)));
  ASSERT_TRUE(StepWithin([] { return Listed("outdoors"); }, std::chrono::seconds(10)));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("Tile_outdoors")));
  ASSERT_TRUE(StepWithin([] { return engine::FindObject("VRNoButton") != nullptr; }));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("VRNoButton")));
  ASSERT_TRUE(StepWithin([&] { return heard.Called("ChangeRoom:outdoors"); }, std::chrono::seconds(20)));
  ASSERT_TRUE(StepWithin([] { return RoomName() == "outdoors"; }, std::chrono::seconds(30))) << RoomName();
  EXPECT_TRUE(NetworkService::IsMasterClient());
  auto room = NetworkService::CurrentRoom();
  ASSERT_TRUE(room);
  EXPECT_EQ(std::get<int32_t>(room->CustomProperties.at("followMode")), 3);  // Sticky: the followers are led
}

// The player's entry in the keeper's retained room document, as another broker user reads it.
class RoomDocument {
 public:
  RoomDocument(const testsupport::TestBroker& broker, const std::string& room) {
    // As the keeper's user: only it reads the state of a room it does not sit in.
    RoomClient reader;
    engine::rooms::LoadClientSettings(broker.SettingsFile("keeper"), reader.settings());
    link_.Start(reader.settings().broker, "keeper-reader", std::nullopt);
    topic_ = kRoot + "/k/room/" + engine::rooms::protocol::EncodeLevel(room);
  }
  ~RoomDocument() { link_.Stop(); }
  void Poll() {
    using Kind = engine::rooms::MqttConnection::Incoming::Kind;
    for (auto& in : link_.Poll()) {
      if (in.kind == Kind::Connected) link_.Subscribe(topic_, 1);
      if (in.kind == Kind::Message && in.topic == topic_) doc_ = nlohmann::json::parse(in.payload, nullptr, false);
    }
  }
  // The props of the seated player `actor`; null when not there.
  nlohmann::json PlayerProps(int actor) const {
    if (!doc_.is_object() || !doc_["players"].is_array()) return nullptr;
    for (auto& p : doc_["players"])
      if (p.value("actor", 0) == actor) return p.value("props", nlohmann::json::object());
    return nullptr;
  }

 private:
  engine::rooms::MqttConnection link_;
  std::string topic_;
  nlohmann::json doc_;
};

TEST_F(SessionRoomTest, TheMicrophoneSwitchSoundsItsRisingAndFallingChimes) {
  auto& presenter = AddPeer("u2");
  ASSERT_TRUE(CreateTourRoom(presenter, "city-walk", "p-interior"));
  const std::string wav = temp / "silence.wav";
  WriteSilence(wav);
  Networking::VoiceChat::MakeMicrophone = [wav] { return std::make_unique<engine::audio::FileMicrophone>(wav); };
  FollowIntoTheCityWalkRoom();
  ASSERT_FALSE(HasFatalFailure());
  // A headset plugged in, as the phone's detector reports it.
  native::android::SetHeadsetPlugged(1);
  engine::Object::Create("HeadsetDetector")->AddComponent<Varnok::HeadsetDetector>();
  ASSERT_TRUE(Networking::SessionContentLink::IsHeadsetPlugged);
  ASSERT_TRUE(StepWithin([] { return Networking::SessionContentLink::IsHeadsetPlugged(); }, std::chrono::seconds(10)));
  auto* base = Networking::SessionControllerBase::Instance;
  ASSERT_NE(base, nullptr);
  const int me = NetworkService::LocalPlayer().ActorNumber;

  Step(30);
  EXPECT_EQ(FirstNoteHz(TakeMixed()), 0) << "silent before";
  base->ToggleVoip();
  ASSERT_TRUE(StepWithin([&] { return base->VoipEnabled(); }, std::chrono::seconds(20)));
  Step(20);
  EXPECT_NEAR(FirstNoteHz(TakeMixed()), 660, 40) << "the rising chime starts low";
  ASSERT_TRUE(StepWithin([&] {
    auto* seen = presenter.client.CurrentRoom()->Player(me);
    return seen && seen->CustomProperties.count("VoIP_sending");
  }, std::chrono::seconds(10)));

  base->ToggleVoip();
  ASSERT_TRUE(StepWithin([&] { return !base->VoipEnabled(); }, std::chrono::seconds(10)));
  Step(20);
  EXPECT_NEAR(FirstNoteHz(TakeMixed()), 880, 40) << "the falling chime starts high";
  Step(30);
  const auto after = TakeMixed();
  EXPECT_LT(Rms(after, 0, after.size()), 1e-3) << "the chime ends";
}

TEST_F(SessionRoomTest, VoicePlayerPropertiesReachTheKeepersRoomDocument) {
  auto& presenter = AddPeer("u2");
  ASSERT_TRUE(CreateTourRoom(presenter, "city-walk", "p-interior"));
  FollowIntoTheCityWalkRoom();
  ASSERT_FALSE(HasFatalFailure());
  const int me = NetworkService::LocalPlayer().ActorNumber;
  RoomDocument doc(broker, "city-walk");
  auto props = [&] {
    doc.Poll();
    return doc.PlayerProps(me);
  };
  ASSERT_TRUE(StepWithin([&] { return props().is_object(); }, std::chrono::seconds(10))) << "the viewer is not seated";
  ASSERT_FALSE(props().contains("voiceCheck"));
  ASSERT_TRUE(Networking::VoiceLink::SetVoicePlayerProperties) << "the scene has no voice connection";

  Networking::VoiceLink::SetVoicePlayerProperties({{"voiceCheck", int32_t{7}}, {"voiceNote", std::string("hi")}});
  ASSERT_TRUE(StepWithin([&] { return props().contains("voiceCheck"); }, std::chrono::seconds(10))) << props().dump();
  EXPECT_EQ(props()["voiceCheck"], nlohmann::json({{"i", 7}}));
  EXPECT_EQ(props()["voiceNote"], nlohmann::json({{"s", "hi"}}));

  // A removed key leaves the document.
  Networking::VoiceLink::SetVoicePlayerProperties({{"voiceCheck", Networking::PropertyValue{}}});
  EXPECT_TRUE(StepWithin([&] { return !props().contains("voiceCheck"); }, std::chrono::seconds(10))) << props().dump();
  EXPECT_EQ(props()["voiceNote"], nlohmann::json({{"s", "hi"}}));
}

TEST_F(SessionRoomTest, APlayersVoiceObjectGoneSilencesWhatIsLeftOfTheirVoice) {
  auto& presenter = AddPeer("u2");
  ASSERT_TRUE(CreateTourRoom(presenter, "city-walk", "p-interior"));
  FollowIntoTheCityWalkRoom();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StepWithin([] { return Networking::VoiceLink::JoinedVoiceRoom && Networking::VoiceLink::JoinedVoiceRoom(); }, std::chrono::seconds(10)));

  // The presenter's voice object, and its voice link to the room.
  const int voiceView = presenter.client.Instantiate("VoIP", glm::vec3(0), glm::quat(1, 0, 0, 0), 0);
  ASSERT_NE(voiceView, 0);
  engine::rooms::MqttConnection voice;
  ASSERT_TRUE(voice.Start(presenter.client.settings().broker, "u2-voice", std::nullopt));
  ASSERT_TRUE(StepWithin([&] { return voice.connected(); }, std::chrono::seconds(10)));
  const std::string topic = Networking::VoiceChat::VoiceTopic(kRoot, "u2", "city-walk");
  // 0.8 s of a 300 Hz tone, sent at once and given time to arrive: it waits in the
  // viewer's stream of that voice.
  engine::audio::VoiceEncoder encoder;
  Step(30);
  TakeMixed();
  for (int f = 0; f < 40; ++f) {
    std::vector<int16_t> frame(engine::audio::kVoiceFrameSamples);
    for (size_t i = 0; i < frame.size(); ++i)
      frame[i] = static_cast<int16_t>(10000 * std::sin(2 * M_PI * 300 * (f * frame.size() + i) / 48000.0));
    auto packet = encoder.Encode(frame.data());
    ASSERT_FALSE(packet.empty());
    voice.Publish(topic, std::string(packet.begin(), packet.end()), 0, false);
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  const size_t frameSamples = 800 * engine::audio::kChannels;
  auto loudFrames = [&](const std::vector<float>& s) {
    int n = 0;
    for (size_t f = 0; f < s.size() / frameSamples; ++f) n += Rms(s, f * frameSamples, frameSamples) > 0.05;
    return n;
  };
  Step(4);
  EXPECT_GE(loudFrames(TakeMixed()), 3) << "the voice is heard";

  // Its object destroyed (the talker stopped first): what is left of the voice is not heard.
  ASSERT_TRUE(presenter.client.DestroyInstance(voiceView));
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Step(45);  // 0.75 s of output: without the destruction, the tone through to the end
  EXPECT_LE(loudFrames(TakeMixed()), 2);
  voice.Stop();
}

}  // namespace

TEST_F(SessionRoomTest, TheSessionControlsShowTheirIconsAndThePanelOnlyInARoom) {
  auto& presenter = AddPeer("u2");
  ASSERT_TRUE(CreateTourRoom(presenter, "city-walk", "p-interior"));
  const std::string wav = temp / "silence.wav";
  WriteSilence(wav);
  Networking::VoiceChat::MakeMicrophone = [wav] { return std::make_unique<engine::audio::FileMicrophone>(wav); };
  auto sprite = [](const std::string& name) {
    auto o = engine::FindObject(name, true);
    auto image = o ? o->GetComponent<engine::ui::Image>() : nullptr;
    return image ? image->sprite : std::string("<none>");
  };
  auto active = [](const std::string& name) {
    auto o = engine::FindObject(name, true);
    return o && o->activeInHierarchy();
  };
  auto panel = [] {
    auto o = engine::FindObject("SessionPanel", true);
    return o ? o->GetComponent<engine::ui::CanvasGroup>() : nullptr;
  };
  // The HUD, where the microphone button and the session panel are (a guided room's pano
  // closes it when it comes).
  auto hudOpen = [] {
    if (!Varnok::HUDController::IsHUDOpen) Varnok::HUDController::Instance()->ShowHUD();
    return StepWithin([] { return Varnok::HUDController::IsHUDOpen; }, std::chrono::seconds(10));
  };
  OpenViewer();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(hudOpen());
  Step(2);
  ASSERT_TRUE(panel());
  // The HUD's connection light, grey without a room.
  auto light = engine::FindObject("ConnectionStatusIndicator", true);
  ASSERT_TRUE(light && light->parent() == engine::FindObject("HUD", true));
  auto lightImage = light->GetComponent<engine::ui::Image>();
  auto green = [&] {
    const auto c = lightImage->color;
    return std::abs(c.r - 0.2f) < 1e-3f && std::abs(c.g - 0.9f) < 1e-3f && std::abs(c.b - 0.3f) < 1e-3f;
  };
  EXPECT_FALSE(green());
  // Outside a room: no microphone button, no temporary takeover, the panel unseen.
  EXPECT_FALSE(active("VoIPButton"));
  EXPECT_FALSE(active("TempTakeoverButton"));
  EXPECT_EQ(panel()->alpha, 0);
  EXPECT_FALSE(panel()->interactable);

  // A signed-in follower in a guided room.
  auto user = std::make_shared<Varnok::UserInfo>();
  user->Name = "someone";
  Varnok::UserInfo::Set(user);
  OpenGalleryByItsTile("city-walk");
  ASSERT_FALSE(HasFatalFailure());
  SwitchSessionsOnWithTheHudOpen();
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StepWithin([] { return RoomName() == "city-walk" && Networking::NetStateManager::CurrentStateType() == Networking::NetStateType::InRoom; },
                         std::chrono::seconds(40)));
  ASSERT_FALSE(NetworkService::IsMasterClient());
  EXPECT_TRUE(StepWithin(green, std::chrono::seconds(5))) << "green in a room";
  Step(2);
  ASSERT_TRUE(hudOpen());
  EXPECT_TRUE(active("VoIPButton"));
  EXPECT_EQ(sprite("VoIPButton"), "Icons/Session/micOff");
  EXPECT_EQ(panel()->alpha, 1);
  EXPECT_TRUE(panel()->interactable) << "a follower may ask to present";
  EXPECT_EQ(sprite("TakeoverButton"), "Icons/Session/presenterOn");
  EXPECT_TRUE(engine::FindObject("TempTakeoverButton", true)->activeSelf()) << "a follower of a guided room may lead one pano";
  EXPECT_EQ(sprite("TempTakeoverButton"), "Icons/Session/presenterOff");
  auto mic = engine::FindObject("Burger_mic", true)->GetComponent<Varnok::CBDBurgerMenuButton>();
  EXPECT_TRUE(mic->VisibilityCondition);
  EXPECT_EQ(mic->ButtonImage->sprite, "Icons/Session/micOff");
  EXPECT_EQ(engine::FindObject("Burger_mic", true)->GetComponentInChildren<engine::ui::Text>(true), nullptr) << "an icon, no label";
  auto lead = engine::FindObject("Burger_presenter", true)->GetComponent<Varnok::CBDBurgerMenuButton>();
  EXPECT_TRUE(lead->VisibilityCondition);
  EXPECT_EQ(lead->ButtonImage->sprite, "Icons/Session/presenterOn") << "a follower may take over";

  // The microphone button switches voice chat; it and the burger's command show it on.
  native::android::SetHeadsetPlugged(1);
  engine::Object::Create("HeadsetDetector")->AddComponent<Varnok::HeadsetDetector>();
  ASSERT_TRUE(StepWithin([] { return Networking::SessionContentLink::IsHeadsetPlugged(); }, std::chrono::seconds(10)));
  auto* base = Networking::SessionControllerBase::Instance;
  ASSERT_NE(base, nullptr);
  ASSERT_TRUE(hudOpen());
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("VoIPButton")));
  ASSERT_TRUE(StepWithin([&] { return base->VoipEnabled(); }, std::chrono::seconds(20)));
  Step(2);
  EXPECT_EQ(sprite("VoIPButton"), "Icons/Session/micOn");
  EXPECT_EQ(mic->ButtonImage->sprite, "Icons/Session/micOn");
  ASSERT_TRUE(hudOpen());
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("VoIPButton")));
  ASSERT_TRUE(StepWithin([&] { return !base->VoipEnabled(); }, std::chrono::seconds(10)));
  Step(2);
  EXPECT_EQ(sprite("VoIPButton"), "Icons/Session/micOff");
  EXPECT_EQ(mic->ButtonImage->sprite, "Icons/Session/micOff");

  // The presenter leaves: the viewer is the master client now, which neither asks to
  // present nor leads a single pano.
  presenter.client.LeaveRoom();
  ASSERT_TRUE(StepWithin([] { return NetworkService::IsMasterClient(); }, std::chrono::seconds(20)));
  Step(5);
  ASSERT_TRUE(hudOpen());
  EXPECT_TRUE(active("VoIPButton"));
  EXPECT_FALSE(engine::FindObject("TempTakeoverButton", true)->activeSelf());
  EXPECT_EQ(panel()->alpha, 1);
  EXPECT_FALSE(panel()->interactable);
  Varnok::UserInfo::Set(nullptr);
}

TEST_F(SessionRoomTest, AVoiceLinkThatDropsAloneReconnectsAndTheMicrophoneFollowsIt) {
  auto& presenter = AddPeer("u2");
  ASSERT_TRUE(CreateTourRoom(presenter, "city-walk", "p-interior"));
  const std::string wav = temp / "silence.wav";
  WriteSilence(wav);
  Networking::VoiceChat::MakeMicrophone = [wav] { return std::make_unique<engine::audio::FileMicrophone>(wav); };
  FollowIntoTheCityWalkRoom();
  ASSERT_FALSE(HasFatalFailure());
  native::android::SetHeadsetPlugged(1);
  engine::Object::Create("HeadsetDetector")->AddComponent<Varnok::HeadsetDetector>();
  ASSERT_TRUE(StepWithin([] { return Networking::SessionContentLink::IsHeadsetPlugged(); }, std::chrono::seconds(10)));
  auto* base = Networking::SessionControllerBase::Instance;
  ASSERT_NE(base, nullptr);
  const int me = NetworkService::LocalPlayer().ActorNumber;
  auto sending = [&] {
    auto* seen = presenter.client.CurrentRoom()->Player(me);
    return seen && seen->CustomProperties.count("VoIP_sending") > 0;
  };
  auto micIconOn = [] {
    for (auto& b : Varnok::BurgerMenuCBD::Instance()->_buttons)
      if (b && b->command == "mic") return b->IconShowsEnableState;
    return false;
  };
  base->ToggleVoip();
  ASSERT_TRUE(StepWithin([&] { return base->VoipEnabled() && sending(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(micIconOn());

  // A second connection with the voice link's client id takes it over at the broker, which
  // drops the viewer's voice link and nothing else.
  auto voice = engine::FindObjectOfType<Networking::VoiceChat>();
  ASSERT_TRUE(voice);
  const std::string voiceId = voice->LinkClientId();
  ASSERT_EQ(voiceId.rfind("u1-voice-", 0), 0u) << voiceId;
  engine::rooms::ClientSettings mine;
  engine::rooms::LoadClientSettings(broker.SettingsFile("u1"), mine);
  engine::rooms::MqttConnection taker;
  ASSERT_TRUE(taker.Start(mine.broker, voiceId, std::nullopt));
  ASSERT_TRUE(StepWithin([&] { return taker.connected(); }, std::chrono::seconds(5)));
  ASSERT_TRUE(StepWithin([&] { return !sending(); }, std::chrono::seconds(10))) << "the others stay ducked";
  EXPECT_FALSE(micIconOn());
  EXPECT_TRUE(NetworkService::InRoom());
  taker.Stop();

  // Back by itself, and sending again.
  ASSERT_TRUE(StepWithin([&] { return base->VoipEnabled() && sending(); }, std::chrono::seconds(20)));
  EXPECT_TRUE(micIconOn());
  EXPECT_TRUE(Networking::VoiceLink::JoinedVoiceRoom());
}
