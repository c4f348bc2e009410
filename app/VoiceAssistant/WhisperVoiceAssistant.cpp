/*
 * Records the microphone in a loop, cuts the recording into chunks, sends spoken stretches for
 * transcription and runs the command or warp named in the reply. Data goes from CaptureLoop
 * through OnListen, SendQueue and Transcribe to SendForTranscription, which hands the text to
 * RecognizeCommand. The user's settings hold whether the assistant is on, and E_VAStateChanged
 * tells the buttons and the burger menu when that changes. Two numbers guard the asynchronous
 * steps: _recordingRoutine ends an outdated capture loop, and _session discards replies to
 * requests sent before a stop. Start must run first, since it publishes the assistant to the
 * buttons and fills the keyword table.
 */
#include "VoiceAssistant/WhisperVoiceAssistant.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "foundation/Extensions/StringExtensions.h"
#include "records/LoginPlugin/UserInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/WebRequest.h"
#include "engine/WebRequestWait.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Microphone.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/Settings/UserSettings.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "ui/Music/BgmPlayer.h"
#include "uishell/widgets/ScreenShotManager.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/widgets/GalleryPaging.h"
#include "ui/widgets/Toast.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace Varnok {

namespace {

std::string Lower(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string Trim(const std::string& s) {
  const size_t b = s.find_first_not_of(" \t\r\n");
  if (b == std::string::npos) return {};
  return s.substr(b, s.find_last_not_of(" \t\r\n") - b + 1);
}

// Counts the steps from blank into a word, so runs of blanks add nothing: "  menu  off" counts 2.
size_t WordCount(const std::string& s) {
  size_t n = 0;
  bool in = false;
  for (char c : s) {
    const bool word = !std::isspace(static_cast<unsigned char>(c));
    if (word && !in) ++n;
    in = word;
  }
  return n;
}

std::shared_ptr<UserSettings> CurrentUserSettings() { return SettingsManager::CurrentUserSettings(); }

// The platform's microphone ($VIEWER_MICROPHONE_FILE, else the device's) recording round a
// looping buffer; none when it cannot start.
std::shared_ptr<engine::audio::MicrophoneClip> DefaultRecording(int seconds, int rate) {
  std::shared_ptr<engine::audio::Microphone> mic = engine::audio::DefaultMicrophone();
  if (!mic || !mic->Start()) return nullptr;
  // Both closures share ownership of the microphone, so it lives as long as the clip's source can
  // read or stop it.
  engine::audio::MicrophoneClip::Source source;
  source.read = [mic](double now) { return mic->Read(now); };
  source.stop = [mic] { mic->Stop(); };
  source.sourceRate = engine::audio::kSampleRate;
  return engine::audio::MicrophoneClip::Create(std::move(source), seconds, rate);
}

// Analytics names and toasts of the ten commands.
struct CommandText {
  const char* analytics;
  const char* toast;
};
// Indexed by command number: the order must match commandKeywords and the cases of HandleCommand,
// so a new command has to go into all three at the same place, and kCommandCount must grow with
// them.
constexpr CommandText kCommandTexts[WhisperVoiceAssistant::kCommandCount] = {
    {"Menu off", "Menu Off"}, {"Menu on", "Menu On"}, {"Screenshot", "Screenshot"}, {"Floorplan", "Floorplan"},
    {"Hide", "Hide"},         {"Left", "Left"},       {"Right", "Right"},           {"Sound on", "Sound On"},
    {"Sound off", "Sound Off"}, {"Mark", "Mark"}};

}  // namespace

// ---- VARadialButton ----

VARadialButton::VARadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                               ControlButton b)
    : RadialMenuButton(std::move(icon), std::move(onIcon), std::move(offIcon), std::move(b)) {
  targetId = 2;
  SetIcon(false);
  vaKey_ = E_VAStateChanged.Add([this](bool on) { OnVAStateChanged(on); });
  // The event is kept in voipEvent_ so the destructor unsubscribes from the same one even if the
  // static has been reset or replaced since.
  voipEvent_ = WhisperVoiceAssistant::VoipStateChanged;
  if (voipEvent_) voipKey_ = voipEvent_->Add([this](bool on) { OnVoipStateChanged(on); });
  EnableButton();
}

VARadialButton::~VARadialButton() {
  E_VAStateChanged.Remove(vaKey_);
  if (voipEvent_) voipEvent_->Remove(voipKey_);
}

void VARadialButton::PressButton() {
  if (auto va = VoiceAssistant.lock(); engine::IsAlive(va)) va->ToggleVA();
}

void VARadialButton::SetIcon(bool isOn) { ShowSprite(isOn ? m_OnIcon : m_OffIcon); }

void VARadialButton::RefreshIcon() { SetIcon(WhisperVoiceAssistant::VAenabled()); }

void VARadialButton::OnVoipStateChanged(bool isVoipOn) {
  if (isVoipOn)
    DisableButton();
  else
    EnableButton();
}

// ---- VoiceAssistantButton ----

void VoiceAssistantButton::Start() {
  // The handlers hold only weak references, so they neither keep the button alive nor touch it
  // after it is destroyed.
  std::weak_ptr<VoiceAssistantButton> weak = std::static_pointer_cast<VoiceAssistantButton>(shared_from_this());
  vaKey_ = VARadialButton::E_VAStateChanged.Add([weak](bool on) {
    if (auto b = weak.lock(); engine::IsAlive(b)) b->SetIcon(on);
  });
  if (WhisperVoiceAssistant::VoipStateChanged)
    voipKey_ = WhisperVoiceAssistant::VoipStateChanged->Add([weak](bool on) {
      if (auto b = weak.lock(); engine::IsAlive(b)) b->EnableButton(on);
    });
  _button = GetComponent<engine::ui::Button>();
  if (_button)
    _button->onClick += [weak] {
      if (auto b = weak.lock(); engine::IsAlive(b)) b->OnClick();
    };
  StartCoroutine(RefreshAfterAFrame());
}

std::shared_ptr<VoiceAssistantButton> VoiceAssistantButton::BuildSettingsRow(
    const std::shared_ptr<engine::Object>& settingsView) {
  auto node = [](const std::string& name, const std::shared_ptr<engine::Object>& parent, glm::vec2 anchorMin,
                 glm::vec2 anchorMax, glm::vec2 offsetMin, glm::vec2 offsetMax) {
    auto o = engine::Object::Create(name, parent);
    auto rt = o->AddComponent<engine::ui::RectTransform>();
    rt->anchorMin = anchorMin, rt->anchorMax = anchorMax, rt->offsetMin = offsetMin, rt->offsetMax = offsetMax;
    return o;
  };
  // Below the switches and the signed-in banner.
  auto row = node("VoiceAssistantRow", settingsView, {0, 0}, {1, 0}, {30, 240}, {-30, 300});
  auto text = node("VoiceAssistantText", row, {0, 0}, {0.7f, 1}, {0, 0}, {0, 0});
  auto label = text->AddComponent<engine::ui::Text>();
  label->text = "Voice commands";
  label->fontSize = 26;
  label->raycastTarget = false;
  auto o = node("VoiceAssistantButton", row, {1, 0.5f}, {1, 0.5f}, {-50, -25}, {0, 25});
  o->AddComponent<engine::ui::Image>()->color = {0.20f, 0.46f, 0.85f, 1};
  o->AddComponent<engine::ui::Button>();
  auto button = o->AddComponent<VoiceAssistantButton>();
  auto icon = node("VoiceAssistantIcon", o, {0, 0}, {1, 1}, {6, 6}, {-6, -6});
  button->_icon = icon->AddComponent<engine::ui::Image>();
  button->_icon->raycastTarget = false;
  button->_enabledSprite = "Icons/RadialMenu/on";
  button->_disabledSprite = "Icons/RadialMenu/off";
  button->_icon->sprite = button->_disabledSprite;
  return button;
}

engine::Routine VoiceAssistantButton::RefreshAfterAFrame() {
  co_await engine::NextFrame{};
  RefreshIcon();
}

void VoiceAssistantButton::OnDestroy() {
  VARadialButton::E_VAStateChanged.Remove(vaKey_);
  if (WhisperVoiceAssistant::VoipStateChanged) WhisperVoiceAssistant::VoipStateChanged->Remove(voipKey_);
}

void VoiceAssistantButton::OnClick() {
  if (auto va = VARadialButton::VoiceAssistant.lock(); engine::IsAlive(va)) va->ToggleVA();
}

void VoiceAssistantButton::SetIcon(bool active) {
  if (engine::IsAlive(_icon)) _icon->sprite = active ? _enabledSprite : _disabledSprite;
}

void VoiceAssistantButton::EnableButton(bool isVoipOn) {
  if (engine::IsAlive(_button)) _button->interactable = !isVoipOn;
}

// Activates the object, then shows the on icon only if the setting is on and the button can be
// pressed; a missing button counts as not pressable, so the icon then shows off.
void VoiceAssistantButton::RefreshIcon() {
  gameObject()->SetActive(true);
  const bool interactable = engine::IsAlive(_button) && _button->interactable;
  SetIcon(WhisperVoiceAssistant::VAenabled() && interactable);
}

// ---- WhisperVoiceAssistant ----

float WhisperVoiceAssistant::Now() { return static_cast<float>(engine::Time::time()); }

// The user's settings hold the on/off state, so it does not depend on this component; with no
// current settings the assistant counts as off.
bool WhisperVoiceAssistant::VAenabled() {
  auto s = CurrentUserSettings();
  return s && s->VAEnabled();
}

void WhisperVoiceAssistant::ResetStatics() {
  sentSeconds = 0;
  s_nextRoutineId = 1;
  StartMicrophone = nullptr;
  VoipStateChanged = nullptr;
  VARadialButton::Reset();
}

void WhisperVoiceAssistant::SetSilenceThreshold(float value) {
  if (value < 0.0f || value > 1.0f) throw std::out_of_range("Silence threshold should be between 0.0f and 1.0f");
  _silenceThreshold = value;
}

// A row's position is its command number, and RecognizeCommand takes the first row that matches:
// "mark the map" holds words of rows 3 and 9 and runs 3, the floorplan.
void WhisperVoiceAssistant::InitCommandKeywords() {
  // "of" stands for a heard "off"; whole-word matching needs both spellings.
  commandKeywords = {
      {"menu of", "many of", "menu off", "many off"},
      {"menu on", "many on", "menu one"},
      {"screenshot", "screen shot"},
      {"floorplan", "floor plan", "floor plans", "map", "maps"},
      {"hide"},
      {"left"},
      {"right"},
      {"sounds on", "sound on", "audio on", "audio one", "sound one", "sounds one"},
      {"sounds of", "sound of", "audio of", "sounds off", "sound off", "audio off"},
      {"mark"},
  };
}

void WhisperVoiceAssistant::Start() {
  VARadialButton::VoiceAssistant = std::static_pointer_cast<WhisperVoiceAssistant>(shared_from_this());
  _recordingRoutine = 0;
  InitCommandKeywords();
  if (VAenabled()) StartAssistant();
  // The burger button shows while the current user's record allows the assistant.
  std::weak_ptr<WhisperVoiceAssistant> weak = std::static_pointer_cast<WhisperVoiceAssistant>(shared_from_this());
  auto showButton = [] {
    auto user = UserInfo::Instance();
    BurgerMenuCBD::ConditionMet("va", user && user->VoiceAssistantAvailable.value_or(false));
  };
  showButton();
  _userKey = UserInfo::E_Set.Add(showButton);
  // Set directly because the change event that StartAssistant may just have raised came before the
  // subscription below.
  RefreshIcon(VAenabled());
  _iconKey = VARadialButton::E_VAStateChanged.Add([weak](bool on) {
    if (auto va = weak.lock(); engine::IsAlive(va)) va->RefreshIcon(on);
  });
  BurgerMenuCBD::RegisterAction("va", [weak] {
    if (auto va = weak.lock(); engine::IsAlive(va)) va->ToggleVA();
  });
}

// Stops the recording without switching the setting off, so an assistant that was on starts again
// with the next Start.
void WhisperVoiceAssistant::OnDestroy() {
  StopRecording();
  VARadialButton::E_VAStateChanged.Remove(_iconKey);
  UserInfo::E_Set.Remove(_userKey);
  ++_session;
}

void WhisperVoiceAssistant::RefreshIcon(bool state) {
  if (BurgerMenuCBD::Instance()) BurgerMenuCBD::Instance()->SetButtonIconState("va", state);
}

void WhisperVoiceAssistant::StartAssistant() {
  StartRecording();
  if (auto s = CurrentUserSettings()) s->SetVAEnabled(true);
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::VoiceAssistantToggled>(true));
  VARadialButton::E_VAStateChanged(true);
}

// The new session number makes replies still on their way count for nothing, and the queue is
// emptied so old speech cannot join the first request after the assistant is switched on again.
void WhisperVoiceAssistant::StopAssistant() {
  StopRecording();
  ++_session;
  _listenRecordings.clear();
  if (auto s = CurrentUserSettings()) s->SetVAEnabled(false);
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::VoiceAssistantToggled>(false));
  VARadialButton::E_VAStateChanged(false);
}

void WhisperVoiceAssistant::ToggleVA() {
  if (VAenabled())
    StopAssistant();
  else
    StartAssistant();
}

// A running loop is left alone. The id is set before the loop starts because CaptureLoop compares
// its own id with _recordingRoutine to learn whether it is still the current one.
void WhisperVoiceAssistant::StartRecording() {
  if (_recordingRoutine != 0) return;
  _recordingRoutine = s_nextRoutineId++;
  _captureRoutine = engine::StartFreeRoutine(
      CaptureLoop(std::static_pointer_cast<WhisperVoiceAssistant>(shared_from_this()), _recordingRoutine));
}

// An id of 0 means that nothing records, so a second call does nothing. The setting, session and
// queue are left as they are, which lets RestartRecording go on with queued chunks and replies
// still awaited.
void WhisperVoiceAssistant::StopRecording() {
  if (_recordingRoutine == 0) return;
  if (clip) clip->End();
  engine::StopRoutine(_captureRoutine);
  _captureRoutine.reset();
  _recordingRoutine = 0;
}

void WhisperVoiceAssistant::RestartRecording() {
  StopRecording();
  StartRecording();
}

// Takes a weak pointer and keeps a strong one only between waits, so a recording in progress does
// not keep the assistant alive. After every wait it checks that the assistant still lives and that
// its own id is still current.
engine::Routine WhisperVoiceAssistant::CaptureLoop(std::weak_ptr<WhisperVoiceAssistant> weak, int id) {
  {
    auto self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    self->clip = StartMicrophone ? StartMicrophone(self->deviceMic, self->_recordingBufferSize, kFrequency)
                                 : DefaultRecording(self->_recordingBufferSize, kFrequency);
  }
  // Waiting a frame lets StartAssistant finish switching the setting on, so that the StopAssistant
  // below, for a missing microphone, has the last word.
  co_await engine::NextFrame{};
  auto self = weak.lock();
  if (!engine::IsAlive(self) || self->_recordingRoutine != id) co_return;
  self->lastCommandTime = Now();
  if (!self->clip) {
    engine::Log::Warning("voice assistant: no microphone to record");
    self->StopAssistant();
    co_return;
  }
  auto clip = self->clip;
  const int half = clip->samples() / 2;
  bool firstHalf = true;
  self->timeFromLastSaveClip = Now();
  self.reset();
  for (;;) {
    self = weak.lock();
    if (!engine::IsAlive(self) || self->_recordingRoutine != id || self->clip != clip) co_return;
    // Apart from the start of a loop, only a recognized command or warp renews lastCommandTime, so
    // other speech does not hold off this timeout.
    if (Now() - self->lastCommandTime > self->noCommandTimeoutThreshold) {
      self->Post("No command detected during last minute. Stopping Voice Assistant.");
      self->StopAssistant();
      co_return;
    }
    const int position = clip->Position(engine::Time::unscaledTime());
    if (position > clip->samples() || !clip->IsRecording()) {
      self->StopAssistant();
      co_return;
    }
    // A half is copied only once recording has moved on to the other one. With 1000 samples,
    // position 520 completes the first half and 0 to 499 are read; the second is complete once the
    // position has wrapped below 500, and then 500 to 999 are read.
    const bool complete = firstHalf ? position >= half : position < half;
    if (!complete) {
      if (Now() - self->timeFromLastSaveClip > 2.0f) {
        // Stalled: start over (the queued chunks stay).
        self->RestartRecording();
        co_return;
      }
      // Sleeps for the time the position needs to reach the end of the current half, then checks
      // again: at 200 of 500 that is 300 / kFrequency seconds.
      const int target = firstHalf ? half : clip->samples();
      const double wait = static_cast<double>(target - position) / kFrequency;
      self.reset();
      co_await engine::WaitSeconds{wait};
      continue;
    }
    AudioData chunk;
    chunk.clip = std::make_shared<AudioClipData>();
    chunk.clip->name = "Recording";
    chunk.clip->channels = clip->channels();
    chunk.clip->frequency = kFrequency;
    chunk.clip->samples = clip->GetData(firstHalf ? 0 : half, half);
    for (float s : chunk.clip->samples) chunk.maxLevel = std::max(chunk.maxLevel, std::fabs(s));
    self->OnListen(chunk);
    firstHalf = !firstHalf;
    self->timeFromLastSaveClip = Now();
  }
}

// Transcribe empties the queue, so a caller that wants to keep a chunk must push it again
// afterwards.
bool WhisperVoiceAssistant::SendQueue() {
  std::vector<std::shared_ptr<AudioClipData>> clips;
  for (auto& c : _listenRecordings) clips.push_back(c.clip);
  Transcribe(CombineAudioClips(clips));
  return true;
}

// Builds utterances out of chunks: sound opens one, and it is sent after enough silence or once it
// holds three chunks. With loud chunks A, B, C, D and E the requests are A+B+C and then C+D+E,
// because C goes back into the queue to start the next stretch, so a phrase across the cut can
// still be heard whole.
bool WhisperVoiceAssistant::OnListen(const AudioData& input) {
  AudioData chunk = input;
  if (_detectSilence && chunk.maxLevel < _silenceThreshold) {
    _silenceDuration += chunk.clip ? chunk.clip->length() : 0.0f;
    chunk.isSilent = true;
  } else {
    _silenceDuration = 0;
    chunk.isSilent = false;
  }
  if (_detectSilence && _silenceDuration >= _silenceCutoff) {
    bool sent = false;
    // Silence past the cutoff sends the queue once: the first such chunk raises skipCOunter, and
    // the following ones do nothing until sound resets it. A queue holding only the carried-over
    // chunk is dropped, since that chunk was already sent.
    if (skipCOunter > 0) {
      sent = false;
    } else if (_listenRecordings.empty() || recordingReenqueued) {
      _listenRecordings.clear();
    } else {
      sent = SendQueue();
    }
    ++skipCOunter;
    return sent;
  }
  skipCOunter = 0;
  // Covers a pause shorter than the cutoff: the carried-over chunk was already sent and has no
  // speech following it to join.
  if (chunk.isSilent && recordingReenqueued) {
    _listenRecordings.clear();
    recordingReenqueued = false;
    return false;
  }
  // Silence opens no utterance, so silence alone is never sent.
  if (chunk.isSilent && _listenRecordings.empty()) return false;
  _listenRecordings.push_back(chunk);
  recordingReenqueued = false;
  if (_listenRecordings.size() >= 3) {
    SendQueue();
    _listenRecordings.push_back(chunk);
    recordingReenqueued = true;
  }
  return true;
}

void WhisperVoiceAssistant::Transcribe(std::shared_ptr<AudioClipData> combined) {
  if (!combined) return;
  sentSeconds += combined->length();
  _listenRecordings.clear();
  ++_inFlight;
  engine::StartFreeRoutine(SendForTranscription(std::static_pointer_cast<WhisperVoiceAssistant>(shared_from_this()),
                                                EncodeWav(*combined), _session));
}

engine::Routine WhisperVoiceAssistant::SendForTranscription(std::weak_ptr<WhisperVoiceAssistant> weak,
                                                            std::vector<uint8_t> wav, int session) {
  // The service settings are copied so the assistant need not be held while the request runs,
  // which can take up to 30 seconds.
  std::string url, key;
  {
    auto self = weak.lock();
    if (!engine::IsAlive(self)) co_return;
    url = self->ServiceUrl;
    key = self->ApiKey;
  }
  while (!url.empty() && url.back() == '/') url.pop_back();
  engine::http::MultipartForm form;
  form.AddFile("file", "audio.wav", std::move(wav), "audio/wav");
  form.AddField("model", kModel);
  form.AddField("language", kLanguage);
  auto request = engine::http::WebRequest::PostMultipart(url + kPath, std::move(form));
  request->SetRequestHeader("Authorization", "Bearer " + key);
  request->SetTimeout(std::chrono::seconds(30));
  request->Send();
  co_await engine::http::WaitForDone(request);
  auto self = weak.lock();
  if (!engine::IsAlive(self)) co_return;
  --self->_inFlight;
  if (session != self->_session) co_return;  // the assistant stopped meanwhile
  if (request->GetResult() != engine::http::Result::Success) {
    engine::Log::Warning("voice assistant: transcription failed (" + std::to_string(request->ResponseCode()) + ")");
    co_return;
  }
  std::string text;
  try {
    const auto answer = nlohmann::json::parse(request->Text());
    if (answer.contains("text") && answer["text"].is_string()) text = answer["text"].get<std::string>();
  } catch (const nlohmann::json::exception&) {
    engine::Log::Warning("voice assistant: the transcription answer is not JSON");
    co_return;
  }
  if (!text.empty()) self->RecognizeCommand(text);
}

bool WhisperVoiceAssistant::Contains(const std::string& text, const std::vector<std::string>& keywords) {
  const std::string lower = Lower(text);
  for (const auto& k : keywords)
    if (StringExtensions::ContainsWholeWord(lower, Lower(k))) return true;
  return false;
}

// The last chunk of a full queue is sent twice, so one spoken command can be recognized twice;
// this lets it run once. A repeat renews the time too: were the window 3 seconds, a command heard
// at 0, 2 and 4 seconds would run once. A different key in between makes the next one count as
// new.
bool WhisperVoiceAssistant::FirstOfRepeat(const std::string& key) {
  const float now = Now();
  const bool repeat = key == _lastCommandKey && now - _lastCommandAt < kRepeatWindow;
  _lastCommandKey = key;
  _lastCommandAt = now;
  return !repeat;
}

// Commands are tried before warps, so a command word wins over a warp name that contains it. A
// suppressed repeat still renews the timeout and returns, so it is not reported as unrecognized.
void WhisperVoiceAssistant::RecognizeCommand(const std::string& text) {
  for (int i = 0; i < kCommandCount && i < static_cast<int>(commandKeywords.size()); ++i) {
    if (!Contains(text, commandKeywords[static_cast<size_t>(i)])) continue;
    lastCommandTime = Now();
    if (FirstOfRepeat("command " + std::to_string(i))) HandleCommand(i);
    return;
  }
  if (TryMatchWarp(text)) {
    lastCommandTime = Now();
    return;
  }
  std::string bare = Trim(text);
  // The marks are removed wherever they stand, and the second Trim takes away a blank they leave:
  // "You !" becomes "you", which is dropped without a toast.
  bare.erase(std::remove_if(bare.begin(), bare.end(), [](char c) { return c == '!' || c == '.'; }), bare.end());
  bare = Lower(Trim(bare));
  if (bare.empty() || bare == "you" || bare == "bye") return;
  Post("Unrecognized: " + text);
  // What was said stays on the device: analytics learn only how long it was.
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::VoiceCommand>(
      "Unrecognized (" + std::to_string(WordCount(text)) + " words)", false));
}

void WhisperVoiceAssistant::Post(const std::string& text) { GlobalToastPoster::PostAnyLength(text, 0); }

// The cases that act set ran, which decides whether the analytics event is logged. The toast is
// posted either way, so it confirms which command was heard, not that something changed.
void WhisperVoiceAssistant::HandleCommand(int command) {
  bool ran = false;
  const bool hud = engine::IsAlive(HudController);
  switch (command) {
    case 0:
      if (hud && HUDController::IsHUDOpen) HudController->HideHUD(), ran = true;
      break;
    case 1:
      if (hud && !HUDController::IsHUDOpen) HudController->ShowHUD(), ran = true;
      break;
    case 2:
      // The ten seconds count from the last screenshot taken, not from the last request: requests
      // at 0, 8 and 11 seconds take the first and the third.
      if (!_lastScrTime || Now() - *_lastScrTime > 10.0f) {
        _lastScrTime = Now();
        ScreenShotManager::TakeScreenShot(ScreenShotCamera);
        ran = true;
      }
      break;
    case 3:
      if (Pano::FloorPlanViewer::HasInstance() && Pano::FloorPlanViewer::Instance()->HasFloorplan()) {
        Pano::FloorPlanViewer::Instance()->Open();
        ran = true;
      }
      break;
    case 4:
      // An open floorplan is closed first and the HUD left as it is; the HUD is hidden only by a
      // "hide" with no floorplan showing.
      if (Pano::FloorPlanViewer::IsShowingFloorplan()) {
        Pano::FloorPlanViewer::Instance()->Close();
        ran = true;
      } else if (hud && HUDController::IsHUDOpen) {
        HudController->HideHUD();
        ran = true;
      }
      break;
    case 5:
      if (engine::IsAlive(SwipeController) && HUDController::IsHUDOpen) SwipeController->ScrollForward(), ran = true;
      break;
    case 6:
      if (engine::IsAlive(SwipeController) && HUDController::IsHUDOpen) SwipeController->ScrollBackward(), ran = true;
      break;
    case 7:
      BgmPlayer::SetMute(false);
      ran = true;
      break;
    case 8:
      BgmPlayer::SetMute(true);
      ran = true;
      break;
    case 9:
      if (PlaceMark) PlaceMark();
      ran = true;
      break;
    default: return;
  }
  if (ran) KafkaAPI::LogEvent(std::make_shared<KafkaEvents::VoiceCommand>(kCommandTexts[command].analytics, true));
  Post(kCommandTexts[command].toast);
}

// The floorplan gets the text first, then the warps of the selected panorama, provided the manager
// is ready and the start screen is not selected. True means the text was used, which stops
// RecognizeCommand from reporting it as unrecognized.
bool WhisperVoiceAssistant::TryMatchWarp(const std::string& text) {
  if (Pano::FloorPlanViewer::HasInstance() && Pano::FloorPlanViewer::Instance()->HandleWarpUsedByName(text)) {
    Post("Floorplan warp: " + text);
    return true;
  }
  if (!Pano::ContentManager::HasInstance()) return false;
  auto manager = Pano::ContentManager::Instance();
  if (!manager->SelectedPanoramic || !manager->isReady) return false;
  if (Lower(manager->SelectedPanoramic->ToString()).find("startscreen") != std::string::npos) return false;
  const auto id = manager->HandleWarpsList(text);
  if (!id) return false;
  // The prefix keeps a warp id such as "3" apart from command 3 in FirstOfRepeat. A repeat loads
  // nothing but still counts as matched.
  if (FirstOfRepeat("warp " + *id)) {
    KafkaAPI::LogEvent(std::make_shared<KafkaEvents::VoiceCommand>("Warp: " + text, true));
    manager->LoadPanoById(*id);
    Post("Warp: " + text);
  }
  return true;
}

}  // namespace Varnok
