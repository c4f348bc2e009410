#pragma once
// The decoding thread of one opened media: opens it, then decodes video frames into RGBA
// buffers (bottom row first, as textures store them) a few frames ahead of playback.
//
// Seeks bump a serial: frames of an older serial are dropped, by the thread and by the
// reader. After the last frame the thread queues an end marker and waits for a seek or
// for the end. Buffers are reused once nobody else holds them.
//
// With an audio stream given, the sound track (when there is one) is decoded alongside,
// converted to the mix format and pushed to the stream with its media times; a seek
// flushes the stream with the seek's serial.
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace engine::audio {
class AudioStream;
}

namespace engine::video::detail {

struct MediaInfo {
  int width = 0, height = 0;
  double duration = 0;  // seconds
  double frameRate = 0;
  bool hasAudio = false;
};

struct DecodedFrame {
  int serial = 0;
  bool end = false;  // end marker: time is the end of the last frame
  double time = 0;   // seconds from the start
  int number = 0;
  std::shared_ptr<const std::vector<uint8_t>> pixels;
};

enum class DecoderState { Opening, Open, LoadFailed, DecodeFailed };

class Decoder {
 public:
  explicit Decoder(std::string url, std::shared_ptr<audio::AudioStream> audio = nullptr);
  ~Decoder();  // stops and joins the thread
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  DecoderState State() const;
  // Valid once the state is Open.
  const MediaInfo& Info() const { return info_; }
  // Starts a seek; returns its serial.
  int Seek(double seconds);
  // Takes, of the frames of serial, the last one due at mediaTime (or the first one when
  // first is set), dropping those before it. atEnd: the end marker is next.
  std::optional<DecodedFrame> Take(int serial, double mediaTime, bool first, bool& atEnd, double& endTime);

 private:
  struct Av;
  void Run();
  bool OpenOnThread();
  // Decodes until the queue is full, a seek or the end; false when decoding must stop.
  void DecodeLoop();
  bool EmitFrame(int serial, double seekTarget);
  bool OpenAudio();
  void DecodeAudioPacket(int serial, double seekTarget);
  std::shared_ptr<std::vector<uint8_t>> Buffer();

  const std::string url_;
  // For log lines: the URL without its query, which may carry a token.
  const std::string label_;
  std::unique_ptr<Av> av_;
  std::shared_ptr<audio::AudioStream> audio_;
  MediaInfo info_;

  mutable std::mutex mutex_;
  std::condition_variable cv_;
  DecoderState state_ = DecoderState::Opening;
  std::deque<DecodedFrame> queue_;
  int serial_ = 0;
  std::optional<double> seekTo_;
  bool quit_ = false;

  std::vector<std::shared_ptr<std::vector<uint8_t>>> pool_;
  std::thread thread_;
};

}  // namespace engine::video::detail
