/*
 * Supplies 48 kHz mono 16-bit samples through one interface, from a WAV file or an SDL capture
 * device. The file is converted whole at creation and then handed out at the pace of the caller's
 * clock. The device lets SDL queue what it captures, and Read empties that queue whatever the
 * clock says. Both give nothing until Start has succeeded.
 */
#include "engine/audio/Microphone.h"

#include <SDL.h>

#include <cstdlib>

#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "SdlAudioDriver.h"

namespace engine::audio {

namespace {
bool InitAudio() {
  // When audio is already running, the driver preparation is skipped too, as it has to come before
  // SDL's initialisation.
  if (SDL_WasInit(SDL_INIT_AUDIO)) return true;
  detail::PrepareSdlAudioDriver();
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) return true;
  Log::Warning(std::string("audio: ") + SDL_GetError());
  return false;
}
}  // namespace

FileMicrophone::FileMicrophone(const std::string& wavPath) {
  SDL_AudioSpec spec{};
  Uint8* buf = nullptr;
  Uint32 len = 0;
  if (!SDL_LoadWAV(wavPath.c_str(), &spec, &buf, &len)) {
    Log::Warning("audio: cannot read the microphone file: " + std::string(SDL_GetError()));
    return;
  }
  SDL_AudioStream* conv = SDL_NewAudioStream(spec.format, spec.channels, spec.freq, AUDIO_S16SYS, 1, kSampleRate);
  // The flush releases the samples the converter holds back for resampling; without it the end of
  // the file would be missing from the count below.
  if (conv && SDL_AudioStreamPut(conv, buf, static_cast<int>(len)) == 0 && SDL_AudioStreamFlush(conv) == 0) {
    samples_.resize(static_cast<size_t>(SDL_AudioStreamAvailable(conv)) / sizeof(int16_t));
    int got = SDL_AudioStreamGet(conv, samples_.data(), static_cast<int>(samples_.size() * sizeof(int16_t)));
    // A failed read leaves the vector empty, which makes Loaded and Start report false.
    samples_.resize(got > 0 ? static_cast<size_t>(got) / sizeof(int16_t) : 0);
  }
  if (conv) SDL_FreeAudioStream(conv);
  SDL_FreeWAV(buf);
}

bool FileMicrophone::Start() {
  if (samples_.empty()) return false;
  started_ = true;
  // Start has no clock, so the first Read sets time zero. Starting again plays the file from its
  // beginning.
  haveStart_ = false;
  given_ = 0;
  return true;
}

std::vector<int16_t> FileMicrophone::Read(double now) {
  if (!started_) return {};
  if (!haveStart_) {
    haveStart_ = true;
    start_ = now;
  }
  // Counted from the start instead of from the last read, so rounding does not add up. Reads at
  // 10.0, 10.25 and 10.5 seconds return 0, 12000 and 12000 samples.
  size_t due = static_cast<size_t>((now - start_) * kSampleRate);
  std::vector<int16_t> out;
  if (due <= given_) return out;
  // Filled with zeros first, so whatever lies past the file's end stays silent.
  out.resize(due - given_, 0);
  for (size_t i = 0; i < out.size(); ++i)
    if (given_ + i < samples_.size()) out[i] = samples_[given_ + i];
  given_ = due;
  return out;
}

bool DeviceMicrophone::Start() {
  if (device_) return true;
  if (!InitAudio()) return false;
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_S16SYS;
  want.channels = 1;
  want.samples = 960;
  // The 1 asks for a capture device. As no callback is set, SDL queues the samples for Read to
  // collect.
  device_ = SDL_OpenAudioDevice(nullptr, 1, &want, &have, 0);
  if (!device_) {
    Log::Warning(std::string("audio: no microphone: ") + SDL_GetError());
    return false;
  }
  // Devices open paused; nothing is captured before this call.
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void DeviceMicrophone::Stop() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

std::vector<int16_t> DeviceMicrophone::Read(double) {
  if (!device_) return {};
  std::vector<int16_t> out(SDL_GetQueuedAudioSize(device_) / sizeof(int16_t));
  if (out.empty()) return out;
  Uint32 got = SDL_DequeueAudio(device_, out.data(), static_cast<Uint32>(out.size() * sizeof(int16_t)));
  // Trimmed to what was really dequeued, which may be less than the size asked for.
  out.resize(got / sizeof(int16_t));
  return out;
}

std::unique_ptr<Microphone> DefaultMicrophone() {
  // A variable that is set but empty counts as unset.
  if (const char* file = std::getenv("VIEWER_MICROPHONE_FILE"); file && *file) return std::make_unique<FileMicrophone>(file);
  return std::make_unique<DeviceMicrophone>();
}

}  // namespace engine::audio
