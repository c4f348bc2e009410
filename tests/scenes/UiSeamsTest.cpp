// The viewer scene's pointers as the person holding the phone sees them: the HUD closing
// hides whichever pointer shows, the VR switch takes the centre cursor away in VR mode, and
// the gaze heatmap pauses while the dwell ring fills.
#include <optional>

#include <glm/glm.hpp>

#include "ScenesFixture.h"
#include "analytics/Heatmaps/HeatmapRecorder.h"
#include "analytics/Heatmaps/KafkaHeatmapAPI.h"
#include "engine/Layers.h"
#include "engine/render/Camera.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Physics.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LaserPointer.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/gaze/GazeDwell.h"
#include "records/LoginPlugin/UserInfo.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/HUDSettingsMenuController.h"
#include "ui/menus/ViewMenuPicker.h"
#include "uishell/tutorial/TutorialAudioPlayer.h"
#include "VoiceAssistant/WhisperVoiceAssistant.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace {

using namespace Varnok;
using InputManagement::InputManager;
using InputManagement::LaserPointer;

class UiSeamsTest : public ScenesTest {
 protected:
  void SetUp() override {
    ScenesTest::SetUp();
    engine::SceneManager::LoadScene(scenes::kViewer);
    ASSERT_TRUE(StepUntil([] {
      return Pano::ContentManager::HasInstance() && Pano::ContentManager::Instance()->ViewedPano != nullptr;
    }));
    Step(40);  // the landing fade
    hud_ = HUDController::Instance();
    ASSERT_TRUE(hud_->CBDVRController && hud_->CBDVRController->VRActivator);
    cursor_ = engine::FindObject("NonVRCenterCursor", true)->GetComponent<NonVRCenterCursor>();
    ASSERT_TRUE(cursor_);
  }

  // Closes the HUD into VR or flat mode, as its VR question's buttons and close button do.
  void CloseHudInto(bool vr) {
    if (vr)
      hud_->CBDVRController->EnterVR();
    else
      hud_->CBDVRController->EnterNonVR();
    hud_->HideHUD();
    ASSERT_FALSE(HUDController::IsHUDOpen);
    ASSERT_TRUE(StepUntil([vr] { return Temp::_VRMode == vr && InputManager::CBD_VRMode == vr; }, 30));
  }

  // A UI-layer panel three units ahead of the head, where both pointers' rays rest.
  void PlaceTargetAhead() {
    auto eye = cursor_->mainCamera->gameObject();
    auto target = engine::Object::Create("PointedAt");
    target->layer = engine::LayerMask::NameToLayer("UI");
    target->SetPosition(eye->position() + glm::normalize(eye->forward()) * 3.0f);
    target->SetRotation(eye->rotation());
    target->AddComponent<engine::ui::BoxCollider>()->size = {2, 2, 0.1f};
  }

  std::shared_ptr<HUDController> hud_;
  std::shared_ptr<NonVRCenterCursor> cursor_;
};

// The burger menu's voice button follows the user record; the HUD's project "Back" button
// shows only on the tour browser inside a project.
TEST_F(UiSeamsTest, TheVoiceButtonFollowsTheUserRecordAndTheBackButtonItsTab) {
  auto va = engine::FindObject("Burger_va", true)->GetComponent<Varnok::CBDBurgerMenuButton>();
  EXPECT_FALSE(va->VisibilityCondition) << "nobody is signed in";
  struct Case {
    std::optional<bool> available;
    bool shown;
  };
  for (const Case& c : {Case{true, true}, Case{false, false}, Case{true, true}, Case{std::nullopt, false}}) {
    auto user = std::make_shared<Varnok::UserInfo>();
    user->Name = "someone";
    user->UserFullName = "Some One";
    user->VoiceAssistantAvailable = c.available;
    Varnok::UserInfo::Set(user);
    EXPECT_EQ(va->VisibilityCondition, c.shown);
  }
  // The HUD's settings name the signed-in user and the version.
  auto banner = engine::FindObject("SignInInfo", true);
  ASSERT_TRUE(banner);
  EXPECT_TRUE(banner->activeSelf());
  EXPECT_EQ(banner->GetComponentInChildren<engine::ui::Text>(true)->text, "Some One");
  auto version = engine::FindObject("VersionLabel", true)->GetComponentInChildren<engine::ui::Text>(true);
  EXPECT_EQ(version->text.rfind("v", 0), 0u);
  Varnok::UserInfo::Set(nullptr);
  EXPECT_FALSE(va->VisibilityCondition);
  EXPECT_FALSE(banner->activeSelf());

  hud_->ShowHUD();
  Step(2);
  auto picker = engine::FindObjectOfType<Varnok::ViewMenuPicker>();
  auto back = engine::FindObject("ProjectPopButton", true);
  ASSERT_TRUE(picker && back);
  back->SetActive(true);  // as opening a project does
  picker->SetActiveView(1);
  EXPECT_FALSE(back->activeSelf()) << "the add-tour tab has no Back button";
  picker->SetActiveView(0);
  EXPECT_FALSE(back->activeSelf()) << "no project is open";
  // The page buttons on the first page of the row: back small and not taking clicks,
  // forward grown to full size.
  Step(40);
  auto backward = engine::FindObject("PageBackwardButton", true), forward = engine::FindObject("PageForwardButton", true);
  ASSERT_TRUE(backward && forward);
  EXPECT_FALSE(backward->GetComponent<engine::ui::Button>()->interactable);
  EXPECT_NEAR(backward->localScale.x, 0.6f, 1e-4f);
  EXPECT_TRUE(forward->GetComponent<engine::ui::Button>()->interactable);
  EXPECT_NEAR(forward->localScale.x, 1.0f, 1e-4f);
}

TEST_F(UiSeamsTest, VRModeTakesTheCentreCursorAwayAndFlatModeBringsItBack) {
  ASSERT_NO_FATAL_FAILURE(CloseHudInto(true));
  Step(2);
  EXPECT_FALSE(cursor_->gameObject()->activeInHierarchy());

  hud_->ShowHUD();
  Step(2);
  EXPECT_FALSE(cursor_->gameObject()->activeInHierarchy());  // the HUD has no cursor either

  ASSERT_NO_FATAL_FAILURE(CloseHudInto(false));
  Step(2);
  EXPECT_TRUE(cursor_->gameObject()->activeInHierarchy());

  // The switcher itself, both ways.
  auto vrSwitch = hud_->CBDVRController->VRActivator;
  vrSwitch->StartXR(true);
  ASSERT_TRUE(StepUntil([] { return Temp::_VRMode; }, 30));
  EXPECT_FALSE(cursor_->gameObject()->activeInHierarchy());
  vrSwitch->StartXR(false);
  ASSERT_TRUE(StepUntil([] { return !Temp::_VRMode; }, 30));
  EXPECT_TRUE(cursor_->gameObject()->activeInHierarchy());
}

// The pointer resting on something is fully shown; the HUD opens over it (which takes the
// pointer away with its state kept) and closes into the same mode: the pointer comes back
// hidden and fades in again over what it rests on, rather than popping back at full size.
TEST_F(UiSeamsTest, ClosingTheHudBringsThePointerBackHiddenThenFadesItIn) {
  struct Case {
    const char* mode;
    bool vr;
  };
  for (const Case& c : {Case{"flat", false}, Case{"VR", true}}) {
    SCOPED_TRACE(c.mode);
    ASSERT_NO_FATAL_FAILURE(CloseHudInto(c.vr));
    PlaceTargetAhead();
    std::shared_ptr<InputManagement::LaserRectile> reticle;
    if (c.vr) {
      auto laser = LaserPointer::Instance();
      ASSERT_TRUE(laser && laser->cursor);
      reticle = laser->cursor;
    }
    auto shownObject = [&] { return reticle ? reticle->gameObject() : cursor_->gameObject(); };
    // By size, as a person sees it: a fade comes within a hair of its size, not always onto it.
    const float full = reticle ? reticle->ShowCursorScale : cursor_->ShowCursorScale;
    auto shown = [&] { return shownObject()->localScale.x >= 0.9f * full; };
    auto hidden = [&] { return shownObject()->localScale.x < 0.25f * full; };
    ASSERT_TRUE(StepUntil([&] { return shownObject()->activeInHierarchy() && shown(); }, 240));

    hud_->ShowHUD();
    Step(10);
    ASSERT_TRUE(HUDController::IsHUDOpen);
    EXPECT_FALSE(shownObject()->activeInHierarchy());

    ASSERT_NO_FATAL_FAILURE(CloseHudInto(c.vr));
    ASSERT_TRUE(StepUntil([&] { return shownObject()->activeInHierarchy(); }, 30));
    EXPECT_TRUE(hidden()) << shownObject()->localScale.x;
    EXPECT_TRUE(StepUntil(shown, 240));

    hud_->ShowHUD();
    Step(2);
  }
}

// The HUD's mute button mutes the music and the video player together, and its icon
// follows the mute state whoever changes it (here the burger menu's sound command).
// The HUD's settings carry the voice-commands button: a click toggles the assistant, and its
// icon follows the assistant's state.
TEST_F(UiSeamsTest, TheSettingsVoiceButtonTogglesTheAssistantAndItsIconFollowsIt) {
  hud_->ShowHUD();
  Step(2);
  engine::FindObjectOfType<Varnok::ViewMenuPicker>()->SetActiveView(2);
  Step(2);
  auto button = engine::FindObject("VoiceAssistantButton");
  ASSERT_TRUE(button && button->activeInHierarchy());
  EXPECT_EQ(button->parent()->parent()->name(), "SettingsView");
  auto icon = engine::FindObject("VoiceAssistantIcon")->GetComponent<engine::ui::Image>();
  EXPECT_EQ(icon->sprite, "Icons/RadialMenu/off");
  std::vector<bool> states;
  VARadialButton::E_VAStateChanged += [&](bool on) { states.push_back(on); };
  ASSERT_TRUE(engine::ui::ExecuteClick(button));
  ASSERT_FALSE(states.empty()) << "the click reaches the scene's assistant";
  EXPECT_TRUE(states.front());
  EXPECT_EQ(icon->sprite, states.back() ? "Icons/RadialMenu/on" : "Icons/RadialMenu/off");
  if (states.back()) ASSERT_TRUE(engine::ui::ExecuteClick(button));
  EXPECT_EQ(icon->sprite, "Icons/RadialMenu/off");
  EXPECT_FALSE(WhisperVoiceAssistant::VAenabled());
}

// The settings' tutorial button plays the narration again (or arms it while it downloads).
TEST_F(UiSeamsTest, TheSettingsTutorialButtonTogglesTheNarration) {
  hud_->ShowHUD();
  Step(2);
  engine::FindObjectOfType<Varnok::ViewMenuPicker>()->SetActiveView(2);
  Step(2);
  auto button = engine::FindObject("TutorialReplayButton");
  ASSERT_TRUE(button && button->activeInHierarchy());
  auto player = engine::FindObjectOfType<TutorialAudioPlayer>();
  ASSERT_TRUE(player);
  const bool armed = player->ShouldPlayOnLoad(), loading = player->IsLoadingAudio();
  ASSERT_TRUE(engine::ui::ExecuteClick(button));
  EXPECT_TRUE(player->ShouldPlayOnLoad() != armed || player->IsLoadingAudio() != loading || player->IsPlaying());
}

TEST_F(UiSeamsTest, TheMuteButtonMutesMusicAndVideoAndItsIconFollowsTheMuteState) {
  hud_->ShowHUD();
  Step(2);
  auto button = engine::FindObject("MuteButton");
  ASSERT_TRUE(button && button->activeInHierarchy());
  auto icon = engine::FindObject("MuteIcon")->GetComponent<engine::ui::Image>();
  auto manager = Pano::ContentManager::Instance();
  ASSERT_TRUE(manager->vidPlayerOne && manager->vidPlayerTwo);
  const bool before = BgmPlayer::IsMuted();
  EXPECT_EQ(icon->sprite, before ? "Icons/Menu/soundOff" : "Icons/Menu/soundOn");
  for (bool muted : {!before, before}) {
    ASSERT_TRUE(engine::ui::ExecuteClick(button));
    EXPECT_EQ(BgmPlayer::IsMuted(), muted);
    EXPECT_EQ(manager->vidPlayerOne->IsMuted(), muted);
    EXPECT_EQ(manager->vidPlayerTwo->IsMuted(), muted);
    EXPECT_EQ(icon->sprite, muted ? "Icons/Menu/soundOff" : "Icons/Menu/soundOn");
  }
  BgmPlayer::SetMute(true);
  EXPECT_EQ(icon->sprite, "Icons/Menu/soundOff");
  EXPECT_TRUE(manager->vidPlayerOne->IsMuted());
  BgmPlayer::SetMute(before);

  // The bar stacks its mute and microphone buttons as they show: the microphone beside the
  // mute button in a room, in its place when the mute button hides.
  auto menu = button->parent()->GetComponent<HUDSettingsMenuController>();
  ASSERT_TRUE(menu);
  EXPECT_EQ(menu->_buttons.size(), 2u);
  auto mic = engine::FindObject("VoIPButton", true);
  ASSERT_TRUE(mic && mic->parent() == button->parent());
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(button), glm::vec2(0, 0));
  mic->SetActive(true);
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(mic), glm::vec2(60, 0));
  button->SetActive(false);
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(mic), glm::vec2(0, 0));
  button->SetActive(true);
  EXPECT_EQ(HUDSettingsMenuController::AnchoredPosition(mic), glm::vec2(60, 0));
}

// Samples counted where they go: the heatmap pipeline's current message, on a clock that
// moves with the frames so no message is cut mid-count.
class HeatmapDwellTest : public UiSeamsTest {
 protected:
  void SetUp() override {
    UiSeamsTest::SetUp();
    if (HasFatalFailure()) return;
    engine::Engine::Get().UseManualClock(true);
    engine::Object::Create("KafkaHeatmapAPI")->AddComponent<KafkaHeatmapAPI>();
    AnalyticsConsentController::E_OnConsentResolvedOneShot(true);
    ASSERT_TRUE(KafkaHeatmapAPI::IsEnabled());
    HeatmapPano pano;
    pano.Id = "pano-1";
    pano.ParentId = "gallery-1";
    HeatmapRecorder::StartRecording(pano, "session-1");
    ring_ = GazeLoadingCursor::Instance();
    ASSERT_TRUE(ring_->loadingCircleImage) << "the scene's ring, the one drawn";
    // The HUD's menu button (the open HUD's one dwell control outside a project), with the
    // head ray as the pointer (phone VR mode).
    auto button = engine::FindObject("ViewMenuButton");
    ASSERT_TRUE(button && button->activeInHierarchy());
    menu_ = button->GetComponent<GazeUIControl>();
    ASSERT_TRUE(menu_);
    InputManager::CBD_VRMode = true;
  }
  void TearDown() override {
    engine::Engine::Get().UseManualClock(false);
    UiSeamsTest::TearDown();
  }
  static size_t Samples() { return KafkaHeatmapAPI::CurrentMessageCount(); }
  static void StepSeconds(double s) { Step(static_cast<int>(s * 60 + 0.5)); }

  std::shared_ptr<GazeLoadingCursor> ring_;
  std::shared_ptr<GazeUIControl> menu_;
  engine::ui::PointerEventData pointer_;
};

TEST_F(HeatmapDwellTest, NoGazeSamplesWhileTheDwellRingFillsAndSamplesAgainOnceItEnds) {
  struct Case {
    const char* end;
    bool lookAway;  // else the ring fills and clicks
  };
  for (const Case& c : {Case{"looked away", true}, Case{"filled", false}}) {
    SCOPED_TRACE(c.end);
    size_t before = Samples();
    menu_->OnPointerEnter(pointer_);
    // The delay before the ring shows is still looking around.
    ASSERT_TRUE(StepUntil([&] { return ring_->isShown; }, 90));
    EXPECT_GE(Samples(), before + 3);

    before = Samples();
    StepSeconds(0.8);
    ASSERT_TRUE(ring_->isShown);
    EXPECT_EQ(Samples(), before);

    if (c.lookAway) menu_->OnPointerExit(pointer_);
    ASSERT_TRUE(StepUntil([&] { return !ring_->isShown; }, 30));
    before = Samples();
    StepSeconds(1);
    EXPECT_GE(Samples(), before + 4);
    menu_->OnPointerExit(pointer_);
  }
}

}  // namespace
