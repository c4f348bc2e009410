#pragma once
// Microphones give 48 kHz mono PCM while started: the device's (SDL2 capture) or a
// file-fed one that plays a WAV file in real time of the caller's clock (tests, headless
// runs).
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace engine::audio {

class Microphone {
 public:
  virtual ~Microphone() = default;
  virtual bool Start() = 0;
  virtual void Stop() = 0;
  // What was captured since the last read, up to `now` seconds of the caller's clock.
  virtual std::vector<int16_t> Read(double now) = 0;
};

// Reads the WAV file (any rate and channel count SDL converts) at creation; empty when it
// cannot be read. Once started it yields the file's samples as `now` advances, then silence.
class FileMicrophone : public Microphone {
 public:
  explicit FileMicrophone(const std::string& wavPath);
  bool Loaded() const { return !samples_.empty(); }
  bool Start() override;
  void Stop() override { started_ = false; }
  std::vector<int16_t> Read(double now) override;

 private:
  std::vector<int16_t> samples_;
  bool started_ = false;
  bool haveStart_ = false;
  double start_ = 0;
  size_t given_ = 0;
};

class DeviceMicrophone : public Microphone {
 public:
  ~DeviceMicrophone() override { Stop(); }
  bool Start() override;
  void Stop() override;
  std::vector<int16_t> Read(double now) override;

 private:
  uint32_t device_ = 0;
};

// $VIEWER_MICROPHONE_FILE when set, else the device's.
std::unique_ptr<Microphone> DefaultMicrophone();

}  // namespace engine::audio
