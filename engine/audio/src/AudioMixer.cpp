/*
 * Sums the playing sources into one stereo buffer, either when SDL's callback asks for samples or,
 * with no device open, from a hook at the end of each frame. Both ways and the public Mix end in
 * MixLocked, which relies on one lock guarding the source list, the sources' state and the
 * capture. The list holds weak references, so a source never has to be unregistered. Storing a
 * device id is what turns the frame hook's mixing off.
 */
#include "engine/audio/AudioMixer.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <utility>

#include "MixerState.h"
#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine::audio {
namespace detail {

std::mutex& MixerLock() {
  static std::mutex m;
  return m;
}

std::vector<std::weak_ptr<SourceState>>& Sources() {
  static std::vector<std::weak_ptr<SourceState>> s;
  return s;
}

}  // namespace detail

namespace {

struct Output {
  SDL_AudioDeviceID device = 0;
  bool capturing = false;
  std::vector<float> capture;
  double carry = 0;  // frames owed by the frame loop
  bool hooked = false;
};

Output& Out() {
  static Output o;
  return o;
}

// Caller holds the lock.
void MixLocked(float* out, size_t frames) {
  std::fill(out, out + frames * AudioMixer::kChannels, 0.0f);
  auto& sources = detail::Sources();
  // Entries whose state has no owner left are dropped here, at the start of the next mix.
  std::erase_if(sources, [](auto& w) { return w.expired(); });
  for (auto& weak : sources) {
    auto s = weak.lock();
    if (!s || !s->playing || s->paused || !s->clip) continue;
    const auto& data = s->clip->samples();
    const size_t total = s->clip->frames();
    // A muted source is still mixed, at zero gain, so its position keeps advancing and unmuting
    // does not resume at an old place.
    const float gain = s->mute ? 0.0f : s->volume;
    size_t done = 0;
    // Each pass adds one run up to the clip's end, so a short loop can wrap several times in a
    // buffer. A looping clip of 300 frames asked for 1024 from its start gives runs of 300, 300,
    // 300 and 124, and its position ends at 124.
    while (done < frames && s->playing) {
      if (s->position >= total) {
        // Without the total check an empty looping clip would spin here forever, since it never
        // adds a frame.
        if (s->loop && total > 0) {
          s->position = 0;
        } else {
          // A clip whose last frame exactly fills the buffer gets here only in the next mix, and
          // counts as playing until then.
          s->playing = false;
          s->position = 0;
          break;
        }
      }
      const size_t n = std::min(frames - done, total - s->position);
      const float* src = data.data() + s->position * AudioMixer::kChannels;
      float* dst = out + done * AudioMixer::kChannels;
      for (size_t i = 0; i < n * AudioMixer::kChannels; ++i) dst[i] += src[i] * gain;
      s->position += n;
      done += n;
    }
  }
  // Clamped after the whole sum, so the order of the sources does not affect the limiting. The
  // capture below receives the clamped samples.
  for (size_t i = 0; i < frames * AudioMixer::kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
  auto& o = Out();
  if (o.capturing) o.capture.insert(o.capture.end(), out, out + frames * AudioMixer::kChannels);
}

void DeviceCallback(void*, Uint8* stream, int len) {
  std::lock_guard lock(detail::MixerLock());
  MixLocked(reinterpret_cast<float*>(stream), static_cast<size_t>(len) / sizeof(float) / AudioMixer::kChannels);
}

}  // namespace

bool AudioMixer::OpenDevice() {
  if (DeviceOpen()) return true;
  if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
    Log::Warning(std::string("No audio output: ") + SDL_GetError());
    return false;
  }
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = DeviceCallback;
  // The final 0 allows no change of format, so SDL converts for the hardware and the callback can
  // rely on stereo float.
  const SDL_AudioDeviceID device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  if (device == 0) {
    Log::Warning(std::string("No audio output: ") + SDL_GetError());
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  {
    std::lock_guard lock(detail::MixerLock());
    Out().device = device;
  }
  // SDL opens devices paused. The id is stored before this call, so the frame hook has stopped
  // mixing by the time the callback starts and the sources are not advanced twice.
  SDL_PauseAudioDevice(device, 0);
  return true;
}

void AudioMixer::CloseDevice() {
  SDL_AudioDeviceID device;
  {
    std::lock_guard lock(detail::MixerLock());
    device = Out().device;
    Out().device = 0;
  }
  if (device == 0) return;
  // Closed outside the lock: SDL waits here for a running callback, and the callback needs the
  // lock to finish.
  SDL_CloseAudioDevice(device);
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool AudioMixer::DeviceOpen() {
  std::lock_guard lock(detail::MixerLock());
  return Out().device != 0;
}

void AudioMixer::Mix(float* out, size_t frames) {
  std::lock_guard lock(detail::MixerLock());
  MixLocked(out, frames);
}

void AudioMixer::StartCapture() {
  std::lock_guard lock(detail::MixerLock());
  Out().capturing = true;
  Out().capture.clear();
}

std::vector<float> AudioMixer::TakeCapture() {
  std::lock_guard lock(detail::MixerLock());
  return std::exchange(Out().capture, {});
}

void AudioMixer::StopCapture() {
  std::lock_guard lock(detail::MixerLock());
  Out().capturing = false;
  Out().capture.clear();
}

void AudioMixer::EnsureFrameHook() {
  auto& o = Out();
  if (o.hooked) return;
  o.hooked = true;
  Engine::Get().AddHook(HookPhase::PostFrame, [] {
    std::lock_guard lock(detail::MixerLock());
    auto& out = Out();
    if (out.device != 0) return;
    // Keeps the fraction of a frame for the next step so that no time is lost. At 144 steps a
    // second each one owes 333.33 frames: 333 are mixed and about a third is carried, which adds
    // an extra frame roughly every third step.
    out.carry += static_cast<double>(Time::unscaledDeltaTime()) * kSampleRate;
    const auto frames = static_cast<size_t>(out.carry);
    out.carry -= static_cast<double>(frames);
    if (frames == 0) return;
    std::vector<float> buffer(frames * kChannels);
    MixLocked(buffer.data(), frames);
  });
}

void AudioMixer::Reset() {
  std::lock_guard lock(detail::MixerLock());
  Out().capturing = false;
  Out().capture.clear();
  Out().carry = 0;
}

float Rms(const std::vector<float>& samples, size_t first, size_t count) {
  const size_t frames = samples.size() / AudioMixer::kChannels;
  if (first >= frames) return 0;
  // Comparing against what is left, instead of adding first and count, cannot overflow for a huge
  // count.
  count = std::min(count, frames - first);
  if (count == 0) return 0;
  double sum = 0;
  for (size_t i = first * AudioMixer::kChannels; i < (first + count) * AudioMixer::kChannels; ++i)
    sum += static_cast<double>(samples[i]) * samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count * AudioMixer::kChannels)));
}

}  // namespace engine::audio
