/*
 * Runs the tutorial components frame by frame on a manual clock against a portal in the same
 * process, so a test can wait for downloads and still measure time exactly. SetUp resets the
 * shared state, writes the served files and starts the portal; Build then creates the objects with
 * addresses on that portal, and Step or StepUntil moves them forward while collecting their sound
 * in mixed. Engine, preferences, shell state and audio output are process-wide, so they are reset
 * on the way in and again on the way out. A test that changes the served files or faults does so
 * before the component asks for them.
 */
#pragma once
// The tutorial's parts on a stepped engine: a local portal serving the narration (a WAV
// tone written by the fixture) and the highlight list, the sound mixed by hand each frame,
// preferences in a temporary data folder, and a tutorial scene built like the viewer's.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "accounts/links/DeepLink.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/Screen.h"
#include "engine/ThreadPool.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "portal/PortalServer.h"
#include "support/TempDir.h"
#include "ui/Music/BgmPlayer.h"
#include "uishell/UiShellState.h"
#include "ui/hud/HUDController.h"
#include "uishell/tutorial/AudioDownloader.h"
#include "uishell/tutorial/TutorialAudioPlayer.h"
#include "uishell/tutorial/TutorialController.h"
#include "uishell/tutorial/TutorialHighlighter.h"
#include "ui/widgets/Toast.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace tutorialtest {

using namespace Varnok;

// A 16-bit stereo WAV of a sine tone.
inline std::vector<uint8_t> ToneWav(double seconds, double frequency = 440, int rate = 48000) {
  // A frame is two channels of two bytes, so one second at 48000 gives 48000 frames and 192000
  // data bytes.
  const uint32_t frames = static_cast<uint32_t>(seconds * rate), dataBytes = frames * 4;
  std::vector<uint8_t> out;
  // Writes the low byte first, as WAV requires: put(0x0102, 2) emits 02 and then 01.
  auto put = [&](uint32_t v, int bytes) {
    for (int i = 0; i < bytes; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
  };
  out.insert(out.end(), {'R', 'I', 'F', 'F'});
  // The RIFF size counts what follows this field: 36 header bytes plus the data, 192036 for one
  // second.
  put(36 + dataBytes, 4);
  out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
  // The format chunk in field order: 16 bytes long, PCM, two channels, frame rate, bytes per
  // second, bytes per frame, bits per sample. The byte rate and frame size must agree with the
  // four bytes per frame used above.
  put(16, 4), put(1, 2), put(2, 2), put(rate, 4), put(rate * 4, 4), put(4, 2), put(16, 2);
  out.insert(out.end(), {'d', 'a', 't', 'a'});
  put(dataBytes, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    // A peak of 12000 out of 32768 is about 0.37, an RMS near 0.26, which leaves room above the
    // 0.1 that the narration test listens for.
    const auto s = static_cast<int16_t>(12000 * std::sin(2 * M_PI * frequency * i / rate));
    // The same sample goes to left and right. The cast keeps the two's complement bits, so -1 is
    // written as FF FF.
    put(static_cast<uint16_t>(s), 2), put(static_cast<uint16_t>(s), 2);
  }
  return out;
}

class TutorialTest : public ::testing::Test {
 protected:
  static constexpr const char* kAudioPath = "/content/Tutorial/narration.wav";
  static constexpr const char* kListPath = "/content/Tutorial/highlights.json";

  // Declared before the portal because the portal's initializer reads tour.path(); destruction
  // runs in reverse, so the folder also outlives the portal.
  testsupport::TempDir data, tour;
  tools::portal::PortalServer portal{tour.path()};
  std::vector<float> mixed;  // what the frames since the last TakeMixed sounded like

  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    engine::ResetDisplaySettings();
    ResetUiShellState();
    engine::audio::AudioOutput::Reset();
    // Step pulls the sound itself through Mix, so no output device may take part.
    engine::audio::AudioOutput::SetDeviceAllowed(false);
    // The data path is set before Reload, so the preferences are read from, and deleted in, the
    // temporary folder.
    engine::platform::SetPersistentDataPath(data.path());
    engine::PlayerPrefs::Reload();
    engine::PlayerPrefs::DeleteAll();
    // An ofstream creates no folders, and the Serve helpers don't check their streams, so without
    // this the files would silently not exist.
    std::filesystem::create_directories(tour.path() + "/content/Tutorial");
    ServeNarration(ToneWav(1.0));
    // The two highlights overlap from 0.4 to 0.5 s and both end by 0.6 s, inside the one-second
    // narration. The extra Note key shows that unknown keys are tolerated.
    ServeList(R"([{"Name":"MuteButton","StartTime":0.2,"Duration":0.3},
                  {"Name":"TutorialButton","StartTime":0.4,"Duration":0.2,"Note":"ignored"}])");
    ASSERT_TRUE(portal.Start());
  }
  // The order matters: the objects go first, then running pool work is waited for, then what it
  // queued for the main thread runs while the portal and the fixture's members still exist.
  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::ThreadPool::Shared().WaitIdle();
    engine::MainThread::RunPending();
    portal.Stop();
    ResetUiShellState();
    engine::audio::AudioOutput::Reset();
    engine::PlayerPrefs::DeleteAll();
  }

  // Replaces the served file. The temporary stream closes at the end of the statement, so the
  // bytes are on disk before a later request.
  void ServeNarration(const std::vector<uint8_t>& bytes) {
    std::ofstream(tour.path() + kAudioPath, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  static tools::portal::Fault Status(int status) {
    tools::portal::Fault fault;
    fault.status = status;
    return fault;
  }
  void ServeList(const std::string& json) { std::ofstream(tour.path() + kListPath) << json; }
  std::string Url(const char* path) const { return portal.BaseUrl() + path; }
  // Counts the requests the portal has recorded for this path, including those it answered with a
  // fault.
  int RequestsFor(const char* path) const {
    int n = 0;
    for (auto& r : portal.Requests()) n += r.path == path;
    return n;
  }

  // One frame of 1/60 s; the sound of that frame is mixed into `mixed`. A little real
  // time passes so that the portal and the decoder keep up with the stepped clock.
  void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) {
      engine::Engine::Get().Step(1.0 / 60);
      // 800 frames are 1/60 s at 48000 Hz, matching the engine step, so sound and clock advance
      // together. Mixing after the step lets sound started in this frame be heard in it.
      std::vector<float> out(800 * engine::audio::kChannels);
      engine::audio::AudioOutput::Mix(out.data(), 800);
      mixed.insert(mixed.end(), out.begin(), out.end());
      std::this_thread::sleep_for(std::chrono::microseconds(300));
    }
  }
  // Returns the number of frames taken, 0 if the condition already holds. A result equal to the
  // limit means time ran out, which is why callers assert that it is below 3000, or 50 s of
  // stepped time.
  int StepUntil(const std::function<bool()>& done, int limit = 3000) {
    int n = 0;
    while (!done() && n < limit) Step(), ++n;
    return n;
  }
  // Hands over the collected sound and leaves the buffer empty, so the next call covers just the
  // frames stepped in between.
  std::vector<float> TakeMixed() { return std::exchange(mixed, {}); }
  static float Rms(const std::vector<float>& samples) {
    double sum = 0;
    for (float s : samples) sum += double(s) * s;
    // No samples count as silence; the check avoids dividing by zero.
    return samples.empty() ? 0.0f : static_cast<float>(std::sqrt(sum / samples.size()));
  }

  // The scene: HUD, toast, the tutorial panel with its label and skip button, two framed
  // controls, and the tutorial object with its player, highlighter and controller.
  struct Scene {
    std::shared_ptr<HUDController> hud;
    std::shared_ptr<FlatToast> toast;
    std::shared_ptr<engine::Object> panel, mute, tutorialButton;
    std::shared_ptr<engine::ui::CanvasGroup> panelGroup, skipGroup, hudGroup;
    std::shared_ptr<engine::ui::Text> label;
    std::shared_ptr<TutorialAudioPlayer> player;
    std::shared_ptr<TutorialHighlighter> highlighter;
    std::shared_ptr<TutorialController> controller;
  };
  Scene Build(const std::function<void(TutorialController&)>& settings = nullptr) {
    Scene s;
    auto hudObject = engine::Object::Create("HUD");
    // Inactive while it is being configured, so activation finds OpenOnStart already false and the
    // group in place.
    hudObject->SetActive(false);
    s.hud = hudObject->AddComponent<HUDController>();
    s.hud->OpenOnStart = false;
    s.hudGroup = hudObject->AddComponent<engine::ui::CanvasGroup>();
    hudObject->SetActive(true);

    auto toastObject = engine::Object::Create("FlatToast");
    toastObject->SetActive(false);
    engine::ui::RectTransform::Of(toastObject)->SetRect({100, 800}, {200, 60});
    toastObject->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
    engine::Object::Create("Text", toastObject)->AddComponent<engine::ui::Text>();
    s.toast = toastObject->AddComponent<FlatToast>();
    toastObject->SetActive(true);

    auto canvas = engine::Object::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    engine::ui::RectTransform::Of(canvas)->Stretch();
    s.mute = engine::Object::Create("MuteButton", canvas);
    // The 70 by 40 size is what the frame test computes its scales from, 77/70 and 47/40.
    engine::ui::RectTransform::Of(s.mute)->SetRect({20, 20}, {70, 40});
    s.tutorialButton = engine::Object::Create("TutorialButton", canvas);
    engine::ui::RectTransform::Of(s.tutorialButton)->SetRect({120, 20}, {50, 50});
    s.panel = engine::Object::Create("TutorialPanel", canvas);
    s.panelGroup = s.panel->AddComponent<engine::ui::CanvasGroup>();
    s.label = engine::Object::Create("Loading", s.panel)->AddComponent<engine::ui::Text>();
    auto skip = engine::Object::Create("SkipButton", s.panel);
    s.skipGroup = skip->AddComponent<engine::ui::CanvasGroup>();
    // Starts hidden, so an active panel in a test means that the controller opened it.
    s.panel->SetActive(false);

    auto tutorial = engine::Object::Create("Tutorial");
    tutorial->SetActive(false);
    s.player = tutorial->AddComponent<TutorialAudioPlayer>();
    s.player->m_tutorialUrl = Url(kAudioPath);
    s.highlighter = tutorial->AddComponent<TutorialHighlighter>();
    s.highlighter->m_highlighterFrame = "UI/frame";
    s.highlighter->m_tutorialObjects = {
        {engine::ui::RectTransform::Of(s.mute), TutorialHighlighter::Name::MuteButton, "", nullptr, nullptr},
        {engine::ui::RectTransform::Of(s.tutorialButton), TutorialHighlighter::Name::TutorialButton, "UI/roundFrame",
         nullptr, nullptr}};
    s.controller = tutorial->AddComponent<TutorialController>();
    auto& c = *s.controller;
    // The same address as the player's, so RequestsFor counts downloads from either of them
    // together.
    c.m_tutorialUrl = Url(kAudioPath);
    c.m_tutorialJsonUrl = Url(kListPath);
    c.m_tutorialAudioPlayer = s.player;
    c.m_tutorialPanelObject = s.panel;
    c.m_tutorialLoadingLabel = s.label;
    c.m_tutorialSkipButton = skip;
    c.m_tutorialSkipButtonCanvasGroup = s.skipGroup;
    c.m_tutorialPanelCanvasGroup = s.panelGroup;
    c.m_hudMainPanelCanvasGroup = s.hudGroup;
    c.m_tutorialHighglighter = s.highlighter;
    // Runs after the defaults and before activation, so a test can override any field above and
    // the controller decides with the new value.
    if (settings) settings(c);
    // Activation comes last because the controller decides here: CurrentState is already Armed or
    // Off when Build returns.
    tutorial->SetActive(true);
    return s;
  }

  // Tests the tutorial's own bit, so locks held for other reasons don't count.
  static bool HudLocked(const Scene& s) { return (static_cast<int>(s.hud->GetLocks()) & static_cast<int>(Locks::Tutorial)) != 0; }
};

}  // namespace tutorialtest
