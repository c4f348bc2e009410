#pragma once
// The voice assistant of the viewer scene. While on it records the microphone without pause
// into a looping 1 s buffer at 44100 Hz and takes it in half-buffer chunks (0.5 s). Chunks
// are collected into an utterance, cut when silence follows speech (two quiet chunks) or
// when three chunks are queued (the third is kept back to open the next utterance); each
// utterance goes as a WAV file to the speech-to-text service, and the text that comes back
// is matched against the keyword commands (whole words, ignoring case; the lowest command
// number wins), else against the floor-plan markers and the selected gallery's warps by
// name. The same command within 1.5 s runs once. A minute without a recognised command
// stops it; so does a microphone that stops or gives no clip.
//
// On and off is the user setting "VAEnabled", saved on every change, so the assistant comes
// back on at the next start; the microphone runs only while it is on. Answers that arrive
// after a stop are dropped. The service's key is a setting, never logged; unrecognised
// speech reaches analytics only as its word count. Main thread only.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/audio/MicrophoneClip.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "VoiceAssistant/AudioData.h"
#include "ui/menus/RadialMenu.h"

namespace Varnok {

class HUDController;
class WhisperVoiceAssistant;
namespace ScrollView {
class PageScroller;
}

// The radial menu's voice button and the assistant's on/off event.
class VARadialButton : public RadialMenuButton {
 public:
  static inline std::weak_ptr<WhisperVoiceAssistant> VoiceAssistant;
  static inline engine::Delegate<void(bool)> E_VAStateChanged;

  VARadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                 ControlButton button);
  ~VARadialButton() override;

  void PressButton() override;
  void SetIcon(bool isOn) override;
  void RefreshIcon() override;
  void OnVAStateChanged(bool isOn) { SetIcon(isOn); }
  void OnVoipStateChanged(bool isVoipOn);

  static void Reset() {
    VoiceAssistant.reset();
    E_VAStateChanged.Clear();
  }

 private:
  engine::CallbackKey vaKey_{}, voipKey_{};
  engine::Delegate<void(bool)>* voipEvent_ = nullptr;  // the one subscribed to
};

// The HUD's voice button.
class VoiceAssistantButton : public engine::Component {
 public:
  std::shared_ptr<engine::ui::Image> _icon;
  std::string _enabledSprite, _disabledSprite;
  std::shared_ptr<engine::ui::Button> Button() const { return _button; }

  void OnClick();
  void SetIcon(bool active);
  void EnableButton(bool isVoipOn);
  void RefreshIcon();

  void Start() override;
  void OnDestroy() override;

  // The HUD's settings row of the voice commands under `settingsView`: a label and the
  // button, with the on and off icons.
  static std::shared_ptr<VoiceAssistantButton> BuildSettingsRow(const std::shared_ptr<engine::Object>& settingsView);

 private:
  engine::Routine RefreshAfterAFrame();
  std::shared_ptr<engine::ui::Button> _button;
  engine::CallbackKey vaKey_{}, voipKey_{};
};

class WhisperVoiceAssistant : public engine::Component {
 public:
  static constexpr const char* kModel = "whisper-1";
  static constexpr const char* kLanguage = "en";
  static constexpr const char* kPath = "/v1/audio/transcriptions";
  static constexpr int kFrequency = 44100;
  static constexpr int kCommandCount = 10;
  static constexpr float kRepeatWindow = 1.5f;

  // What the assistant needs of the microphone: the named device's (empty: the default)
  // looping recording; none when no microphone can record. Unset: the platform's default
  // microphone (tests give their own).
  using MicrophoneFactory =
      std::function<std::shared_ptr<engine::audio::MicrophoneClip>(const std::string& device, int seconds, int rate)>;
  static inline MicrophoneFactory StartMicrophone;
  // The voice-chat toggle's event (the shared sessions fill it).
  static inline engine::Delegate<void(bool)>* VoipStateChanged = nullptr;
  static inline float sentSeconds = 0;

  std::string fileName = "output.wav";
  std::string deviceMic;
  int _recordingBufferSize = 1;
  float noCommandTimeoutThreshold = 60;
  bool _detectSilence = true;
  float _silenceCutoff = 0.6f;
  // The service: base address and bearer key (settings; the key never reaches a log).
  std::string ServiceUrl;
  std::string ApiKey;

  // Set in the scene.
  std::shared_ptr<engine::render::Camera> ScreenShotCamera;
  std::shared_ptr<HUDController> HudController;
  std::shared_ptr<ScrollView::PageScroller> SwipeController;
  // Places a mark where the user looks (the shared sessions' mark controller).
  std::function<void()> PlaceMark;

  static bool VAenabled();
  void StartAssistant();
  void StopAssistant();
  void ToggleVA();
  void StartRecording();
  void StopRecording();
  void RestartRecording();
  bool IsRecording() const { return _recordingRoutine != 0; }

  bool DetectSilence() const { return _detectSilence; }
  void SetDetectSilence(bool on) { _detectSilence = on; }
  float SilenceThreshold() const { return _silenceThreshold; }
  // Throws std::out_of_range outside [0, 1], leaving the value as it was.
  void SetSilenceThreshold(float value);

  void RefreshIcon(bool state);
  // A chunk taken; true when an utterance was sent for it.
  bool OnListen(const AudioData& chunk);
  void Transcribe(std::shared_ptr<AudioClipData> clip);
  void RecognizeCommand(const std::string& text);
  // Whether a keyword occurs in the text as whole words, ignoring case.
  static bool Contains(const std::string& text, const std::vector<std::string>& keywords);
  void HandleCommand(int command);
  bool TryMatchWarp(const std::string& text);
  void InitCommandKeywords();

  const std::vector<std::vector<std::string>>& CommandKeywords() const { return commandKeywords; }
  size_t QueuedChunks() const { return _listenRecordings.size(); }
  std::shared_ptr<engine::audio::MicrophoneClip> RecordingClip() const { return clip; }
  float LastCommandTime() const { return lastCommandTime; }
  int TranscriptionsInFlight() const { return _inFlight; }

  void Start() override;
  void OnDestroy() override;

  static void ResetStatics();

 private:
  static engine::Routine CaptureLoop(std::weak_ptr<WhisperVoiceAssistant> self, int id);
  static engine::Routine SendForTranscription(std::weak_ptr<WhisperVoiceAssistant> self, std::vector<uint8_t> wav,
                                              int session);
  bool SendQueue();
  void Post(const std::string& text);
  // False when the same command ran less than 1.5 s ago.
  bool FirstOfRepeat(const std::string& key);
  static float Now();

  std::shared_ptr<engine::audio::MicrophoneClip> clip;
  std::vector<std::vector<std::string>> commandKeywords;
  std::optional<float> _lastScrTime;
  int _recordingRoutine = 0;
  engine::Coroutine _captureRoutine;
  float lastCommandTime = 0;
  float timeFromLastSaveClip = 0;
  std::vector<AudioData> _listenRecordings;
  float _silenceThreshold = 0.025f;
  float _silenceDuration = 0;
  int skipCOunter = 0;
  bool recordingReenqueued = false;
  std::string _lastCommandKey;
  float _lastCommandAt = -1e9f;
  int _session = 0;  // a stop ends the session; answers of an older one are dropped
  int _inFlight = 0;
  engine::CallbackKey _iconKey{};
  engine::CallbackKey _userKey{};
  static inline int s_nextRoutineId = 1;
};

}  // namespace Varnok
