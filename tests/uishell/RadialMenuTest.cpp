// The headset radial menu over the real ring control: presses close the ring and clear the
// menu state, the presenter rule in the room kinds, the floor-plan and music commands
// following their state, the R key's screenshot, and commands missing from the ring.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "Networking/ISessionController.h"
#include "Networking/NetStates/NetStateManager.h"
#include "NetworkService/NetworkService.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "Networking/SessionControllers/VoIPRadialButton.h"
#include "Networking/SessionManager.h"
#include "records/LoginPlugin/UserInfo.h"
#include "records/Remote/RemoteMiniMap.h"
#include "engine/Platform.h"
#include "engine/image/Codec.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformState.h"
#include "engine/render/Camera.h"
#include "engine/render/Texture.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RadialMenu.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Directories.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/Settings/UserSettings.h"
#include "input/InputManagement/InputManager.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "support/RenderedEngine.h"
#include "support/TempDir.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/UiLinks.h"
#include "uishell/UiShellState.h"
#include "ui/menus/RadialMenu.h"
#include "uishell/menus/RadialMenuButtons.h"
#include "uishell/widgets/ScreenShotManager.h"
#include "viewer/content_model/MiniMap.h"
#include "viewer/content_model/Picture.h"

using namespace Varnok;
using Networking::NetStateType;
namespace fs = std::filesystem;
using C = RadialMenuController;

namespace {

// The session controller as the session manager holds it: counts the takeovers asked for.
struct CountingSessionController : Networking::ISessionController {
  // Kept as a count, not a flag, so a test can tell a command that ran again (2) from one that ran
  // once (1).
  int takeovers = 0;
  bool OnGallerySelected(const std::shared_ptr<Pano::Gallery>&) override { return true; }
  void TakeoverSession() override { ++takeovers; }
};

// The fixture puts process-wide state (input, platform, directories, menu flags) back to a known
// start before and after each test, because the tests assert on statics such as MenuActive and
// forceDisable. A test calls Build itself, since several of them need a room, a setting or a
// viewer in place before the controller starts.
class RadialMenuTest : public testsupport::RenderedEngineTest {
 protected:
  static constexpr int kWidth = 48, kHeight = 32;
  RadialMenuTest() : RenderedEngineTest(kWidth, kHeight) {}

  // Two separate roots: `data` backs the persistent data path and `storage` the shared storage
  // under which the screenshots are written.
  testsupport::TempDir data, storage;
  std::string savedStorage;
  std::shared_ptr<engine::ui::RadialMenu> ring;
  std::shared_ptr<RadialMenuController> controller;
  // Filled by Build under the button's key; tests read the sprite name and the size of an icon
  // from here.
  std::map<std::string, std::shared_ptr<engine::ui::Image>> icons;

  void SetUp() override {
    RenderedEngineTest::SetUp();
    ResetUiShellState();
    engine::platform::ResetState();
    engine::Input::Reset();
    engine::platform::Frame::Install();
    engine::Screen::SetSize(kWidth, kHeight);
    engine::platform::SetPersistentDataPath(data.path());
    // Read before the next line replaces it, so that TearDown can put the process-wide root back.
    savedStorage = engine::platform::SharedStorageRoot();
    engine::platform::SetSharedStorageRoot(storage.path());
    // Has to come after the roots are changed: the folders are worked out again from them, and
    // without this call the screenshots would not land in this test's temporary folder.
    Directories::Reinitialize();
    ConnectRadialMenuButtons();
  }
  void TearDown() override {
    ResetUiShellState();
    // A test may have installed a lambda that refers to its own local vector. That vector is gone
    // once the test body ends, so the link must not stay set for a later test to call.
    UiLinks::MuteVideoPlayer = nullptr;
    engine::Input::Reset();
    engine::platform::ResetState();
    engine::platform::SetSharedStorageRoot(savedStorage);
    // Repeated after the old root is back, otherwise later tests would keep paths into a temporary
    // folder that goes away with this fixture.
    Directories::Reinitialize();
    RenderedEngineTest::TearDown();
  }

  // The ring with a button for each of `keys` (the scene's ids), each with its icon, and the
  // controller over it, started.
  void Build(const std::vector<std::string>& keys = C::ButtonKeys(),
             std::shared_ptr<engine::render::Camera> camera = nullptr) {
    // Ring and controller sit on the same object, and the controller is given its ring and camera
    // before the Step at the end, which starts it. Anything the commands should find at their
    // start, such as a stored mute setting or a floor-plan viewer, therefore has to exist before
    // Build is called.
    auto o = engine::Object::Create("RadialMenu");
    engine::ui::RectTransform::Of(o)->SetRect({0, 0}, {kWidth, kHeight});
    ring = o->AddComponent<engine::ui::RadialMenu>();
    controller = o->AddComponent<RadialMenuController>();
    controller->RadialMenu = ring;
    controller->ScreenShotCamera = camera;
    // The ring's callbacks hold the controller weakly. A shared pointer captured there would keep
    // the controller alive for as long as the button's callback exists, even after its object is
    // destroyed.
    std::weak_ptr<RadialMenuController> weak = controller;
    for (const auto& key : keys) {
      const auto& all = C::ButtonKeys();
      // The id is the key's position in ButtonKeys(), whatever subset is passed in `keys`, so
      // leaving buttons out does not renumber the rest. The audio button is the exception with -1.
      // A key that is not in the list would get the list's size as its id.
      const int id = key == C::AudioButton ? -1 : int(std::find(all.begin(), all.end(), key) - all.begin());
      auto b = ring->AddButton(key, key, id, -1, [weak, key] {
        if (auto c = weak.lock()) c->PressButton(key);
      });
      icons[key] = engine::Object::Create(key + "Icon", b->object)->AddComponent<engine::ui::Image>();
      // The sprites are only names made from the key, so a test can read an icon's state as text:
      // "VoipButtonOff" is the off sprite of "VoipButton".
      controller->ButtonIcons[key] = {icons[key], key + "On", key + "Off"};
    }
    // One frame starts the controller, so the buttons already show their initial enabled state and
    // sprite when Build returns.
    Step();
  }
  // A missing button records a failure as well as returning false, so EXPECT_FALSE(Enabled(key))
  // cannot pass merely because the key is not in the ring.
  bool Enabled(const std::string& key) const {
    auto b = ring->FindByKey(key);
    EXPECT_TRUE(b) << key;
    return b && b->enabled;
  }
  // SelectIndex takes a position in the ring, which is not the button's id: the audio button has
  // id -1 wherever it stands. Returns -1 if the key is absent.
  int RingIndex(const std::string& key) const {
    const auto& buttons = ring->Buttons();
    for (size_t i = 0; i < buttons.size(); ++i)
      if (buttons[i]->key == key) return int(i);
    return -1;
  }
  // The connection state machine, started (not connected) and moved to `state`.
  static void EnterState(NetStateType state) {
    auto manager = Networking::NetStateManager::Instance();
    Step();
    manager->ChangeState(state);
  }
  // Replaces the whole room on every call but does not refresh the presenter button. A test has to
  // follow it with a state change or a master switch before the new mode or role shows.
  static void SetRoom(FollowMode mode, bool master) {
    auto room = std::make_shared<Networking::Room>();
    room->Name = "gallery";
    room->CustomProperties = {{"followMode", static_cast<int32_t>(mode)}};
    Networking::NetworkService::SetRoom(room, master);
  }
  std::vector<std::string> Screenshots() const {
    std::vector<std::string> names;
    std::error_code ec;
    // The error_code overload yields an empty range when the folder does not exist, which is the
    // case until the first picture is written. The order of the names is unspecified, so callers
    // use the count or visit every file.
    for (auto& e : fs::directory_iterator(ScreenShotManager::directoryPath(), ec))
      names.push_back(e.path().string());
    return names;
  }
  // Both key events are queued at once but take effect a frame apart, hence two Steps. The key is
  // up again on return, so a second call in the same test is a fresh press.
  static void PressR() {
    engine::Input::QueueKey(engine::KeyCode::R, true);
    engine::Input::QueueKey(engine::KeyCode::R, false);
    Step();  // the key goes down and the capture starts
    Step();  // the capture ran at the end of the frame; the key goes up
  }
};

TEST_F(RadialMenuTest, APressRunsTheCommandClosesTheRingAndClearsTheMenuStateAndASecondIsHarmless) {
  auto sessions = std::make_shared<CountingSessionController>();
  Networking::SessionManager::RegisterSessionController(sessions);
  Build();

  ring->Open();
  EXPECT_TRUE(C::MenuActive) << "an open ring is the menu in use";
  EXPECT_TRUE(InputManagement::InputManager::forceDisable);
  // Called directly, not through a selection on the ring, which shows that closing the ring and
  // clearing the flags belong to the press itself.
  controller->PressButton(C::PresButton);
  EXPECT_EQ(sessions->takeovers, 1);
  EXPECT_FALSE(ring->IsOpen());
  EXPECT_FALSE(C::MenuActive);
  EXPECT_FALSE(InputManagement::InputManager::forceDisable);

  // With the ring already closed the known key still runs its command, taking the count from 1 to
  // 2, while the unknown key adds nothing.
  controller->PressButton(C::PresButton);
  controller->PressButton("NoSuchButton");
  EXPECT_EQ(sessions->takeovers, 2);
  EXPECT_FALSE(ring->IsOpen());
  EXPECT_FALSE(C::MenuActive);

  // A selection on the ring itself goes the same way.
  ring->Open();
  // The selection reaches PressButton through the callback that Build gave the button; the mute
  // shows that the command ran.
  ASSERT_TRUE(ring->SelectIndex(RingIndex(C::AudioButton)));
  EXPECT_TRUE(BgmPlayer::IsMuted());
  EXPECT_FALSE(ring->IsOpen());
  EXPECT_FALSE(C::MenuActive);
}

TEST_F(RadialMenuTest, ThePresenterButtonFollowsTheRoomKindTheMasterRoleTheUserAndTheTakeoverCapability) {
  Build();
  // The static Instance and the controller's entry must be the same object, so code reaching the
  // button either way acts on one state.
  EXPECT_EQ(PresenterRadialButton::Instance, controller->Button(C::PresButton));
  EXPECT_EQ(controller->Button(C::PresButton)->targetId, 4);
  auto user = std::make_shared<UserInfo>();
  // The first five rows vary the room kind and the role: being master disables the button in the
  // cross-tour and sticky rows but not in free roam. Each of the last three takes the enabled
  // free-roam follower and changes one condition, so a wrong result points to that condition.
  struct Case {
    const char* what;
    NetStateType state;
    FollowMode mode;
    bool master, signedIn, capable, enabled;
  } cases[] = {
      {"cross-tour master", NetStateType::InRoom, FollowMode::CrossTour, true, true, true, false},
      {"cross-tour follower", NetStateType::InRoom, FollowMode::CrossTour, false, true, true, true},
      {"free-roam master", NetStateType::InRoom, FollowMode::FreeRoam, true, true, true, true},
      {"free-roam follower", NetStateType::InRoom, FollowMode::FreeRoam, false, true, true, true},
      {"sticky master", NetStateType::InRoom, FollowMode::Sticky, true, true, true, false},
      {"signed out", NetStateType::InRoom, FollowMode::FreeRoam, false, false, true, false},
      {"not takeover-capable", NetStateType::InRoom, FollowMode::FreeRoam, false, true, false, false},
      {"in the lobby", NetStateType::InLobby, FollowMode::FreeRoam, false, true, true, false},
  };
  for (const auto& c : cases) {
    // Room, user and capability are all set before EnterState, because the state change is what
    // makes the button read them. Rows one to seven all enter InRoom, so the loop also counts on
    // entering the same state again to apply the rule.
    SetRoom(c.mode, c.master);
    UserInfo::Set(c.signedIn ? user : nullptr);
    Networking::TakeoverButton::takeoverCapable = c.capable;
    EnterState(c.state);  // the state change applies the rule
    EXPECT_EQ(Enabled(C::PresButton), c.enabled) << c.what;
  }
}

TEST_F(RadialMenuTest, ThePresenterButtonIsRefreshedByTheTakeoverCapabilityAndTheMasterSwitch) {
  auto sessions = std::make_shared<CountingSessionController>();
  Networking::SessionManager::RegisterSessionController(sessions);
  UserInfo::Set(std::make_shared<UserInfo>());
  // Room and state come before Build here, so the button is first judged at its start, with
  // everything in its favour except the capability.
  SetRoom(FollowMode::CrossTour, false);
  EnterState(NetStateType::InRoom);
  Build();
  EXPECT_FALSE(Enabled(C::PresButton)) << "no edition declared takeover possible yet";
  // Goes through the update function instead of assigning the field as the table test does: the
  // button must change with no state change in between.
  Networking::TakeoverButton::UpdateTakeoverCapableState(true);
  EXPECT_TRUE(Enabled(C::PresButton));
  // This client becomes the master of the cross-tour room.
  SetRoom(FollowMode::CrossTour, true);
  // The event is raised by hand after the room is replaced, since replacing the room alone tells
  // the button nothing.
  sessions->E_OnMasterSwitched();
  EXPECT_FALSE(Enabled(C::PresButton));

  // A session controller made after the button: the next state change follows it, and the
  // first controller's switches no longer reach the button.
  auto later = std::make_shared<CountingSessionController>();
  Networking::SessionManager::RegisterSessionController(later);
  // Leaving and entering again gives the button a state change on which to move to the newest
  // controller, and ends in a room, where the rule can enable it. It stays disabled because this
  // client is still master of the cross-tour room.
  EnterState(NetStateType::InLobby);
  EnterState(NetStateType::InRoom);
  EXPECT_FALSE(Enabled(C::PresButton));
  SetRoom(FollowMode::CrossTour, false);
  later->E_OnMasterSwitched();
  EXPECT_TRUE(Enabled(C::PresButton)) << "the master role passed on";
  // The room now says master again, so any refresh would disable the button. That it stays enabled
  // after the first controller's event proves the button no longer listens there.
  SetRoom(FollowMode::CrossTour, true);
  sessions->E_OnMasterSwitched();
  EXPECT_TRUE(Enabled(C::PresButton));
}

TEST_F(RadialMenuTest, TheVoiceChatButtonWorksInRoomsAndNarrowsItsIconWhileOn) {
  Build();
  auto voip = controller->Button(C::VoipButton);
  ASSERT_TRUE(voip);
  EXPECT_EQ(voip->targetId, 1);
  EXPECT_FALSE(Enabled(C::VoipButton)) << "outside rooms";
  EXPECT_EQ(icons[C::VoipButton]->sprite, "VoipButtonOff");
  EnterState(NetStateType::InRoom);
  EXPECT_TRUE(Enabled(C::VoipButton));
  // The event is raised directly, so the icon is tested without any voice connection.
  Networking::VoIPRadialButton::E_VoipStateChanged(true);
  EXPECT_EQ(icons[C::VoipButton]->sprite, "VoipButtonOn");
  auto rect = engine::ui::RectTransform::Of(icons[C::VoipButton]->gameObject())->ScreenRect();
  // Only the width changes: 42.24 is 0.6875 of 61.44, and the height keeps the full 61.44.
  // Switching off must bring the width back, as checked below.
  EXPECT_NEAR(rect.width, 42.24f, 1e-3f);
  EXPECT_NEAR(rect.height, 61.44f, 1e-3f);
  Networking::VoIPRadialButton::E_VoipStateChanged(false);
  EXPECT_NEAR(engine::ui::RectTransform::Of(icons[C::VoipButton]->gameObject())->ScreenRect().width, 61.44f, 1e-3f);
  // Without a session controller a press does nothing.
  controller->PressButton(C::VoipButton);
  EnterState(NetStateType::InLobby);
  EXPECT_FALSE(Enabled(C::VoipButton));
}

TEST_F(RadialMenuTest, TheDrawingButtonIsUsableOnlyInARoom) {
  Build();
  EnterState(NetStateType::InRoom);
  EXPECT_TRUE(Enabled(C::DrawButton));
  EnterState(NetStateType::InLobby);
  EXPECT_FALSE(Enabled(C::DrawButton));
  // Disabling the button leaves its sprite alone: the enabled flag and the on/off icon are
  // separate states.
  EXPECT_EQ(icons[C::DrawButton]->sprite, "DrawButtonOn");
}

TEST_F(RadialMenuTest, TheFloorPlanButtonStartsDisabledAndFollowsThePlan) {
  testsupport::TempDir cache;
  auto viewerObject = engine::Object::Create("FloorPlanViewer");
  // Kept inactive while its canvas, image and head are filled in, so the viewer only comes to life
  // once all of them are set.
  viewerObject->SetActive(false);
  auto viewer = viewerObject->AddComponent<Pano::FloorPlanViewer>();
  viewer->m_FloorplanCanvas = engine::Object::Create("FloorplanCanvas");
  auto planObject = engine::Object::Create("Plan", viewer->m_FloorplanCanvas);
  viewer->m_planImage = planObject->AddComponent<engine::ui::SpriteImage>();
  planObject->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
  viewer->m_headTransform = engine::Object::Create("Head");
  viewerObject->SetActive(true);
  Build();
  // A viewer exists but has no plan yet, and that is enough to keep the button disabled.
  EXPECT_FALSE(Enabled(C::FloorplanButton));

  RemoteMiniMap record;
  record.Id = "plan";
  record.Content.Id = "plan.jpg";
  auto plan = std::make_shared<Pano::MiniMap>(record, cache.path() + "/");
  // The texture is put in by hand, so the plan has an image without a file being read from the
  // cache folder.
  plan->Image->SetTexture(Keep(std::make_shared<engine::render::Texture2D>(8, 8, engine::render::TextureFormat::RGBA32, false)));
  viewer->SetPlan(plan);
  EXPECT_TRUE(Enabled(C::FloorplanButton));
  // The same command opens and closes: the first press sets m_isOpen and the second clears it.
  controller->PressButton(C::FloorplanButton);
  EXPECT_TRUE(viewer->m_isOpen);
  controller->PressButton(C::FloorplanButton);
  EXPECT_FALSE(viewer->m_isOpen);
  viewer->SetPlan(nullptr);
  EXPECT_FALSE(Enabled(C::FloorplanButton));
}

TEST_F(RadialMenuTest, MutingThroughTheAudioButtonShowsTheOffSpriteAndMutesTheVideosToo) {
  std::vector<bool> videoMutes;
  UiLinks::MuteVideoPlayer = [&](bool muted) { videoMutes.push_back(muted); };
  // Stored before Build, because the setting is applied when the controller starts.
  SettingsManager::CurrentUserSettings()->SetBgmMuted(true);
  Build();
  EXPECT_EQ(icons[C::AudioButton]->sprite, "AudioButtonOff") << "the stored setting at start";
  // Compares the whole list: the start has to pass the stored mute to the videos exactly once.
  EXPECT_EQ(videoMutes, std::vector<bool>{true});

  BgmPlayer::SetMute(false);  // elsewhere (the HUD's music switch)
  EXPECT_EQ(icons[C::AudioButton]->sprite, "AudioButtonOn");
  // Drops the earlier calls so that the checks below see only what the press causes. They look at
  // the last value, leaving open how often the link is called.
  videoMutes.clear();
  controller->PressButton(C::AudioButton);
  EXPECT_TRUE(BgmPlayer::IsMuted());
  EXPECT_TRUE(SettingsManager::CurrentUserSettings()->BgmMuted());
  EXPECT_EQ(icons[C::AudioButton]->sprite, "AudioButtonOff");
  // ASSERT, not EXPECT, because back() on an empty vector is undefined.
  ASSERT_FALSE(videoMutes.empty());
  EXPECT_TRUE(videoMutes.back());
  controller->PressButton(C::AudioButton);
  EXPECT_FALSE(BgmPlayer::IsMuted());
  EXPECT_EQ(icons[C::AudioButton]->sprite, "AudioButtonOn");
  EXPECT_FALSE(videoMutes.back());
}

TEST_F(RadialMenuTest, TheRKeyTakesAScreenshotWhetherOrNotTheMenuIsOpen) {
  auto camera = engine::Object::Create("ScreenShotCamera")->AddComponent<engine::render::Camera>();
  Build(C::ButtonKeys(), camera);
  PressR();
  ASSERT_EQ(Screenshots().size(), 1u);
  ring->Open();
  PressR();
  // Both pictures may fall within the same second, so a count of two also needs the second one to
  // get a file name of its own.
  EXPECT_EQ(Screenshots().size(), 2u);
  EXPECT_FALSE(ring->IsOpen());
  EXPECT_FALSE(C::MenuActive);
  for (const auto& path : Screenshots()) {
    std::ifstream in(path, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto decoded = engine::image::DecodeJpeg(bytes, 3);
    ASSERT_TRUE(decoded) << path << ": " << decoded.error;
    EXPECT_EQ(decoded.image.width, kWidth);
    EXPECT_EQ(decoded.image.height, kHeight);
  }
}

TEST_F(RadialMenuTest, ACommandMissingFromTheRingKeepsItsObjectAndIgnoresEnableAndDisableUntilRegistered) {
  auto camera = engine::Object::Create("ScreenShotCamera")->AddComponent<engine::render::Camera>();
  Build({C::AudioButton, C::PresButton}, camera);
  for (const auto& key : {C::VoipButton, C::DrawButton, C::FloorplanButton, C::ScreenshotButton}) {
    auto button = controller->Button(key);
    ASSERT_TRUE(button) << key;
    EXPECT_FALSE(button->IsRegistered()) << key;
    EXPECT_EQ(button->GetButtonIndex(), -1) << key;
    // Nothing is asserted on these two calls; they must simply return without a ring button to act
    // on.
    controller->EnableButton(key);
    controller->DisableButton(key);
  }
  // The state changes their buttons follow find nothing to act on either.
  EnterState(NetStateType::InRoom);
  EXPECT_EQ(ring->Buttons().size(), 2u);
  EXPECT_TRUE(Enabled(C::AudioButton));
  // Its command still runs when pressed by key: the R key photographs without a ring button.
  PressR();
  EXPECT_EQ(Screenshots().size(), 1u);

  controller->RegisterButton(C::FloorplanButton);
  // The second registration must add nothing: the ring goes from two buttons to three, not four.
  controller->RegisterButton(C::FloorplanButton);
  ASSERT_EQ(ring->Buttons().size(), 3u);
  EXPECT_EQ(ring->Buttons().back()->key, C::FloorplanButton);
  EXPECT_EQ(ring->Buttons().back()->id, 5);
  // GetButtonIndex gives the id, not the position: it is 5 here while the button stands third,
  // which is why the selection below uses index 2. Unregistered it was -1.
  EXPECT_EQ(controller->Button(C::FloorplanButton)->GetButtonIndex(), 5);
  controller->DisableButton(C::FloorplanButton);
  EXPECT_FALSE(Enabled(C::FloorplanButton));
  controller->EnableButton(C::FloorplanButton);
  ring->Open();
  ASSERT_TRUE(ring->SelectIndex(2));
  // This test has no floor-plan viewer, so the closing ring is the visible sign that the selection
  // arrived as a press.
  EXPECT_FALSE(ring->IsOpen()) << "its selection is a press";

  // Removal takes the button out of the ring but keeps the command object, which can still be
  // asked whether it is registered. Removing twice is harmless.
  controller->RemoveButton(C::FloorplanButton);
  controller->RemoveButton(C::FloorplanButton);
  EXPECT_EQ(ring->Buttons().size(), 2u);
  EXPECT_FALSE(controller->Button(C::FloorplanButton)->IsRegistered());
  controller->RegisterButton("NoSuchButton");
  EXPECT_EQ(ring->Buttons().size(), 2u);
}

TEST_F(RadialMenuTest, WithoutARingTheControllerStandsAsideAndCommandsWithoutAFactoryAreUnknown) {
  // RadialMenu is left unset, so the first frame has to switch the component off and create no
  // commands.
  auto idle = engine::Object::Create("Idle")->AddComponent<RadialMenuController>();
  Step();
  EXPECT_FALSE(idle->enabled());
  EXPECT_EQ(idle->Button(C::AudioButton), nullptr);
  idle->PressButton(C::AudioButton);
  EXPECT_FALSE(BgmPlayer::IsMuted());

  // The voice assistant's command is registered by the app above this library.
  Build();
  EXPECT_EQ(controller->Button(C::VAButton), nullptr);
  ring->Open();
  // The ring is open this time, so the check separates an unknown key from a known one, whose
  // press would have closed it.
  controller->PressButton(C::VAButton);
  EXPECT_TRUE(ring->IsOpen()) << "an unknown key does nothing";
}

}  // namespace
