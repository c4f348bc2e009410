// The voice assistant end to end in the viewer's content manager: a file-fed microphone
// plays spoken clips made at test time, the utterances go over HTTP to the speech-to-text
// stand-in, and what it hears opens the HUD or warps by name, or, after a minute of silence,
// the assistant stops for good.
#include "../viewer/ContentManagement/ContentManagerFixture.h"
#include "VoiceFixture.h"

#include "records/Remote/RemoteGallery.h"
#include "engine/audio/Microphone.h"
#include "records/Remote/RemoteMiniMap.h"
#include "engine/ui/Sprite.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/MiniMap.h"

namespace cmtest {
namespace {

using Varnok::WhisperVoiceAssistant;

class VoiceAssistantRunTest : public ContentManagerTest {
 protected:
  void SetUp() override {
    ContentManagerTest::SetUp();
    engine::platform::SetSharedStorageRoot(dir_ / "sdcard");
    Varnok::SettingsManager::SetCurrentUserSettings(std::make_shared<Varnok::UserSettings>());
    Varnok::KafkaAPI::Reset();
    Varnok::FlatToast::Reset();
    WhisperVoiceAssistant::ResetStatics();
    rig.Start(dir_.path());
    // The platform's file-fed microphone plays what the test says.
    WhisperVoiceAssistant::StartMicrophone = [this](const std::string&, int seconds, int rate) {
      auto mic = std::make_shared<engine::audio::FileMicrophone>(rig.micFile);
      if (!mic->Loaded() || !mic->Start()) return std::shared_ptr<engine::audio::MicrophoneClip>();
      ++rig.microphonesStarted;
      engine::audio::MicrophoneClip::Source source;
      source.read = [mic](double now) { return mic->Read(now); };
      source.stop = [mic] { mic->Stop(); };
      source.sourceRate = 48000;  // what the file microphone gives
      return engine::audio::MicrophoneClip::Create(source, seconds, rate);
    };
    watch = voicetest::ToastWatch(voicetest::MakeFlatToast());
  }
  void TearDown() override {
    rig.Stop();
    WhisperVoiceAssistant::ResetStatics();
    Varnok::KafkaAPI::Reset();
    ContentManagerTest::TearDown();
    Varnok::SettingsManager::SetCurrentUserSettings(nullptr);
  }
  // Frames of 1/60 s of app time until done or `seconds` of app time have passed.
  bool Run(const std::function<bool()>& done, double seconds) {
    const double end = engine::Time::time() + seconds;
    while (!done()) {
      if (engine::Time::time() > end) return false;
      Step();
      watch.Look();
    }
    return true;
  }
  std::shared_ptr<WhisperVoiceAssistant> StartAssistant() {
    auto va = rig.Make();
    va->HudController = hud_;
    va->StartAssistant();
    return va;
  }
  // Panos a (with warps "Kitchen" and "Floor plan") and b, kitchen, in a selected gallery.
  void GalleryWithAKitchen() {
    auto a = panoA = AddPano("a", Fixture("images/forest.jpg"));
    auto b = AddPano("b", Fixture("images/small-420.jpg"));
    auto kitchen = std::make_shared<Warp>();
    kitchen->Name = "Kitchen";
    kitchen->DestinationId = "b";
    auto plan = std::make_shared<Warp>();
    plan->Name = "Floor plan";
    plan->DestinationId = "a";
    a->Warps = std::make_shared<std::vector<std::shared_ptr<Warp>>>(std::vector<std::shared_ptr<Warp>>{plan, kitchen});
    a->Setup();
    RemoteGallery record;
    RemoteGallery::JsonTable().Read(record, engine::json::Json::parse(R"({"Id":"g","Name":"Gallery"})"));
    ASSERT_TRUE(ShowPano(a));
    manager_->SelectedGallery =
        std::make_shared<Gallery>(record, std::vector<std::shared_ptr<PanoramicContent>>{a, b}, nullptr, nullptr);
  }

  voicetest::VoiceRig rig;
  voicetest::ToastWatch watch{nullptr};
  PanoRef panoA;
};

TEST_F(VoiceAssistantRunTest, MenuOnSpokenOpensTheHudWithItsToastAndRecord) {
  hud_->HideHUD();
  rig.Say("menu on");
  auto va = StartAssistant();
  EXPECT_TRUE(Varnok::SettingsManager::CurrentUserSettings()->VAEnabled());
  EXPECT_TRUE(voicetest::HasRecord("VoiceAssistantToggled", "true"));
  ASSERT_TRUE(Run([] { return Varnok::HUDController::IsHUDOpen; }, 8));
  Run([&] { return watch.Saw("Menu On"); }, 2);
  EXPECT_TRUE(watch.Saw("Menu On"));
  EXPECT_TRUE(voicetest::HasRecord("VoiceCommand", "command: Menu on"));
  const auto requests = rig.server->Requests();
  ASSERT_FALSE(requests.empty());
  for (const auto& r : requests) {
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.model, "whisper-1");
    EXPECT_LE(r.seconds, 1.51);
  }
  va->StopAssistant();
}

TEST_F(VoiceAssistantRunTest, ASpokenWarpNameWarps) {
  GalleryWithAKitchen();
  rig.Say("kitchen");
  auto va = StartAssistant();
  ASSERT_TRUE(Run([&] { return Shows("b"); }, 10));
  Run([&] { return watch.Saw("Warp: kitchen"); }, 2);
  EXPECT_TRUE(watch.Saw("Warp: kitchen"));
  EXPECT_TRUE(voicetest::HasRecord("VoiceCommand", "command: Warp: kitchen"));
  va->StopAssistant();
}

TEST_F(VoiceAssistantRunTest, AMinuteWithoutACommandStopsItWithItsToastAndSavesItOff) {
  rig.Say("", 1, 70);
  auto va = StartAssistant();
  ASSERT_TRUE(Run([&] { return !va->IsRecording(); }, 65));
  EXPECT_GE(engine::Time::time(), 60);
  Run([&] { return watch.Saw("No command detected during last minute. Stopping Voice Assistant."); }, 2);
  EXPECT_TRUE(watch.Saw("No command detected during last minute. Stopping Voice Assistant."));
  EXPECT_FALSE(Varnok::SettingsManager::CurrentUserSettings()->VAEnabled());
  EXPECT_TRUE(voicetest::HasRecord("VoiceAssistantToggled", "false"));
  EXPECT_TRUE(rig.server->Requests().empty()) << "silence is never sent";
  EXPECT_FALSE(va->RecordingClip()->IsRecording()) << "the microphone is stopped";
}

}  // namespace
}  // namespace cmtest
