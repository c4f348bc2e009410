#pragma once
// What the voice-assistant tests share: the speech-to-text stand-in on loopback listening for
// the commands and the test's place names, spoken clips made at test time, the assistant
// on a file-fed microphone, the toasts seen on screen and the analytics records sent.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "SpeechClips.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Engine.h"
#include "engine/WebRequestWait.h"
#include "engine/audio/MicrophoneClip.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/Settings/UserSettings.h"
#include "VoiceAssistant/WhisperVoiceAssistant.h"
#include "stt/SttServer.h"
#include "support/TempDir.h"
#include "ui/widgets/Toast.h"

namespace voicetest {

inline const std::vector<std::string>& Phrases() {
  static const std::vector<std::string> p = {"menu on", "menu off", "screenshot", "floor plan", "map", "hide",
                                             "left",    "right",    "sound on",   "sound off",  "mark",
                                             "kitchen"};
  return p;
}

inline std::shared_ptr<tools::stt::Recognizer>& SharedRecognizer() {
  static std::shared_ptr<tools::stt::Recognizer> r;
  if (!r) {
    std::string error;
    r = tools::stt::Recognizer::Create(Phrases(), error);
  }
  return r;
}

// The assistant's side of a test: the service, the microphone file and the component.
class VoiceRig {
 public:
  static constexpr const char* kKey = "voice-test-key";

  void Start(const std::string& folder) {
    folder_ = folder;
    ASSERT_TRUE(SharedRecognizer());
    server = std::make_unique<tools::stt::SttServer>(kKey, SharedRecognizer());
    ASSERT_TRUE(server->Start());
    // A loopback answer takes frames of app time, as on a device.
    engine::http::InstallFramePolling(std::chrono::milliseconds(150));
    // Until a test gives a microphone: one that hears silence.
    Varnok::WhisperVoiceAssistant::StartMicrophone = [this](const std::string&, int seconds, int rate) {
      ++microphonesStarted;
      auto start = std::make_shared<double>(-1);
      auto given = std::make_shared<size_t>(0);
      engine::audio::MicrophoneClip::Source source;
      source.read = [start, given](double now) {
        if (*start < 0) *start = now;
        const auto due = static_cast<size_t>((now - *start) * 48000);
        std::vector<int16_t> out(due > *given ? due - *given : 0, 0);
        *given = std::max(*given, due);
        return out;
      };
      return engine::audio::MicrophoneClip::Create(source, seconds, rate);
    };
  }
  void Stop() {
    if (server) server->Stop();
    server.reset();
  }
  // The microphone will play `phrase` between silences (or silence alone for an empty one).
  void Say(const std::string& phrase, double before = 0.6, double after = 2.0) {
    micFile = folder_ + "/mic_" + std::to_string(++clips_) + ".wav";
    if (phrase.empty())
      ASSERT_TRUE(SilenceToWav(micFile, before + after));
    else
      ASSERT_TRUE(SpeakToWav(phrase, micFile, 44100, before, after)) << phrase;
  }
  std::shared_ptr<Varnok::WhisperVoiceAssistant> Make(const std::shared_ptr<engine::Object>& parent = nullptr) {
    auto o = engine::Object::Create("WhisperVoiceAssistant", parent);
    o->SetActive(false);
    auto va = o->AddComponent<Varnok::WhisperVoiceAssistant>();
    va->ServiceUrl = server->BaseUrl();
    va->ApiKey = kKey;
    o->SetActive(true);
    return va;
  }

  std::unique_ptr<tools::stt::SttServer> server;
  std::string micFile;
  int microphonesStarted = 0;

 private:
  std::string folder_;
  int clips_ = 0;
};

// The analytics records of one kind, as their JSON texts.
inline std::vector<std::string> Records(const std::string& eventName) {
  std::vector<std::string> out;
  for (auto& r : Varnok::KafkaAPI::Queued())
    if (r->event_name == eventName) out.push_back(r->ToJson().dump());
  return out;
}
inline bool HasRecord(const std::string& eventName, const std::string& part) {
  for (auto& r : Records(eventName))
    if (r.find(part) != std::string::npos) return true;
  return false;
}

// The flat toast of the scene; the texts it shows, in order.
inline std::shared_ptr<Varnok::FlatToast> MakeFlatToast() {
  auto o = engine::Object::Create("FlatToast");
  o->SetActive(false);
  engine::ui::RectTransform::Of(o)->SetRect({100, 800}, {300, 60});
  o->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
  auto label = engine::Object::Create("Text", o);
  engine::ui::RectTransform::Of(label)->Stretch();
  label->AddComponent<engine::ui::Text>();
  auto toast = o->AddComponent<Varnok::FlatToast>();
  toast->IsAlwaysReady = true;
  o->SetActive(true);
  return toast;
}

class ToastWatch {
 public:
  explicit ToastWatch(std::shared_ptr<Varnok::FlatToast> toast) : toast_(std::move(toast)) {}
  // Call once a frame.
  void Look() {
    if (!toast_) return;
    const bool visible = toast_->canvasGroup()->alpha > 0;
    if (visible && (!wasVisible_ || shown.empty() || shown.back() != toast_->text()->text))
      shown.push_back(toast_->text()->text);
    wasVisible_ = visible;
  }
  bool Saw(const std::string& text) const { return std::find(shown.begin(), shown.end(), text) != shown.end(); }
  std::vector<std::string> shown;

 private:
  std::shared_ptr<Varnok::FlatToast> toast_;
  bool wasVisible_ = false;
};

}  // namespace voicetest
