#include "engine/audio/Mixer.h"

#include <SDL.h>

#include <algorithm>

#include "engine/Log.h"

namespace engine::audio {

Mixer& Mixer::Get() {
  static Mixer mixer;
  return mixer;
}

void Mixer::Push(const std::string& stream, const int16_t* pcm, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto& q = streams_[stream];
  q.insert(q.end(), pcm, pcm + count);
  while (q.size() > static_cast<size_t>(kSampleRate)) q.pop_front();
}

void Mixer::RemoveStream(const std::string& stream) {
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.erase(stream);
}

void Mixer::SetBusMultiplier(Bus bus, float multiplier) {
  std::lock_guard<std::mutex> lock(mutex_);
  multipliers_[bus] = std::clamp(multiplier, 0.0f, 1.0f);
}

float Mixer::BusMultiplier(Bus bus) const {
  std::lock_guard<std::mutex> lock(mutex_);
  auto it = multipliers_.find(bus);
  return it == multipliers_.end() ? 1.0f : it->second;
}

void Mixer::Render(float* out, size_t count) {
  std::lock_guard<std::mutex> lock(mutex_);
  auto m = multipliers_.find(Bus::Voice);
  float voice = m == multipliers_.end() ? 1.0f : m->second;
  std::fill(out, out + count, 0.0f);
  for (auto& [name, q] : streams_) {
    size_t n = std::min(count, q.size());
    for (size_t i = 0; i < n; ++i) out[i] += voice * static_cast<float>(q[i]) / 32768.0f;
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
  }
  for (size_t i = 0; i < count; ++i) {
    out[i] = std::clamp(out[i], -1.0f, 1.0f);
    recent_.push_back(out[i]);
  }
  while (recent_.size() > static_cast<size_t>(kSampleRate)) recent_.pop_front();
}

std::vector<float> Mixer::Recent() const {
  std::lock_guard<std::mutex> lock(mutex_);
  return {recent_.begin(), recent_.end()};
}

bool Mixer::OpenDevice() {
  if (device_) return true;
  if (!SDL_WasInit(SDL_INIT_AUDIO) && SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("audio: no sound output: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = 1;
  want.samples = 1024;
  want.userdata = this;
  want.callback = [](void* self, Uint8* stream, int len) {
    static_cast<Mixer*>(self)->Render(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / sizeof(float));
  };
  device_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (!device_) {
    Log::Warning(std::string("audio: no sound output: ") + SDL_GetError());
    return false;
  }
  SDL_PauseAudioDevice(device_, 0);
  return true;
}

void Mixer::CloseDevice() {
  if (!device_) return;
  SDL_CloseAudioDevice(device_);
  device_ = 0;
}

void Mixer::Reset() {
  CloseDevice();
  std::lock_guard<std::mutex> lock(mutex_);
  streams_.clear();
  multipliers_.clear();
  recent_.clear();
}

}  // namespace engine::audio
