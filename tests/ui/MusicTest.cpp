// The music player on the real audio path: clips decoded with FFmpeg on the pool, played
// by an audio source into the mixer, whose output the tests read back.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "WidgetsFixture.h"
#include "engine/Platform.h"
#include "engine/ThreadPool.h"
#include "engine/audio/Audio.h"
#include "foundation/Settings/SettingsManager.h"
#include "ui/Music/AudioFader.h"
#include "ui/Music/BgmLoader.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/UiLinks.h"

namespace widgetstest {
namespace {

using engine::audio::AudioOutput;
using Varnok::BgmPlayer;
using Varnok::Pano::Bgm;

std::string Fixture(const std::string& name) {
  return std::string(VIEWER_TEST_SOURCE_DIR) + "/tests/fixtures/music/" + name;
}

// A loop count of n means n + 1 plays, so 0 plays once; the tests pass -1 for a track that goes on
// until something stops it. An empty file name leaves the path empty instead of pointing at the
// fixture folder.
Bgm Track(const std::string& name, const std::string& file, int loops, float volume = 1, float fade = 0) {
  Bgm bgm;
  bgm.Id = "id-" + name;
  bgm.Name = name;
  bgm.FilePath = file.empty() ? "" : Fixture(file);
  bgm.Volume = volume;
  bgm.FadeDuration = fade;
  bgm.LoopCount = loops;
  return bgm;
}

// Zero crossings per second of the left channel: about twice the tone's frequency.
float Crossings(const std::vector<float>& s, size_t first, size_t count) {
  // Samples are interleaved left and right, so frame i has its left sample at i * 2; first and
  // count are in frames. A sine changes sign twice a cycle: half a second of 440 Hz gives about
  // 440 changes, which the scaling below turns into 880 a second. The window should lie inside the
  // recording, as the division uses count even when the loop ends early.
  int n = 0;
  for (size_t i = first + 1; i < first + count && (i * 2) < s.size(); ++i)
    if ((s[(i - 1) * 2] < 0) != (s[i * 2] < 0)) ++n;
  return static_cast<float>(n) * engine::audio::kSampleRate / static_cast<float>(count);
}

// Builds a complete player on one object and steps it with the mixer tied to the frames, so sound
// can be measured as plain numbers. Listening moves the game on: a call to Listen or Level runs as
// many frames as the time it measures, and fades and track positions advance with it. The hooks
// record what the player reports in named and records.
class MusicTest : public WidgetsTest {
 protected:
  void SetUp() override {
    WidgetsTest::SetUp();
    savedAssets = engine::platform::AssetsPath();
    engine::platform::SetAssetsPath(std::string(VIEWER_TEST_SOURCE_DIR) + "/assets");
    // Muting is written to the user settings, so a new object keeps one test's mute from reaching
    // the next.
    Varnok::SettingsManager::SetCurrentUserSettings(std::make_shared<Varnok::UserSettings>());
    // Both hooks capture this fixture, so TearDown has to clear them before it goes away. An event
    // without an AudioID is recorded with nothing after the colon.
    Varnok::UiLinks::LogNamedEvent = [this](const std::string& name, const engine::json::Json& p) {
      named.push_back(name + ":" + p.value("AudioID", std::string()));
    };
    Varnok::UiLinks::SendMusicMuteRecord = [this](bool muted, const std::string& id) {
      records.push_back(std::string(muted ? "muted:" : "unmuted:") + id);
    };
    // The frame loop mixes: a fixed delta always gives the same output.
    AudioOutput::SetDeviceAllowed(false);
    AudioOutput::SetFrameMixing(true);
    auto o = Inactive("BgmPlayer");
    // The source, fader and loaders are added beside the player while the object is inactive, so
    // they are all present when it is activated.
    audio = o->AddComponent<engine::audio::AudioSource>();
    o->AddComponent<Varnok::AudioFader>();
    o->AddComponent<Varnok::BgmLoader>();
    o->AddComponent<Varnok::BgmPlaylistLoader>();
    player = o->AddComponent<BgmPlayer>();
    o->SetActive(true);
    Step();  // its first frame applies the stored mute state (and reports it)
    EXPECT_EQ(records, (std::vector<std::string>{"unmuted:default"}));
    records.clear();
    // Capture starts after the first frame, and the startup record is cleared, so a test sees only
    // what it causes itself.
    AudioOutput::StartCapture();
  }
  void TearDown() override {
    // Decoding runs on the shared pool, so its jobs have to finish before the hooks, the audio
    // output and the objects are taken down.
    engine::ThreadPool::Shared().WaitIdle();
    Varnok::UiLinks::LogNamedEvent = nullptr;
    Varnok::UiLinks::SendMusicMuteRecord = nullptr;
    AudioOutput::Reset();
    WidgetsTest::TearDown();
    engine::platform::SetAssetsPath(savedAssets);
  }
  // Steps `seconds` and returns what was mixed meanwhile.
  std::vector<float> Listen(float seconds) {
    // Taking the captured samples empties the buffer; this first take throws away what was mixed
    // before the call, so the result covers just these seconds.
    AudioOutput::TakeCaptured();
    Step(static_cast<int>(std::lround(seconds * 60)));
    return AudioOutput::TakeCaptured();
  }
  float Level(float seconds) {
    auto s = Listen(seconds);
    // Two samples make one frame, so half the sample count is the number of frames.
    return engine::audio::Rms(s, 0, s.size() / 2);
  }
  void WaitLoaded() {
    // The decode finishes on another thread, so the number of frames it takes is not fixed and
    // cannot be stepped as a constant.
    StepUntilWithin([&] { return !player->IsPlaylistLoading(); });
  }

  std::shared_ptr<engine::audio::AudioSource> audio;
  std::shared_ptr<BgmPlayer> player;
  std::vector<std::string> named, records;
  std::string savedAssets;
};

TEST_F(MusicTest, DecodedTrackSoundsInTheMixAtItsVolume) {
  auto clip = engine::audio::AudioClip::Load(Fixture("tone440.mp3"));
  ASSERT_TRUE(clip);
  EXPECT_NEAR(clip->length(), 1.0, 0.1);
  // The RMS of a sine is its amplitude over the square root of two: 0.35 gives about 0.247, which
  // is between the two bounds below.
  const float clipLevel = engine::audio::Rms(clip->samples(), 0, clip->frames());
  EXPECT_GT(clipLevel, 0.2f);  // the fixture's tone (0.35 amplitude a channel)
  EXPECT_LT(clipLevel, 0.3f);
  EXPECT_EQ(engine::audio::AudioClip::Load(Fixture("missing.mp3")), nullptr);

  std::vector<Bgm> list{Track("a", "tone440.mp3", -1, 0.8f, 0.5f)};
  player->PrepareForBgmsPlaylist(list, nullptr);
  player->Play();
  EXPECT_TRUE(player->IsPlaylistLoading());  // decoding runs off the frame
  WaitLoaded();
  ASSERT_TRUE(player->IsPlaylistRunning());
  Listen(0.6f);  // the fade-in
  auto s = Listen(0.5f);
  // The half-second fade is over after the 0.6 s above, so the level is the clip's own times the
  // track volume, about 0.247 * 0.8 = 0.2.
  EXPECT_NEAR(engine::audio::Rms(s, 0, s.size() / 2), clipLevel * 0.8f, 0.02f);
  EXPECT_NEAR(Crossings(s, 0, s.size() / 2), 880, 40);
}

TEST_F(MusicTest, PlaylistSteppingPlaysEachTrackLoopCountPlusOneTimesThenStops) {
  struct Case {
    int firstLoops, secondLoops;
    std::vector<std::string> plays;
  };
  const std::vector<Case> cases{
      {0, 0, {"a", "b"}},
      {2, 0, {"a", "a", "a", "b"}},
      {0, 1, {"a", "b", "b"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.firstLoops << "/" << c.secondLoops);
    // A fresh playlist each time (different names), so it loads and starts from its top.
    static int run = 0;
    // Preparing an unchanged playlist lets it carry on, so without a new number in the names a
    // case could continue the music of the one before.
    ++run;
    std::vector<Bgm> list{Track("a", "tone440.mp3", c.firstLoops), Track("b", "tone660.mp3", c.secondLoops)};
    for (auto& t : list) t.Name += std::to_string(run);
    player->PrepareForBgmsPlaylist(list, nullptr);
    Step(70);  // the previous music fades out
    player->Play();
    WaitLoaded();
    std::vector<std::string> plays;
    double last = -1;
    std::string lastName;
    // The longest case has four plays of about a second, so eight seconds leave room to see a play
    // too many and still end the loop if the music never stops.
    for (int frame = 0; frame < 60 * 8 && player->IsPlaylistRunning(); ++frame) {
      const double t = audio->time();
      const std::string name = player->CurrentBgm() ? player->CurrentBgm()->Name : "";
      // A play begins when the position falls back, as on a loop, or when the track's name
      // changes. For {2, 0} the name gives the first a, two falls in position give the next two,
      // and the new name gives b. Only the first letter is kept, which drops the run number.
      if (audio->isPlaying() && (t < last || name != lastName)) plays.push_back(name.substr(0, 1));
      // The position of the last playing frame is kept through silent frames. A track that starts
      // after a gap is then still noticed by its smaller time, although lastName has already moved
      // on.
      last = audio->isPlaying() ? t : last;
      lastName = name;
      Step();
    }
    EXPECT_EQ(plays, c.plays);
    EXPECT_FALSE(player->IsPlaylistRunning());
    EXPECT_LT(Level(0.3f), 0.001f);  // nothing follows the last play
  }
}

TEST_F(MusicTest, AChangedPlaylistFadesOutAndTheNewOnePlaysAnUnchangedOneCarriesOn) {
  std::vector<Bgm> first{Track("a", "tone440.mp3", -1)};
  player->PrepareForBgmsPlaylist(first, nullptr);
  player->Play();
  WaitLoaded();
  Listen(0.3f);
  EXPECT_GT(Level(0.2f), 0.15f);

  // The same playlist (another pano of the gallery): no fade, no reload.
  player->PrepareForBgmsPlaylist(first, nullptr);
  player->Play();
  // No load has started, and the level below shows the first track still sounding.
  EXPECT_FALSE(player->IsPlaylistLoading());
  EXPECT_GT(Level(0.2f), 0.15f);

  std::vector<Bgm> second{Track("b", "tone660.mp3", -1)};
  player->PrepareForBgmsPlaylist(second, nullptr);
  // The old music takes a second to fade after Prepare, with no Play needed for that; 1.1 s covers
  // it.
  Listen(1.1f);
  EXPECT_LT(Level(0.2f), 0.001f);  // faded out, the old clip silent
  player->Play();
  WaitLoaded();
  auto s = Listen(0.4f);
  // A quarter of the samples is half of the frames, so the window is the second half of the
  // recording. This leaves out the start, where the new tone is only setting in.
  EXPECT_NEAR(Crossings(s, s.size() / 4, s.size() / 4), 1320, 60);
}

// Two pano changes inside one decode: what the second pano asked for plays, its playlist
// or, without one, the default track.
TEST_F(MusicTest, APanoChangeDuringADecodePlaysTheNewerPanosMusic) {
  for (bool newerHasMusic : {true, false}) {
    SCOPED_TRACE(newerHasMusic ? "newer playlist" : "no music on the newer pano");
    std::vector<Bgm> first{Track("a", "tone440.mp3", -1)}, second{Track("b", "tone660.mp3", -1)};
    const std::vector<Bgm> none;
    player->PrepareForBgmsPlaylist(first, nullptr);
    player->Play();
    ASSERT_TRUE(player->IsPlaylistLoading());
    // The first playlist is still decoding here, so its result arrives after it has been replaced
    // and must not be the one that plays.
    player->PrepareForBgmsPlaylist(newerHasMusic ? second : none, nullptr);
    player->Play();
    StepUntilWithin([&] { return player->IsPlaylistRunning() && !player->IsPlaylistLoading(); });
    Step(30);
    if (newerHasMusic) {
      ASSERT_TRUE(player->CurrentBgm());
      EXPECT_EQ(player->CurrentBgm()->Name, "b");
      auto s = Listen(0.4f);
      EXPECT_NEAR(Crossings(s, s.size() / 4, s.size() / 4), 1320, 60);
    } else {
      StepUntilWithin([&] { return player->PlaysDefaultTrack(); });
      EXPECT_TRUE(player->PlaysDefaultTrack());
    }
    if (!newerHasMusic) break;
    // Preparing an empty list without a Play call fades the music out and leaves the player
    // stopped.
    player->PrepareForBgmsPlaylist(none, nullptr);  // the next case starts from silence
    StepUntilWithin([&] { return !player->IsPlaylistRunning(); });
  }
}

TEST_F(MusicTest, PlayEarlyStartsOnceTheOldMusicHasFadedOut) {
  std::vector<Bgm> first{Track("a", "tone440.mp3", -1)};
  player->PrepareForBgmsPlaylist(first, nullptr);
  player->Play();
  WaitLoaded();
  // The old track has to be sounding when the early one is prepared, or there would be no fade to
  // wait for.
  Step(10);
  std::vector<Bgm> early{Track("b", "tone660.mp3", -1)};
  early[0].PlayEarly = true;
  player->PrepareForBgmsPlaylist(early, nullptr);
  StepUntilWithin([&] { return player->IsPlaylistRunning(); });
  EXPECT_TRUE(player->IsPlaylistRunning());  // without a Play call
  EXPECT_EQ(player->CurrentBgm()->Name, "b");
}

TEST_F(MusicTest, MissingTracksAreSkippedAndAPlaylistOfMissingFilesFallsBack) {
  // One missing among two: the other plays.
  std::vector<Bgm> list{Track("gone", "nothing.mp3", -1), Track("b", "tone660.mp3", -1)};
  player->PrepareForBgmsPlaylist(list, nullptr);
  player->Play();
  WaitLoaded();
  ASSERT_TRUE(player->IsPlaylistRunning());
  // The missing track is dropped from the list itself once loading is done, so stepping does not
  // meet it again.
  EXPECT_EQ(player->CurrentPlaylist()->size(), 1u);
  EXPECT_EQ(player->CurrentBgm()->Name, "b");

  // Every file missing: not playable, the gallery's list plays; with none, the default.
  std::vector<Bgm> missing{Track("x", "nothing.mp3", 0)};
  std::vector<Bgm> gallery{Track("g", "tone440.mp3", -1)};
  player->PrepareForBgmsPlaylist(missing, &gallery);
  // The fallback is chosen while preparing: the next playlist is already the gallery's before Play
  // is called.
  ASSERT_TRUE(player->NextPlaylist());
  EXPECT_EQ(player->NextPlaylist()->front().Name, "g");
  player->PrepareForBgmsPlaylist(missing, nullptr);
  EXPECT_FALSE(player->NextPlaylist());
  // The track from the first half of the test still has to fade out before the default one can
  // begin.
  Step(70);
  player->Play();
  StepUntilWithin([&] { return player->PlaysDefaultTrack(); });
  ASSERT_TRUE(player->PlaysDefaultTrack());
  EXPECT_TRUE(audio->loop());
  Listen(3.2f);  // its 3 s fade-in
  EXPECT_GT(Level(0.5f), 0.02f);
  // It carries on across panos without music.
  player->PrepareForBgmsPlaylist({}, nullptr);
  player->Play();
  // The default track is still the one playing right after the call, and its level holds without
  // waiting for another three-second fade-in.
  EXPECT_TRUE(player->PlaysDefaultTrack());
  EXPECT_GT(Level(0.3f), 0.02f);
}

TEST_F(MusicTest, MultiplierDucksTheTrackAndMuteSilencesWithoutLosingTheLevel) {
  std::vector<Bgm> list{Track("a", "tone440.mp3", -1, 0.5f)};
  player->PrepareForBgmsPlaylist(list, nullptr);
  player->Play();
  WaitLoaded();
  Listen(0.2f);
  const float full = Level(0.3f);
  EXPECT_GT(full, 0.1f);
  int changed = 0;
  BgmPlayer::E_VolumeMultiplierChanged += [&] { ++changed; };
  BgmPlayer::SetVolumeMultiplier(0.02f);
  // The multiplier is reached over about a second. It scales the track's own volume, so 0.5 * 0.02
  // = 0.01 is what the source ends at.
  Listen(1.05f);
  EXPECT_NEAR(audio->volume(), 0.01f, 0.001f);
  EXPECT_NEAR(Level(0.3f), full * 0.02f, full * 0.01f);
  EXPECT_EQ(changed, 1);
  // The multiplier is static, so it goes back to 1 for the comparison with full below and for
  // whatever runs next.
  BgmPlayer::SetVolumeMultiplier(1);
  Listen(1.05f);

  BgmPlayer::SetMute(true);
  BgmPlayer::SetMute(true);
  EXPECT_LT(Level(0.3f), 0.0001f);
  // Muting silences the output without changing the source's volume, which is why the old level is
  // back at once after unmuting.
  EXPECT_NEAR(audio->volume(), 0.5f, 0.001f);
  EXPECT_TRUE(Varnok::SettingsManager::CurrentUserSettings()->BgmMuted());
  BgmPlayer::SetMute(false);
  EXPECT_NEAR(Level(0.3f), full, 0.02f);
  // The named event once per track, a record on every call.
  EXPECT_EQ(named, (std::vector<std::string>{"MutedBgmAudio:id-a"}));
  EXPECT_EQ(records, (std::vector<std::string>{"muted:id-a", "muted:id-a", "unmuted:id-a"}));
}

TEST_F(MusicTest, PauseHoldsThePositionAndUnpauseFadesBackToTheTrackVolume) {
  std::vector<Bgm> list{Track("a", "tone440.mp3", -1, 0.6f)};
  player->PrepareForBgmsPlaylist(list, nullptr);
  player->Play();
  WaitLoaded();
  Step(12);
  player->Pause();
  // The position is read after Pause. Half a second of frames follows, in which a source still
  // running would have moved on through the one-second clip.
  const double held = audio->time();
  EXPECT_LT(Level(0.5f), 0.0001f);
  EXPECT_DOUBLE_EQ(audio->time(), held);
  player->Unpause();
  Listen(3.1f);
  EXPECT_NEAR(audio->volume(), 0.6f, 0.001f);
}

TEST_F(MusicTest, MuteBeforeAnyTrackReportsTheDefaultId) {
  BgmPlayer::SetMute(true);
  // SetUp has cleared its own startup record, so this entry comes from the call above. With no
  // track loaded, the id falls back to a fixed word.
  EXPECT_EQ(records, (std::vector<std::string>{"muted:default"}));
}

}  // namespace
}  // namespace widgetstest
