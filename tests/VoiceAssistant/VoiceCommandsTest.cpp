// The voice assistant's commands and utterance cutting on a blank engine: whole-word keywords
// with the lowest command first, repeats within 1.5 s, the short toasts, unrecognised speech,
// the screenshot pause, the silence threshold, chunks cut at pauses and after three, and
// answers that come back after a stop.
#include <fstream>
#include <sstream>

#include "VoiceFixture.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/ui/RadialMenu.h"
#include "ui/hud/HUDController.h"

using Varnok::AudioClipData;
using Varnok::AudioData;
using Varnok::HUDController;
using Varnok::WhisperVoiceAssistant;

namespace {

// Drives the assistant directly, by text through RecognizeCommand or by chunks through OnListen,
// in a scene with a HUD, a flat toast and the assistant. A step is 0.125 s, so 8 steps make a
// second and 12 make the 1.5 s repeat window.
class VoiceCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    engine::platform::SetPersistentDataPath(temp.path());
    engine::platform::SetSharedStorageRoot(temp.path() + "/sdcard");
    Varnok::SettingsManager::SetCurrentUserSettings(std::make_shared<Varnok::UserSettings>());
    Varnok::KafkaAPI::Reset();
    HUDController::ResetStatics();
    Varnok::FlatToast::Reset();
    // rig.Start sets StartMicrophone, one of the assistant's statics, so the reset has to come
    // first.
    WhisperVoiceAssistant::ResetStatics();
    rig.Start(temp.path());
    toast = voicetest::MakeFlatToast();
    auto hudObject = engine::Object::Create("HUDController");
    // Held inactive until OpenOnStart is off, so that the HUD does not open by itself before a
    // test asks for it.
    hudObject->SetActive(false);
    hud = hudObject->AddComponent<HUDController>();
    hud->OpenOnStart = false;
    hudObject->SetActive(true);
    va = rig.Make();
    va->HudController = hud;
    Step(2);
  }
  void TearDown() override {
    rig.Stop();
    engine::Engine::Get().Reset();
    WhisperVoiceAssistant::ResetStatics();
    HUDController::ResetStatics();
    Varnok::KafkaAPI::Reset();
    Varnok::SettingsManager::SetCurrentUserSettings(nullptr);
  }
  // The watch looks once a frame, so a toast is noted only if the test steps while it shows. Until
  // a test hands the watch a toast, looking does nothing.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::Engine::Get().Step(0.125);
      watch.Look();
    }
  }
  // Half a second of sound at 44100 Hz, all at one level. maxLevel is filled in by hand to agree
  // with the samples.
  static AudioData Chunk(float level) {
    AudioData d;
    d.clip = std::make_shared<AudioClipData>();
    d.clip->samples.assign(22050, level);
    d.maxLevel = level;
    return d;
  }
  // The spoken phrase as the assistant would have cut it.
  std::shared_ptr<AudioClipData> Spoken(const std::string& phrase) {
    const std::string path = temp.path() + "/spoken.wav";
    EXPECT_TRUE(voicetest::SpeakToWav(phrase, path, 44100, 0.3, 0.3));
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    tools::stt::WavInfo wav;
    std::string error;
    EXPECT_TRUE(tools::stt::ReadWav(bytes.str(), wav, error)) << error;
    auto clip = std::make_shared<AudioClipData>();
    // Scales 16-bit samples to the range from -1 up to just under 1: -32768 becomes -1.0 and 16384
    // becomes 0.5.
    for (int16_t s : wav.samples) clip->samples.push_back(s / 32768.0f);
    return clip;
  }
  // Counts the queued VoiceCommand records for exactly this name: the closing quote in the pattern
  // keeps a longer name that begins the same from counting.
  static int Commands(const std::string& name) {
    int n = 0;
    for (auto& r : voicetest::Records("VoiceCommand")) n += r.find("command: " + name + "\"") != std::string::npos;
    return n;
  }

  testsupport::TempDir temp;
  voicetest::VoiceRig rig;
  std::shared_ptr<Varnok::FlatToast> toast;
  voicetest::ToastWatch watch{nullptr};
  std::shared_ptr<HUDController> hud;
  std::shared_ptr<WhisperVoiceAssistant> va;
};

// The pairs try both word edges: alright ends in right without being that word, and menu of stops
// inside off. Punctuation after a word does no harm, but a comma between menu and on breaks the
// two-word keyword. Empty text does not match.
TEST_F(VoiceCommandsTest, KeywordsMatchWholeWordsIgnoringCase) {
  struct Case {
    const char* text;
    const char* keyword;
    bool match;
  } cases[] = {{"Open the MAP please", "map", true},  {"mapping the room", "map", false},
               {"alright then", "right", false},      {"turn right.", "right", true},
               {"Menu off", "menu of", false},        {"Menu off", "menu off", true},
               {"the menu, on", "menu on", false},    {"remarkable", "mark", false},
               {"mark!", "mark", true},               {"", "mark", false}};
  for (const auto& c : cases) EXPECT_EQ(WhisperVoiceAssistant::Contains(c.text, {c.keyword}), c.match) << c.text;
  EXPECT_EQ(va->CommandKeywords().size(), 10u);
}

TEST_F(VoiceCommandsTest, TheLowestCommandWinsARepeatWithinASecondAndAHalfRunsOnceAndShortToastsShow) {
  watch = voicetest::ToastWatch(toast);
  va->RecognizeCommand("Menu on");
  EXPECT_TRUE(HUDController::IsHUDOpen);
  EXPECT_EQ(Commands("Menu on"), 1);
  Step(8);
  va->RecognizeCommand("menu one");  // 1 s later: the same command
  EXPECT_EQ(Commands("Menu on"), 1);
  va->RecognizeCommand("go left or right");  // command 5 before 6
  // Five seconds of frames, so that a toast for Right would have had time to show before the check
  // that it did not.
  Step(40);
  // No pager in this scene: nothing scrolls and nothing is recorded, but the toast shows.
  EXPECT_EQ(Commands("Left"), 0);
  EXPECT_FALSE(watch.Saw("Right"));
  va->RecognizeCommand("hide");
  EXPECT_FALSE(HUDController::IsHUDOpen);
  va->RecognizeCommand("menu on");  // another command came between: runs again
  EXPECT_TRUE(HUDController::IsHUDOpen);
  EXPECT_EQ(Commands("Menu on"), 2);
  Step(16);
  va->RecognizeCommand("mark");
  Step(40);
  EXPECT_TRUE(watch.Saw("Menu On"));
  EXPECT_TRUE(watch.Saw("Left"));
  EXPECT_TRUE(watch.Saw("Hide"));
  EXPECT_TRUE(watch.Saw("Mark"));
  EXPECT_EQ(Commands("Mark"), 1) << "placed without a mark controller: still recorded";
  EXPECT_GT(va->LastCommandTime(), 0);
}

TEST_F(VoiceCommandsTest, UnrecognisedSpeechIsShownAndCountedButYouAndByeAreIgnored) {
  watch = voicetest::ToastWatch(toast);
  // Case, outer spaces and closing punctuation make no difference to whether these words are
  // ignored.
  for (const char* ignored : {" You. ", "bye!", "BYE", ""}) va->RecognizeCommand(ignored);
  Step(4);
  EXPECT_TRUE(watch.shown.empty());
  EXPECT_TRUE(voicetest::Records("VoiceCommand").empty());
  va->RecognizeCommand("my secret shopping list");
  Step(8);
  EXPECT_TRUE(watch.Saw("Unrecognized: my secret shopping list"));
  const auto records = voicetest::Records("VoiceCommand");
  // Unrecognised speech still leaves one record, which carries the word count, 4 here, in place of
  // the words.
  ASSERT_EQ(records.size(), 1u);
  EXPECT_EQ(records[0].find("shopping"), std::string::npos) << "what was said stays on the device";
  EXPECT_NE(records[0].find("recognized: False"), std::string::npos) << records[0];
  EXPECT_NE(records[0].find("4 words"), std::string::npos) << records[0];
}

TEST_F(VoiceCommandsTest, TheFirstScreenshotIsTakenAtOnceAndTheNextOnlyTenSecondsLater) {
  watch = voicetest::ToastWatch(toast);
  va->RecognizeCommand("screenshot");
  EXPECT_EQ(Commands("Screenshot"), 1) << "not held back at the start";
  // 24 frames are 3 s, too soon for another screenshot; the 60 further down bring the total to
  // 10.5 s, just past the ten-second pause.
  Step(24);
  va->RecognizeCommand("screen shot");
  EXPECT_EQ(Commands("Screenshot"), 1);
  Step(60);
  va->RecognizeCommand("screenshot");
  EXPECT_EQ(Commands("Screenshot"), 2);
  Step(8);
  EXPECT_TRUE(watch.Saw("Screenshot"));
}

TEST_F(VoiceCommandsTest, AnOutOfRangeSilenceThresholdIsRefusedAndKept) {
  for (float bad : {-0.1f, 1.5f}) {
    try {
      va->SetSilenceThreshold(bad);
      // Reached only when the setter did not throw.
      ADD_FAILURE() << bad;
    } catch (const std::out_of_range& e) {
      EXPECT_STREQ(e.what(), "Silence threshold should be between 0.0f and 1.0f");
    }
    // 0.025 is the threshold the assistant starts with, and a refused value must leave it in
    // place.
    EXPECT_FLOAT_EQ(va->SilenceThreshold(), 0.025f);
  }
  // The upper bound itself is allowed.
  va->SetSilenceThreshold(1.0f);
  EXPECT_FLOAT_EQ(va->SilenceThreshold(), 1.0f);
}

// Chunks last 0.5 s and sentSeconds adds up what is sent. In SQQ the second quiet chunk ends the
// utterance and 1.0 s goes out, the length of two chunks. In SSSSS chunks 1 to 3 go as 1.5 s,
// chunk 3 is kept to open the next utterance, and chunks 3 to 5 bring the total to 3.0 s, so the
// shared chunk counts twice.
TEST_F(VoiceCommandsTest, UtterancesAreCutAtAPauseOrAfterThreeChunks) {
  // S speech, Q quiet; the seconds sent after each chunk.
  struct Case {
    const char* name;
    const char* chunks;
    std::vector<float> sent;
  } cases[] = {
      {"two quiet chunks after speech send it once", "SQQQQ", {0, 0, 1.0f, 1.0f, 1.0f}},
      {"three chunks go at once, the third opens the next", "SSSS", {0, 0, 1.5f, 1.5f}},
      {"the kept chunk is dropped when silence follows", "SSSQQQ", {0, 0, 1.5f, 1.5f, 1.5f, 1.5f}},
      {"and opens the next utterance when speech follows", "SSSSSQQ", {0, 0, 1.5f, 1.5f, 3.0f, 3.0f, 3.0f}},
      {"silence alone sends nothing", "QQQQ", {0, 0, 0, 0}},
      {"silence opens no utterance", "QSQQ", {0, 0, 0, 1.0f}},
  };
  for (const auto& c : cases) {
    // A fresh assistant for each sequence.
    va = rig.Make();
    // This total is static, so making a new assistant is not relied on to clear it.
    WhisperVoiceAssistant::sentSeconds = 0;
    std::vector<float> sent;
    for (const char* k = c.chunks; *k; ++k) {
      // 0.5 is well above the starting threshold of 0.025, and 0.001 is well below it.
      va->OnListen(Chunk(*k == 'S' ? 0.5f : 0.001f));
      sent.push_back(WhisperVoiceAssistant::sentSeconds);
    }
    // The floats can be compared exactly because the expected totals are multiples of 0.5.
    EXPECT_EQ(sent, c.sent) << c.name;
  }
  Step(8);
}

TEST_F(VoiceCommandsTest, AnAnswerArrivingAfterAStopIsDropped) {
  va->StartAssistant();
  va->Transcribe(Spoken("menu on"));
  va->StopAssistant();
  // Waits at most 80 frames, 10 s of app time, for the request to be listed by the server; the 8
  // frames after it give the answer time to come back.
  for (int i = 0; i < 80 && rig.server->Requests().empty(); ++i) Step();
  Step(8);
  ASSERT_EQ(rig.server->Requests().size(), 1u);
  // The server did hear the phrase, so the HUD stays shut because the answer was dropped, not
  // because recognition failed.
  EXPECT_EQ(rig.server->Requests()[0].text, "menu on");
  EXPECT_FALSE(HUDController::IsHUDOpen);

  // The same while on opens the HUD.
  va->StartAssistant();
  va->Transcribe(Spoken("menu on"));
  for (int i = 0; i < 80 && !HUDController::IsHUDOpen; ++i) Step();
  EXPECT_TRUE(HUDController::IsHUDOpen);
  va->StopAssistant();
}

}  // namespace

namespace {

// The radial menu's voice button over a ring button: its icon follows the assistant and it
// gives way to voice chat.
TEST_F(VoiceCommandsTest, TheRadialVoiceButtonTogglesTheAssistantShowsItsStateAndGivesWayToVoiceChat) {
  // Declared outside the inner block so that it outlives the button, which joins it through the
  // static pointer set below.
  engine::Delegate<void(bool)> voipChanged;
  WhisperVoiceAssistant::VoipStateChanged = &voipChanged;
  auto ring = engine::Object::Create("RadialMenu")->AddComponent<engine::ui::RadialMenu>();
  auto control = ring->AddButton("VAButton", "VAButton", 2, -1, nullptr);
  auto icon = engine::Object::Create("VAIcon")->AddComponent<engine::ui::Image>();
  {
    Varnok::VARadialButton button(icon, "vaOn", "vaOff", control);
    // The button takes its id from the ring control, which was added with id 2.
    EXPECT_EQ(button.targetId, 2);
    EXPECT_EQ(icon->sprite, "vaOff");
    EXPECT_TRUE(control->enabled);
    button.PressButton();
    EXPECT_TRUE(va->IsRecording());
    EXPECT_EQ(icon->sprite, "vaOn");
    voipChanged(true);
    EXPECT_FALSE(control->enabled) << "voice chat holds the microphone";
    voipChanged(false);
    EXPECT_TRUE(control->enabled);
    button.PressButton();
    EXPECT_FALSE(va->IsRecording());
    EXPECT_EQ(icon->sprite, "vaOff");
    // The link may be dropped before the button goes; it still leaves the event it joined.
    WhisperVoiceAssistant::VoipStateChanged = nullptr;
  }
  // The button is gone by now. Had it stayed subscribed, the first call would disable the control
  // and the second would switch the icon to vaOn.
  voipChanged(true);
  Varnok::VARadialButton::E_VAStateChanged(true);
  EXPECT_TRUE(control->enabled);
  EXPECT_EQ(icon->sprite, "vaOff");
}

}  // namespace
