#pragma once
// The app's sound mix: streams of 48 kHz mono PCM pushed as they arrive (voices of a
// shared session), each bus scaled by its multiplier, rendered for the output device or for
// whoever reads the mix (a device-less run). Thread-safe: streams are pushed on the main
// thread, the device renders on its own.
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace engine::audio {

inline constexpr int kSampleRate = 48000;

enum class Bus { Music, Video, Voice };

class Mixer {
 public:
  static Mixer& Get();

  // Appends PCM to a stream of the voice bus; at most one second waits per stream (older
  // samples go first).
  void Push(const std::string& stream, const int16_t* pcm, size_t count);
  void RemoveStream(const std::string& stream);
  void SetBusMultiplier(Bus bus, float multiplier);
  float BusMultiplier(Bus bus) const;

  // The next `count` samples of the mix, in [-1, 1]; also kept (the last second) for Recent.
  void Render(float* out, size_t count);
  std::vector<float> Recent() const;

  // The output device pulls the mix; false (logged) when there is none.
  bool OpenDevice();
  void CloseDevice();
  bool DeviceOpen() const { return device_ != 0; }

  // Empties the streams and the recent mix, multipliers back to 1 (tests).
  void Reset();

 private:
  mutable std::mutex mutex_;
  std::map<std::string, std::deque<int16_t>> streams_;
  std::map<Bus, float> multipliers_;
  std::deque<float> recent_;
  uint32_t device_ = 0;
};

}  // namespace engine::audio
