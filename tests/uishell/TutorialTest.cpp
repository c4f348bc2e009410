// The first-launch tutorial: deciding, loading, running with narration and highlights,
// skipping, failing, and the narration player's own download and music level.
#include "TutorialFixture.h"

#include <chrono>
#include <thread>

namespace tutorialtest {
namespace {

using State = TutorialController::State;

// Follows one successful run from arming to the closed panel, then repeats the launch with the
// preferences kept.
TEST_F(TutorialTest, FirstLaunchNarratesWithHighlightsUnderLocksAndIsNotShownAgain) {
  auto s = Build();
  ASSERT_EQ(s.controller->CurrentState(), State::Armed);
  // The key is written on arming, before anything is shown, so even a launch that never reaches
  // the panel counts as the first one.
  EXPECT_TRUE(engine::PlayerPrefs::HasKey(TutorialController::kPrefKey));
  Step(5);
  EXPECT_FALSE(s.panel->activeSelf()) << "waits for the landing content";

  // Raising the event by hand stands for the landing content. The controller reacts inside the
  // call: panel, lock and blocked raycasts are checked without a step in between.
  Pano::ContentManager::E_FirstBaseContentLoaded();
  EXPECT_TRUE(s.panel->activeSelf());
  EXPECT_TRUE(HudLocked(s));
  EXPECT_FALSE(s.hudGroup->blocksRaycasts);
  ASSERT_LT(StepUntil([&] { return s.controller->CurrentState() == State::Running; }), 3000);
  EXPECT_FLOAT_EQ(BgmPlayer::VolumeMultiplier(), TutorialAudioPlayer::kMusicLevelWhilePlaying);

  // The frames follow the narration's clock: MuteButton from 0.2 s for 0.3 s,
  // TutorialButton from 0.4 s for 0.2 s; both are up around 0.45 s.
  TakeMixed();
  // Records what was seen frame by frame; -1 means not seen yet, so each time below is taken once,
  // at the first change.
  bool bothAtOnce = false;
  double muteFrom = -1, muteTo = -1;
  while (s.player->IsPlaying()) {
    Step();
    const double t = s.player->Time();
    const bool mute = s.highlighter->FrameOn(TutorialHighlighter::Name::MuteButton) != nullptr;
    if (mute && muteFrom < 0) muteFrom = t;
    // The first frame without the control's frame after one with it marks the end of the
    // highlight.
    if (!mute && muteFrom >= 0 && muteTo < 0) muteTo = t;
    bothAtOnce |= mute && s.highlighter->FrameOn(TutorialHighlighter::Name::TutorialButton) != nullptr;
  }
  // Within a few frames: the clock is read once a frame.
  EXPECT_NEAR(muteFrom, 0.2, 0.07);
  // 0.2 s start plus 0.3 s duration. The tolerance of 0.07 s is a little over four frames.
  EXPECT_NEAR(muteTo, 0.5, 0.07);
  EXPECT_TRUE(bothAtOnce);
  // The tone was heard.
  EXPECT_GT(Rms(TakeMixed()), 0.1f);

  // The end of the narration ends the tutorial.
  EXPECT_EQ(s.controller->CurrentState(), State::Ending);
  // The music level, the HUD lock and the raycasts are given back as soon as the narration ends,
  // while the panel is still closing.
  EXPECT_FLOAT_EQ(BgmPlayer::VolumeMultiplier(), 1.0f);
  EXPECT_FALSE(HudLocked(s));
  EXPECT_TRUE(s.hudGroup->blocksRaycasts);
  // 70 frames are about 1.17 s, enough for the panel to finish closing.
  Step(70);
  EXPECT_FALSE(s.panel->activeSelf());
  // Two controls are configured, so a pool of two means that both frames were returned.
  EXPECT_EQ(s.highlighter->PoolSize(), 2u);
  // The earlier TakeMixed emptied the buffer, so this hears just the 70 closing frames.
  EXPECT_LT(Rms(TakeMixed()), 1e-4f);

  // Next launch.
  engine::Engine::Get().Reset();
  // The downloader's state is static and is reset separately from the engine. The preferences are
  // left alone on purpose: they are what a second launch finds.
  AudioDownloader::Reset();
  auto again = Build();
  EXPECT_EQ(again.controller->CurrentState(), State::Off);
  Pano::ContentManager::E_FirstBaseContentLoaded();
  EXPECT_FALSE(again.panel->activeSelf());
}

// Checks the decision made while Build activates the controller; no frame is stepped.
TEST_F(TutorialTest, OnlyAFirstLaunchWithoutALinkShowsIt) {
  const struct {
    const char* what;
    bool disabled, forced, linked, launchedBefore;
    State state;
    // Whether the key exists afterwards. A switched-off tutorial leaves it unset, while a launch
    // by link writes it and so uses up the first launch.
    bool prefAfter;
  } cases[] = {
      {"first launch", false, false, false, false, State::Armed, true},
      {"switched off", true, false, false, false, State::Off, false},
      {"switched off but forced", true, true, false, false, State::Armed, true},
      {"opened by a link", false, false, true, false, State::Off, true},
      {"launched before", false, false, false, true, State::Off, true},
  };
  for (auto& c : cases) {
    engine::Engine::Get().Reset();
    // Rows before this one may have written the key, which would turn a first launch into a later
    // one.
    engine::PlayerPrefs::DeleteAll();
    if (c.launchedBefore) engine::PlayerPrefs::SetInt(TutorialController::kPrefKey, 1);
    // Has to be set before Build, since the controller reads its conditions on activation.
    DeepLink::IsSet = c.linked;
    auto s = Build([&](TutorialController& t) {
      t.m_tutorialDisabled = c.disabled;
      t.m_forceRunTutorial = c.forced;
    });
    EXPECT_EQ(s.controller->CurrentState(), c.state) << c.what;
    EXPECT_EQ(engine::PlayerPrefs::HasKey(TutorialController::kPrefKey), c.prefAfter) << c.what;
    // Forcing works for one launch: the flag is false again after Build, even in the row that set
    // it.
    EXPECT_FALSE(s.controller->m_forceRunTutorial) << c.what;
  }
  // A static flag outlives the test, so it is cleared for the ones that follow.
  DeepLink::IsSet = false;
}

// Whichever part of the load breaks, the outcome has to be the same: toasts, no lock, no playback,
// and no key.
TEST_F(TutorialTest, AFailedLoadToastsThreeTimesUnlocksAndArmsTheNextLaunch) {
  const struct {
    const char* what;
    // Called after the good files are restored and before Build, so each row breaks exactly one
    // thing.
    std::function<void()> fault;
  } cases[] = {
      {"narration missing", [this] { portal.SetFault(kAudioPath, Status(404)); }},
      {"narration not audio", [this] { ServeNarration({'n', 'o', 't', ' ', 'a', 'u', 'd', 'i', 'o'}); }},
      {"list failing", [this] { portal.SetFault(kListPath, Status(500)); }},
      {"list with an unknown name", [this] { ServeList(R"([{"Name":"muteButton"}])"); }},
      {"list not an array", [this] { ServeList(R"({"Name":"MuteButton"})"); }},
  };
  for (auto& c : cases) {
    engine::Engine::Get().Reset();
    AudioDownloader::Reset();
    engine::PlayerPrefs::DeleteAll();
    // Faults stay on the portal until cleared; the 404 of the first row would otherwise fail the
    // later rows for the wrong reason.
    portal.ClearFaults();
    ServeNarration(ToneWav(1.0));
    // An empty array is a valid list, so the narration rows fail through the narration alone.
    ServeList("[]");
    c.fault();
    auto s = Build();
    Pano::ContentManager::E_FirstBaseContentLoaded();
    ASSERT_LT(StepUntil([&] { return s.controller->CurrentState() == State::Ending; }), 3000) << c.what;
    EXPECT_EQ(s.toast->text()->text, TutorialController::kFailureToasts[0]) << c.what;
    // Three toasts were requested: the first is on display and two wait behind it.
    EXPECT_EQ(s.toast->queuedCount(), 2u) << c.what;
    // Removing the key written on arming makes the next launch a first launch again.
    EXPECT_FALSE(engine::PlayerPrefs::HasKey(TutorialController::kPrefKey)) << c.what;
    EXPECT_FALSE(HudLocked(s)) << c.what;
    EXPECT_FALSE(s.player->IsPlaying()) << c.what;
  }
}

// A skip ends the tutorial at once but doesn't cancel the download in progress; its late result
// must not start a run.
TEST_F(TutorialTest, ASkipWhileLoadingKeepsTheLateNarrationButNeverRunsIt) {
  auto s = Build();
  Pano::ContentManager::E_FirstBaseContentLoaded();
  Step();
  s.controller->SkipTutorial();
  EXPECT_EQ(s.controller->CurrentState(), State::Ending);
  EXPECT_FALSE(HudLocked(s));
  ASSERT_LT(StepUntil([&] { return s.controller->DownloadedClip() != nullptr; }), 3000);
  // 1.5 s more, so that a run wrongly started by the late clip would have time to show.
  Step(90);
  EXPECT_EQ(s.controller->CurrentState(), State::Ending);
  EXPECT_FALSE(s.player->IsPlaying());
  // The list is fetched after the narration, and after a skip it is no longer asked for.
  EXPECT_EQ(RequestsFor(kListPath), 0);
  EXPECT_FALSE(s.panel->activeSelf());
  // Unlike a failed load, a skip keeps the key, so the tutorial isn't offered again.
  EXPECT_TRUE(engine::PlayerPrefs::HasKey(TutorialController::kPrefKey));
}

TEST_F(TutorialTest, HighlightsBeyondTheNarrationNeverShowAndSkippingRemovesNoFrameEarly) {
  // The first highlight starts at 5 s, past the end of the one-second narration. The second has no
  // StartTime and so begins at 0.
  ServeList(R"([{"Name":"MuteButton","StartTime":5,"Duration":1},{"Name":"TutorialButton","Duration":0.5}])");
  auto s = Build();
  Pano::ContentManager::E_FirstBaseContentLoaded();
  ASSERT_LT(StepUntil([&] { return s.controller->CurrentState() == State::Running; }), 3000);
  Step(3);
  ASSERT_NE(s.highlighter->FrameOn(TutorialHighlighter::Name::TutorialButton), nullptr);
  s.controller->SkipTutorial();
  // About 13 frames into the run, or 0.22 s, the frame is still within its 0.5 s.
  Step(10);
  EXPECT_NE(s.highlighter->FrameOn(TutorialHighlighter::Name::TutorialButton), nullptr) << "kept for its duration";
  // About 43 frames, or 0.72 s, is past the 0.5 s, so the frame has gone by itself.
  Step(30);
  EXPECT_EQ(s.highlighter->FrameOn(TutorialHighlighter::Name::TutorialButton), nullptr);
  EXPECT_EQ(s.highlighter->FrameOn(TutorialHighlighter::Name::MuteButton), nullptr);
  EXPECT_FLOAT_EQ(BgmPlayer::VolumeMultiplier(), 1.0f);
}

TEST_F(TutorialTest, TheHighlightListReadsNamesByExactCaseWithDefaults) {
  using N = TutorialHighlighter::Name;
  // Keys that are left out take defaults and unknown keys such as x are skipped. An entry without
  // a Name becomes SharedExperienceButton.
  auto list = TutorialHighlighter::ParseHighlightList(
      R"([{"Name":"ContentPanel","StartTime":1.5,"Duration":2},{"Duration":3},{"Name":"ImagePickerButton","x":1}])");
  ASSERT_TRUE(list);
  ASSERT_EQ(list->size(), 3u);
  EXPECT_EQ((*list)[0]._Name, N::ContentPanel);
  EXPECT_FLOAT_EQ((*list)[0].StartTime, 1.5f);
  EXPECT_FLOAT_EQ((*list)[0].Duration, 2);
  EXPECT_EQ((*list)[1]._Name, N::SharedExperienceButton);
  EXPECT_FLOAT_EQ((*list)[1].StartTime, 0);
  EXPECT_EQ((*list)[2].NameString(), "ImagePickerButton");
  // In turn: wrong case, a number as name, text as a time, an element that is no object, no array,
  // and no JSON. One bad entry refuses the whole list.
  for (const char* bad : {R"([{"Name":"contentpanel"}])", R"([{"Name":3}])", R"([{"StartTime":"1"}])", R"([1])", "{}", "no"})
    EXPECT_FALSE(TutorialHighlighter::ParseHighlightList(bad)) << bad;
}

TEST_F(TutorialTest, AFrameStartsSevenUnitsLargerPulsesToTheControlAndReturnsToThePool) {
  auto s = Build();
  Step();
  ASSERT_EQ(s.highlighter->PoolSize(), 2u);
  // Changed before highlighting, so the check below can tell a copied pivot from a default one.
  engine::ui::RectTransform::Of(s.mute)->pivot = {0, 1};
  s.highlighter->Highlight(TutorialHighlighter::Name::MuteButton);
  auto frame = s.highlighter->FrameOn(TutorialHighlighter::Name::MuteButton);
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(engine::ui::RectTransform::Of(frame)->pivot, glm::vec2(0, 1)) << "the control's pivot";
  EXPECT_EQ(frame->parent(), s.mute->parent());
  // Seven units are added to each side length, not a fixed factor: 70 becomes 77 (1.1) and 40
  // becomes 47 (1.175).
  EXPECT_NEAR(frame->localScale.x, 77.0f / 70, 1e-4);
  EXPECT_NEAR(frame->localScale.y, 47.0f / 40, 1e-4);
  // Scaling works about the pivot, and a pivot x of 0 is the left edge, so the larger frame still
  // shares the control's left edge.
  EXPECT_EQ(engine::ui::RectTransform::Of(frame)->ScreenRect().x, engine::ui::RectTransform::Of(s.mute)->ScreenRect().x);
  EXPECT_EQ(frame->GetComponent<engine::ui::Image>()->sprite, "UI/frame");
  // The same control again while framed, and a control nobody configured: nothing.
  s.highlighter->Highlight(TutorialHighlighter::Name::MuteButton);
  s.highlighter->Highlight(TutorialHighlighter::Name::ContentPanel);
  // Three calls took one frame from the pool of two; the repeated and the unconfigured control
  // took none.
  EXPECT_EQ(s.highlighter->PoolSize(), 1u);
  Step(30);  // half a pulse: at the control's own size
  EXPECT_NEAR(frame->localScale.x, 1.0f, 0.02);
  Step(30);  // and back
  EXPECT_NEAR(frame->localScale.x, 77.0f / 70, 0.02);
  s.highlighter->Dehighlight(TutorialHighlighter::Name::MuteButton);
  EXPECT_FALSE(frame->activeSelf());
  EXPECT_EQ(s.highlighter->PoolSize(), 2u);
  s.highlighter->Highlight(TutorialHighlighter::Name::TutorialButton);
  // A frame from the pool gets the sprite of the control it is used for now.
  EXPECT_EQ(s.highlighter->FrameOn(TutorialHighlighter::Name::TutorialButton)->GetComponent<engine::ui::Image>()->sprite,
            "UI/roundFrame");
}

TEST_F(TutorialTest, TheDownloadQueueIsServedInOrderByOneRoutine) {
  std::vector<std::string> served;
  // Builds a request that records its name on success, or the name with " failed", and then runs
  // the optional follow-up.
  auto request = [&](const std::string& name, std::function<void()> then = nullptr) {
    return AudioDownloader::AudioRequest(
        Url(kAudioPath), [&served, name, then](AudioDownloader::Clip) { served.push_back(name); if (then) then(); },
        [&served, name] { served.push_back(name + " failed"); }, 10);
  };
  // The follow-up queues a request while the queue is being served. It goes to the back, so it
  // comes after the missing file that was queued earlier.
  AudioDownloader::DownloadAudio(request("first", [&] { AudioDownloader::DownloadAudio(request("from a callback")); }));
  AudioDownloader::DownloadAudio(request("second"));
  // No success callback is given; this address has no file, so the failure callback is the one
  // that runs.
  AudioDownloader::DownloadAudio(AudioDownloader::AudioRequest(
      portal.BaseUrl() + "/content/none.wav", nullptr, [&served] { served.push_back("missing failed"); }, 10));
  ASSERT_LT(StepUntil([] { return !AudioDownloader::IsDownloading(); }), 3000);
  EXPECT_EQ(served, (std::vector<std::string>{"first", "second", "missing failed", "from a callback"}));
  // One routine drained all four requests, including the one added from a callback.
  EXPECT_EQ(AudioDownloader::RoutinesStarted(), 1);
}

TEST_F(TutorialTest, TheButtonArmsPlaybackOnArrivalAndAPressedTwiceDisarms) {
  // Each press while loading flips the wish to play: one press plays on arrival, two cancel out.
  for (int presses : {1, 2}) {
    engine::Engine::Get().Reset();
    AudioDownloader::Reset();
    // With the tutorial switched off, the player fetches the narration by itself, which is the
    // path tested here.
    auto s = Build([](TutorialController& t) { t.m_tutorialDisabled = true; });
    Step();
    ASSERT_TRUE(s.player->IsLoadingAudio());
    for (int i = 0; i < presses; ++i) s.player->ToggleTutorial();
    ASSERT_LT(StepUntil([&] { return !s.player->IsLoadingAudio(); }), 3000);
    EXPECT_EQ(s.player->IsPlaying(), presses == 1) << presses;
  }
}

TEST_F(TutorialTest, TheMusicLevelComesBackOnlyWhenNobodyElseChangedIt) {
  // 96000 values are one second of stereo at 48000 Hz.
  auto clip = engine::audio::AudioClip::FromSamples(std::vector<float>(48000 * 2, 0.1f));
  auto s = Build([](TutorialController& t) { t.m_tutorialDisabled = true; });
  Step();
  // A level other than 1 shows that Stop restores the earlier value and not a default.
  BgmPlayer::SetVolumeMultiplier(0.6f);
  s.player->Play(clip);
  EXPECT_FLOAT_EQ(BgmPlayer::VolumeMultiplier(), 0.02f);
  s.player->Stop();
  EXPECT_FLOAT_EQ(BgmPlayer::VolumeMultiplier(), 0.6f);

  s.player->Play(clip);
  BgmPlayer::SetVolumeMultiplier(0);  // a voice-chat speaker
  s.player->Stop();
  // Stop finds a level that isn't the one Play set, so it leaves the 0 in place and doesn't bring
  // back 0.6.
  EXPECT_FLOAT_EQ(BgmPlayer::VolumeMultiplier(), 0);
}

TEST_F(TutorialTest, TheNarrationDownloadBacksOffAndGivesUpWithAToast) {
  portal.SetFault(kAudioPath, Status(503));
  auto s = Build([](TutorialController& t) { t.m_tutorialDisabled = true; });
  Step();
  s.player->ToggleTutorial();  // someone waits for it
  // Tries 5, 10 and 20 s after each failure (seen at the next half-second check); then
  // the toast, and no more tries.
  std::vector<double> triedAt;
  int seen = 0;
  // The portal answers in real time: frames at a real pace keep an answer's latency to a few
  // frames, so what is measured is the back-off.
  for (int frame = 0; frame < 60 * 50; ++frame) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
    // Notes the stepped time of the frame in which a new request was first seen.
    if (int n = RequestsFor(kAudioPath); n > seen) seen = n, triedAt.push_back(engine::Time::time());
  }
  // The first try and three retries.
  ASSERT_EQ(triedAt.size(), 4u);
  for (auto [i, delay] : {std::pair{1, 5.0}, {2, 10.0}, {3, 20.0}}) {
    EXPECT_GE(triedAt[i] - triedAt[i - 1], delay) << i;
    // The 0.7 s allows for the half-second check plus 0.2 s for the portal's answer.
    EXPECT_LE(triedAt[i] - triedAt[i - 1], delay + 0.7) << i;
  }
  EXPECT_EQ(s.toast->text()->text, TutorialAudioPlayer::kGaveUpToast);
  EXPECT_FALSE(s.player->IsLoadingAudio());
  // The button starts a fresh round, and plays what it brings.
  portal.ClearFaults();
  // With no download running, a press starts one and also asks for playback, so a single press is
  // enough.
  s.player->ToggleTutorial();
  ASSERT_LT(StepUntil([&] { return s.player->IsPlaying(); }), 3000);
}

TEST_F(TutorialTest, AGiveUpNobodyWaitsForStaysSilent) {
  portal.SetFault(kAudioPath, Status(404));
  auto s = Build([](TutorialController& t) { t.m_tutorialDisabled = true; });
  // 40 s is longer than the 35 s of back-off and its checks, so the player has given up by the
  // end. No button is pressed, so there is nobody to tell.
  for (int frame = 0; frame < 60 * 40; ++frame) {
    Step();
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  EXPECT_EQ(RequestsFor(kAudioPath), TutorialAudioPlayer::kMaxDownloadTries);
  EXPECT_FALSE(s.player->IsLoadingAudio());
  EXPECT_FALSE(s.toast->isDisplayingToast());
  EXPECT_EQ(s.toast->queuedCount(), 0u);
}

}  // namespace
}  // namespace tutorialtest
