/*
 * Sums the registered voices into interleaved float output. AudioSource and AudioStream each hold
 * a Voice in the shared list and change it under the one mixer mutex, which the mixing also takes,
 * so a change falls between two buffers. Samples are pulled by SDL's callback thread or, while no
 * device is open, by a hook that runs after each frame; both go through PlayLocked, which also
 * feeds the capture. Clip voices walk a position through their clip, while stream voices use up a
 * queue of timed blocks that SyncTo keeps near the producer's clock.
 */
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <deque>
#include <mutex>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/Audio.h"
#include "SdlAudioDriver.h"

namespace engine::audio {
namespace detail {

// `time` is the media time of the first sample and stays fixed while `read` advances. `read`
// counts single floats, not frames, so it is divided by kChannels wherever a time is wanted.
struct Block {
  double time = 0;
  std::vector<float> samples;
  size_t read = 0;  // samples already mixed
};

struct Voice {
  bool stream = false;
  bool enabled = true;
  bool playing = false;
  bool paused = false;
  bool holding = false;  // a stream that is early waits
  float volume = 1.0f;
  bool mute = false;
  bool loop = false;
  std::shared_ptr<AudioClip> clip;
  size_t position = 0;  // frames into the clip
  std::deque<Block> blocks;
  // Push must bring this number or its block is dropped; Flush sets a new one.
  int serial = 0;
  size_t maxBuffered = 0;  // samples, 0: no limit
};

}  // namespace detail

namespace {
using detail::Voice;

struct MixerState {
  std::mutex mutex;
  std::vector<std::shared_ptr<Voice>> voices;
  bool capturing = false;
  std::vector<float> captured;
  SDL_AudioDeviceID device = 0;
  bool audioInit = false;
  bool allowed = true;
  std::string driver;
  bool frameMixing = false;
  bool hooked = false;
  double carry = 0;  // frames owed by the frame loop
};
// Allocated once and never destroyed, so a source that dies during static destruction can still
// unregister.
MixerState& M() {
  static auto* m = new MixerState();
  return *m;
}
// Sixty seconds, counted in interleaved samples.
constexpr size_t kCaptureLimit = static_cast<size_t>(kSampleRate) * kChannels * 60;
// A stream this far from its producer's clock is moved back in step.
constexpr double kSyncTolerance = 0.08;

void AddVoice(const std::shared_ptr<Voice>& v) {
  std::lock_guard lock(M().mutex);
  M().voices.push_back(v);
}
// Waits for a mix in progress, so no later mix touches the voice once this returns.
void RemoveVoice(const std::shared_ptr<Voice>& v) {
  std::lock_guard lock(M().mutex);
  auto& vs = M().voices;
  vs.erase(std::remove(vs.begin(), vs.end(), v), vs.end());
}

// Caller holds the lock.
void MixClip(Voice& v, float* out, size_t frames, float gain) {
  const auto& s = v.clip->samples();
  const size_t total = v.clip->frames();
  size_t done = 0;
  while (done < frames && v.playing) {
    // The end is noticed on the pass after the last frame, so a loop wraps inside one buffer: at
    // frame 900 of 1000 with 256 wanted, 100 frames are mixed, then 156 from the start. The `total
    // > 0` test keeps a looping empty clip from spinning here forever.
    if (v.position >= total) {
      if (v.loop && total > 0) {
        v.position = 0;
      } else {
        v.playing = false;
        v.position = 0;
        break;
      }
    }
    const size_t n = std::min(frames - done, total - v.position);
    const float* src = s.data() + v.position * kChannels;
    float* dst = out + done * kChannels;
    for (size_t i = 0; i < n * kChannels; ++i) dst[i] += src[i] * gain;
    v.position += n;
    done += n;
  }
}

// A queue that runs dry leaves the rest of the buffer as it was, and the voice stays playing, so
// the next pushed block is heard without another SetPlaying.
void MixStream(Voice& v, float* out, size_t frames, float gain) {
  size_t done = 0;
  while (done < frames && !v.blocks.empty()) {
    auto& b = v.blocks.front();
    const size_t n = std::min((frames - done) * kChannels, b.samples.size() - b.read);
    float* dst = out + done * kChannels;
    for (size_t i = 0; i < n; ++i) dst[i] += b.samples[b.read + i] * gain;
    b.read += n;
    done += n / kChannels;
    if (b.read >= b.samples.size()) v.blocks.pop_front();
  }
}

// Media time of the next unread frame, or -1 for an empty queue. A block that starts at 2.0 s with
// half a second read gives 2.5.
double NextTimeLocked(const Voice& v) {
  if (v.blocks.empty()) return -1;
  const auto& b = v.blocks.front();
  return b.time + static_cast<double>(b.read / kChannels) / kSampleRate;
}

// Clears `out` first because the voice mixers add to what is there. The caller holds the lock.
void MixLocked(float* out, size_t frames) {
  std::fill(out, out + frames * kChannels, 0.0f);
  for (auto& v : M().voices) {
    // A skipped voice keeps its position or queue and goes on from there later.
    if (!v->enabled || !v->playing || v->paused || v->holding) continue;
    // A muted voice is still mixed, at zero gain, so it keeps moving in time with the others.
    const float gain = v->mute ? 0.0f : v->volume;
    if (v->stream)
      MixStream(*v, out, frames, gain);
    else if (v->clip)
      MixClip(*v, out, frames, gain);
  }
  // Clamped after the sum, not per voice: two voices at 0.8 give 1.6, which becomes 1.0.
  for (size_t i = 0; i < frames * kChannels; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
}

// Caller holds the lock.
void PlayLocked(float* out, size_t frames) {
  MixLocked(out, frames);
  if (M().capturing) {
    auto& c = M().captured;
    // A full capture takes no more samples until it is taken or cleared; playback is not affected.
    const size_t room = kCaptureLimit > c.size() ? kCaptureLimit - c.size() : 0;
    c.insert(c.end(), out, out + std::min(room, frames * kChannels));
  }
}

// Runs on SDL's audio thread. `len` is in bytes, hence the division down to frames.
void Callback(void*, Uint8* stream, int len) {
  auto* out = reinterpret_cast<float*>(stream);
  const size_t frames = static_cast<size_t>(len) / sizeof(float) / kChannels;
  std::lock_guard lock(M().mutex);
  PlayLocked(out, frames);
}

void MixFrame() {
  std::lock_guard lock(M().mutex);
  auto& m = M();
  // With a device open the callback already advances the voices; mixing here too would run them at
  // double speed.
  if (!m.frameMixing || m.device) return;
  // The fraction of a frame is kept for the next call, so rounding does not build up: 800.4 frames
  // owed mixes 800 and carries 0.4.
  m.carry += static_cast<double>(Time::unscaledDeltaTime()) * kSampleRate;
  const auto frames = static_cast<size_t>(m.carry);
  m.carry -= static_cast<double>(frames);
  if (frames == 0) return;
  // Nobody hears this buffer. It moves the voices on and fills the capture.
  std::vector<float> buffer(frames * kChannels);
  PlayLocked(buffer.data(), frames);
}

bool OpenDevice() {
  auto& m = M();
  SDL_AudioSpec want{}, have{};
  want.freq = kSampleRate;
  want.format = AUDIO_F32SYS;
  want.channels = kChannels;
  want.samples = 1024;
  want.callback = Callback;
  // The final 0 allows no format changes, so SDL converts to the device's format itself and the
  // callback can count on float samples in kChannels.
  m.device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
  return m.device != 0;
}

}  // namespace

// Does nothing when a device is already open, so Play and SetPlaying can call it each time.
bool AudioOutput::Open() {
  auto& m = M();
  if (m.device) return true;
  if (!m.allowed) return false;
  if (!m.audioInit) {
    detail::PrepareSdlAudioDriver();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
      // No configured driver works: the dummy one always does.
      SDL_QuitSubSystem(SDL_INIT_AUDIO);
      if (SDL_AudioInit("dummy") != 0) {
        Log::Warning(std::string("audio: no output: ") + SDL_GetError());
        return false;
      }
    }
    m.audioInit = true;
  }
  if (!OpenDevice()) {
    // Copied at once, since the later SDL calls may replace the error text.
    const std::string reason = SDL_GetError();
    // A second try makes sense only if the driver that failed was not already the dummy one.
    if (SDL_GetCurrentAudioDriver() && std::string(SDL_GetCurrentAudioDriver()) != "dummy") {
      SDL_AudioQuit();
      if (SDL_AudioInit("dummy") == 0 && OpenDevice()) {
        Log::Info("audio: no device (" + reason + "); playing to the dummy driver");
      }
    }
    if (!m.device) {
      Log::Warning("audio: cannot open an output: " + reason);
      return false;
    }
  }
  m.driver = SDL_GetCurrentAudioDriver() ? SDL_GetCurrentAudioDriver() : "";
  // SDL opens devices paused; the callback starts here.
  SDL_PauseAudioDevice(m.device, 0);
  return true;
}

// Must not be called with the mixer lock held: closing the device waits for the callback, which
// takes that lock.
void AudioOutput::Close() {
  auto& m = M();
  if (m.device) SDL_CloseAudioDevice(m.device);
  m.device = 0;
  if (m.audioInit) SDL_QuitSubSystem(SDL_INIT_AUDIO);
  // SDL_AudioInit is not counted by the subsystem's reference count, so a dummy driver started
  // that way needs its own quit.
  SDL_AudioQuit();
  m.audioInit = false;
  m.driver.clear();
}

// Forbidding closes the device at once; allowing opens nothing until the next Open.
void AudioOutput::SetDeviceAllowed(bool allowed) {
  M().allowed = allowed;
  if (!allowed) Close();
}

bool AudioOutput::IsOpen() { return M().device != 0; }
std::string AudioOutput::DriverName() { return M().driver; }

// Advances the voices as playback does, but bypasses the capture.
void AudioOutput::Mix(float* out, size_t frames) {
  std::lock_guard lock(M().mutex);
  MixLocked(out, frames);
}

void AudioOutput::StartCapture() {
  std::lock_guard lock(M().mutex);
  M().capturing = true;
  M().captured.clear();
}
std::vector<float> AudioOutput::TakeCaptured() {
  std::lock_guard lock(M().mutex);
  std::vector<float> out;
  // Capturing goes on into the emptied buffer.
  out.swap(M().captured);
  return out;
}
void AudioOutput::StopCapture() {
  std::lock_guard lock(M().mutex);
  M().capturing = false;
  M().captured.clear();
}

void AudioOutput::SetFrameMixing(bool on) {
  auto& m = M();
  // The hook is added once and stays; from then on only `frameMixing` switches it.
  if (on && !m.hooked) {
    m.hooked = true;
    Engine::Get().AddHook(HookPhase::PostFrame, MixFrame);
  }
  std::lock_guard lock(m.mutex);
  m.frameMixing = on;
  m.carry = 0;
}

void AudioOutput::Reset() {
  Close();
  M().allowed = true;
  SetFrameMixing(false);
  StopCapture();
}

// `first` and `count` are in frames, and the mean runs over all channels together. A range past
// the end is cut, so first 90, count 50 of 100 frames measures 10; an empty range gives 0.
float Rms(const std::vector<float>& samples, size_t first, size_t count) {
  const size_t frames = samples.size() / kChannels;
  if (first >= frames) return 0;
  count = std::min(count, frames - first);
  if (count == 0) return 0;
  double sum = 0;
  for (size_t i = first * kChannels; i < (first + count) * kChannels; ++i)
    sum += static_cast<double>(samples[i]) * samples[i];
  return static_cast<float>(std::sqrt(sum / static_cast<double>(count * kChannels)));
}

// --- AudioSource

AudioSource::AudioSource() : voice_(std::make_shared<Voice>()) { AddVoice(voice_); }
AudioSource::~AudioSource() { RemoveVoice(voice_); }

// A new clip always leaves the source stopped at its start, so Play must follow.
void AudioSource::SetClip(std::shared_ptr<AudioClip> clip) {
  clip_ = clip;
  std::lock_guard lock(M().mutex);
  voice_->clip = std::move(clip);
  voice_->position = 0;
  voice_->playing = false;
  voice_->paused = false;
}
float AudioSource::volume() const {
  std::lock_guard lock(M().mutex);
  return voice_->volume;
}
void AudioSource::SetVolume(float volume) {
  std::lock_guard lock(M().mutex);
  // std::clamp lets NaN through, and one such gain would spoil the sum of all voices; non-finite
  // values become silence.
  voice_->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
bool AudioSource::mute() const {
  std::lock_guard lock(M().mutex);
  return voice_->mute;
}
void AudioSource::SetMute(bool mute) {
  std::lock_guard lock(M().mutex);
  voice_->mute = mute;
}
bool AudioSource::loop() const {
  std::lock_guard lock(M().mutex);
  return voice_->loop;
}
void AudioSource::SetLoop(bool loop) {
  std::lock_guard lock(M().mutex);
  voice_->loop = loop;
}
// Restarts from the beginning, even when paused. The lock is released before the device is opened,
// and a failed Open leaves the voice playing for the frame hook or Mix to advance.
void AudioSource::Play() {
  {
    std::lock_guard lock(M().mutex);
    voice_->position = 0;
    voice_->paused = false;
    voice_->playing = voice_->clip != nullptr;
  }
  AudioOutput::Open();
}
void AudioSource::Stop() {
  std::lock_guard lock(M().mutex);
  voice_->playing = false;
  voice_->paused = false;
  voice_->position = 0;
}
void AudioSource::Pause() {
  std::lock_guard lock(M().mutex);
  // Pausing a stopped source has no effect, so a later Play is not held back.
  if (voice_->playing) voice_->paused = true;
}
void AudioSource::UnPause() {
  std::lock_guard lock(M().mutex);
  voice_->paused = false;
}
bool AudioSource::isPlaying() const {
  std::lock_guard lock(M().mutex);
  return voice_->playing && !voice_->paused;
}
bool AudioSource::isPaused() const {
  std::lock_guard lock(M().mutex);
  return voice_->playing && voice_->paused;
}
double AudioSource::time() const {
  std::lock_guard lock(M().mutex);
  return static_cast<double>(voice_->position) / kSampleRate;
}
void AudioSource::OnEnable() {
  std::lock_guard lock(M().mutex);
  voice_->enabled = true;
}
// `playing` is left alone, so isPlaying can stay true while disabled and OnEnable resumes at the
// same position.
void AudioSource::OnDisable() {
  std::lock_guard lock(M().mutex);
  voice_->enabled = false;
}
void AudioSource::OnDestroy() {
  std::lock_guard lock(M().mutex);
  voice_->enabled = voice_->playing = false;
}

// --- AudioStream

std::shared_ptr<AudioStream> AudioStream::Create() {
  std::shared_ptr<AudioStream> s(new AudioStream());
  s->voice_ = std::make_shared<Voice>();
  s->voice_->stream = true;
  // Added only once `stream` is set, so the mixer never sees a half-prepared voice.
  AddVoice(s->voice_);
  return s;
}
AudioStream::~AudioStream() { RemoveVoice(voice_); }

// Copies the samples, so the caller may reuse its buffer on return.
void AudioStream::Push(const float* interleaved, size_t frames, double time, int serial) {
  if (!frames) return;
  std::lock_guard lock(M().mutex);
  if (serial != voice_->serial) return;
  detail::Block b;
  b.time = time;
  b.samples.assign(interleaved, interleaved + frames * kChannels);
  auto& blocks = voice_->blocks;
  blocks.push_back(std::move(b));
  if (const size_t limit = voice_->maxBuffered) {
    size_t queued = 0;
    for (auto& q : blocks) queued += q.samples.size() - q.read;
    // Drops the oldest blocks but keeps the newest, even if it exceeds the limit alone. With a
    // limit of 1000 samples and three blocks of 400, one goes and 800 remain.
    while (blocks.size() > 1 && queued > limit) {
      queued -= blocks.front().samples.size() - blocks.front().read;
      blocks.pop_front();
    }
  }
}
void AudioStream::SetMaxBuffered(double seconds) {
  std::lock_guard lock(M().mutex);
  voice_->maxBuffered = std::isfinite(seconds) && seconds > 0
                            ? static_cast<size_t>(seconds * kSampleRate) * kChannels
                            : 0;
}
// Serial and queue change under one lock, so a producer still pushing with the old serial cannot
// refill the queue.
void AudioStream::Flush(int serial) {
  std::lock_guard lock(M().mutex);
  voice_->serial = serial;
  voice_->blocks.clear();
}
void AudioStream::SetPlaying(bool playing) {
  {
    std::lock_guard lock(M().mutex);
    voice_->playing = playing;
  }
  if (playing) AudioOutput::Open();
}
void AudioStream::SetVolume(float volume) {
  std::lock_guard lock(M().mutex);
  voice_->volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
}
void AudioStream::SetMute(bool mute) {
  std::lock_guard lock(M().mutex);
  voice_->mute = mute;
}
// Within the tolerance nothing is moved. At mediaTime 10.0, a block ending at 9.90 is dropped, one
// running from 9.85 to 10.05 is skipped ahead to 10.0, and a queue whose next frame is at 10.1 is
// held.
void AudioStream::SyncTo(double mediaTime) {
  std::lock_guard lock(M().mutex);
  auto& v = *voice_;
  // Late: drop what should have been heard already.
  while (!v.blocks.empty()) {
    auto& b = v.blocks.front();
    const double end = b.time + static_cast<double>(b.samples.size() / kChannels) / kSampleRate;
    if (end < mediaTime - kSyncTolerance) {
      v.blocks.pop_front();
      continue;
    }
    const double next = NextTimeLocked(v);
    if (next < mediaTime - kSyncTolerance) {
      // Truncated to whole frames before multiplying by kChannels, so the channels cannot swap. A
      // skip past the block's end marks it fully read, and MixStream then removes it.
      const auto skip = static_cast<size_t>((mediaTime - next) * kSampleRate) * kChannels;
      b.read = std::min(b.samples.size(), b.read + skip);
    }
    break;
  }
  // Early: wait for the picture.
  const double next = NextTimeLocked(v);
  // An empty queue reports -1 and is not held. Only this line clears a hold, so a waiting stream
  // needs further SyncTo calls to start again.
  v.holding = next >= 0 && next > mediaTime + kSyncTolerance;
}
double AudioStream::NextTime() const {
  std::lock_guard lock(M().mutex);
  return NextTimeLocked(*voice_);
}
size_t AudioStream::BufferedFrames() const {
  std::lock_guard lock(M().mutex);
  size_t n = 0;
  for (auto& b : voice_->blocks) n += (b.samples.size() - b.read) / kChannels;
  return n;
}

}  // namespace engine::audio
