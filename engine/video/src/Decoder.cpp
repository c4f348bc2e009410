/*
 * Decodes one video file on a thread of its own and keeps a few converted frames ready for the
 * owner to take. The constructor starts the thread, which opens the file and then loops: wait for
 * room or a seek, decode, convert, queue. The owner calls Take for the frame due and Seek to jump,
 * while sound goes straight to the audio stream. The mutex guards the state, the queue, the
 * pending seek, the quit flag and the serial. Each seek raises the serial, and frames or sound
 * carrying an older one are discarded.
 */
#include "Decoder.h"

#include <atomic>
#include <cmath>
#include <mutex>

#include "engine/Log.h"
#include "engine/audio/Audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace engine::video::detail {
namespace {

// Frames decoded ahead of playback.
constexpr size_t kAhead = 3;
// Room for the three queued frames plus three being converted, shown or uploaded. Past that,
// Buffer hands out buffers that are freed after use instead of kept.
constexpr size_t kPoolSize = kAhead + 3;

std::string AvError(int code) {
  char text[AV_ERROR_MAX_STRING_SIZE] = {0};
  av_strerror(code, text, sizeof text);
  return text;
}

// A mono track plays at full level on both sides (FFmpeg's own upmix lowers it by 3 dB).
bool FullLevelMono(SwrContext* swr, const AVChannelLayout& in) {
  // Two output rows of one input column, each with gain 1. The matrix must be set before swr_init,
  // which is why OpenAudio calls this between allocation and init. Other layouts keep FFmpeg's own
  // mix.
  if (in.nb_channels != 1) return true;
  const double matrix[2] = {1.0, 1.0};
  return swr_set_matrix(swr, matrix, 1) == 0;
}

}  // namespace

// The FFmpeg state, used by the decoder thread alone once it runs. Opening may stop half way, so
// the destructor relies on FFmpeg's free functions accepting null.
struct Decoder::Av {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwsContext* sws = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  int stream = -1;
  double timeBase = 0;
  // In ticks of the video stream; subtracted from timestamps so that media time starts at 0 even
  // when the file's does not.
  int64_t startPts = 0;
  double lastTime = -1;
  // Not reset by a seek: it tells a file that gave no picture at all (DecodeFailed) from one that
  // simply reached its end.
  bool emittedAny = false;
  // The sound track, when it is played.
  AVCodecContext* audioCodec = nullptr;
  SwrContext* swr = nullptr;
  AVFrame* audioFrame = nullptr;
  int audioStream = -1;
  double audioTimeBase = 0;
  std::vector<float> audioSamples;
  ~Av() {
    swr_free(&swr);
    av_frame_free(&audioFrame);
    avcodec_free_context(&audioCodec);
    sws_freeContext(sws);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// The label used in log lines ends at the first '?', so "clip.mp4?key=1" is logged as "clip.mp4"
// and query strings stay out of the log.
Decoder::Decoder(std::string url, std::shared_ptr<audio::AudioStream> audio)
    : url_(std::move(url)), label_(url_.substr(0, url_.find('?'))), av_(std::make_unique<Av>()), audio_(std::move(audio)) {
  // FFmpeg's own console lines may carry whole URLs; failures are logged here instead.
  static std::once_flag quiet;
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  // Started last, when everything the thread reads is in place.
  thread_ = std::thread([this] { Run(); });
}

// The flag is set under the lock so the thread cannot miss it between testing its condition and
// going to sleep. The join waits for the step in hand, such as a file read, to finish.
Decoder::~Decoder() {
  {
    std::lock_guard lock(mutex_);
    quit_ = true;
  }
  cv_.notify_all();
  thread_.join();
}

DecoderState Decoder::State() const {
  std::lock_guard lock(mutex_);
  return state_;
}

// Returns the new serial, which the caller must pass to Take from then on. Negative times become
// 0. A seek during opening is kept until the loop starts, and of several quick seeks only the last
// is carried out.
int Decoder::Seek(double seconds) {
  std::lock_guard lock(mutex_);
  ++serial_;
  seekTo_ = std::max(seconds, 0.0);
  queue_.clear();
  // Under the lock: blocks the thread pushes from now on carry an older serial and are refused.
  if (audio_) audio_->Flush(serial_);
  cv_.notify_all();
  return serial_;
}

// Returns the newest frame due and drops the earlier ones: with 1.00, 1.04 and 1.08 queued and
// media time 1.05, it returns 1.04 and leaves 1.08. endTime is written only when atEnd is set, and
// both may come along with a frame.
std::optional<DecodedFrame> Decoder::Take(int serial, double mediaTime, bool first, bool& atEnd, double& endTime) {
  std::optional<DecodedFrame> chosen;
  atEnd = false;
  {
    std::lock_guard lock(mutex_);
    while (!queue_.empty() && queue_.front().serial != serial) queue_.pop_front();
    while (!queue_.empty()) {
      DecodedFrame& next = queue_.front();
      // The end marker stays in the queue, so each later call reports the end again until a seek
      // clears it.
      if (next.end) {
        atEnd = true;
        endTime = next.time;
        break;
      }
      // With first set, the front frame is taken whatever its time, so a picture appears at once
      // after opening or a seek.
      if (!(first && !chosen) && next.time > mediaTime + 1e-6) break;
      chosen = std::move(next);
      queue_.pop_front();
    }
  }
  // The queue has room again, so wake the decoder.
  if (chosen) cv_.notify_all();
  return chosen;
}

void Decoder::Run() {
  const bool opened = OpenOnThread();
  {
    // info_ is filled in before this lock is taken, so whoever reads Open through State() also
    // sees the finished size, rate and duration.
    std::lock_guard lock(mutex_);
    state_ = opened ? DecoderState::Open : DecoderState::LoadFailed;
  }
  if (opened) DecodeLoop();
  // The contexts go with the thread that used them.
  av_.reset();
}

// A false return leaves half-made contexts behind on purpose; Run resets av_, whose destructor
// frees them.
bool Decoder::OpenOnThread() {
  Av& av = *av_;
  if (int r = avformat_open_input(&av.format, url_.c_str(), nullptr, nullptr); r < 0) {
    Log::Error("video: cannot open " + label_ + ": " + AvError(r));
    return false;
  }
  if (int r = avformat_find_stream_info(av.format, nullptr); r < 0) {
    Log::Error("video: no stream information in " + label_ + ": " + AvError(r));
    return false;
  }
  const AVCodec* codec = nullptr;
  av.stream = av_find_best_stream(av.format, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
  if (av.stream < 0 || !codec) {
    Log::Error("video: no decodable video track in " + label_);
    return false;
  }
  AVStream* stream = av.format->streams[av.stream];
  av.codec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(av.codec, stream->codecpar);
  // Zero lets FFmpeg choose the number of threads.
  av.codec->thread_count = 0;
  if (int r = avcodec_open2(av.codec, codec, nullptr); r < 0) {
    Log::Error("video: cannot start the decoder for " + label_ + ": " + AvError(r));
    return false;
  }
  if (av.codec->width <= 0 || av.codec->height <= 0) {
    Log::Error("video: " + label_ + " has no picture size");
    return false;
  }
  av.packet = av_packet_alloc();
  av.frame = av_frame_alloc();
  av.timeBase = av_q2d(stream->time_base);
  av.startPts = stream->start_time == AV_NOPTS_VALUE ? 0 : stream->start_time;

  info_.width = av.codec->width;
  info_.height = av.codec->height;
  AVRational rate = stream->avg_frame_rate.num ? stream->avg_frame_rate : stream->r_frame_rate;
  // Must not be zero, as frame steps are computed as 1 / frameRate; hence 30 when the file states
  // no usable rate.
  info_.frameRate = rate.num && rate.den ? av_q2d(rate) : 30.0;
  if (stream->duration != AV_NOPTS_VALUE) {
    info_.duration = static_cast<double>(stream->duration) * av.timeBase;
  } else if (av.format->duration != AV_NOPTS_VALUE) {
    info_.duration = static_cast<double>(av.format->duration) / AV_TIME_BASE;
  }
  info_.hasAudio = av_find_best_stream(av.format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0) >= 0;
  // A sound track that cannot be played costs a warning only; the picture still opens. hasAudio
  // stays true, as it says what the file contains.
  if (info_.hasAudio && audio_ && !OpenAudio()) Log::Warning("video: the sound of " + label_ + " cannot be played");
  return true;
}

bool Decoder::OpenAudio() {
  Av& av = *av_;
  const AVCodec* codec = nullptr;
  av.audioStream = av_find_best_stream(av.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (av.audioStream < 0 || !codec) return false;
  AVStream* stream = av.format->streams[av.audioStream];
  av.audioCodec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(av.audioCodec, stream->codecpar);
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (avcodec_open2(av.audioCodec, codec, nullptr) < 0 ||
      swr_alloc_set_opts2(&av.swr, &stereo, AV_SAMPLE_FMT_FLT, audio::kSampleRate, &av.audioCodec->ch_layout,
                          av.audioCodec->sample_fmt, av.audioCodec->sample_rate, 0, nullptr) < 0 ||
      !FullLevelMono(av.swr, av.audioCodec->ch_layout) || swr_init(av.swr) < 0) {
    // Without an audio codec DecodeLoop skips the sound packets, so everything is undone and not
    // left half set up.
    avcodec_free_context(&av.audioCodec);
    swr_free(&av.swr);
    av.audioStream = -1;
    return false;
  }
  av.audioFrame = av_frame_alloc();
  av.audioTimeBase = av_q2d(stream->time_base);
  return true;
}

void Decoder::DecodeAudioPacket(int serial, double seekTarget) {
  Av& av = *av_;
  if (avcodec_send_packet(av.audioCodec, av.packet) < 0) return;
  while (avcodec_receive_frame(av.audioCodec, av.audioFrame) == 0) {
    AVFrame* f = av.audioFrame;
    // Sound is timed from the video's start, so both tracks share one zero: video starting at 1.0
    // s and sound stamped 1.2 s give 0.2. Blocks without a timestamp get -1 and are not pushed.
    const int64_t pts = f->best_effort_timestamp;
    const double time = pts == AV_NOPTS_VALUE ? -1
                                              : static_cast<double>(pts) * av.audioTimeBase -
                                                    static_cast<double>(av.startPts) * av.timeBase;
    const int capacity = swr_get_out_samples(av.swr, f->nb_samples);
    if (capacity > 0) {
      av.audioSamples.resize(static_cast<size_t>(capacity) * audio::kChannels);
      uint8_t* dst = reinterpret_cast<uint8_t*>(av.audioSamples.data());
      const int got =
          swr_convert(av.swr, &dst, capacity, const_cast<const uint8_t**>(f->extended_data), f->nb_samples);
      // Decides whether a block ends before the target. 1024 samples at 48000 Hz last about 0.021
      // s, so for a target of 5.0 the block at 4.97 is dropped and the one at 4.99 is pushed
      // whole.
      const double length = static_cast<double>(f->nb_samples) / f->sample_rate;
      // Sound before a seek's target only leads up to it.
      if (got > 0 && time >= 0 && !(seekTarget >= 0 && time + length < seekTarget))
        audio_->Push(av.audioSamples.data(), static_cast<size_t>(got), time, serial);
    }
    av_frame_unref(f);
  }
}

std::shared_ptr<std::vector<uint8_t>> Decoder::Buffer() {
  const size_t size = static_cast<size_t>(info_.width) * static_cast<size_t>(info_.height) * 4;
  for (auto& buffer : pool_) {
    // Only the pool still holds it. Copies are handed out on this thread alone, so the count
    // cannot rise again before the buffer is returned. All have the same size, as info_ is fixed
    // once the file is open.
    if (buffer.use_count() == 1) {
      // The last other holder (an upload on the render thread) is done with the pixels.
      std::atomic_thread_fence(std::memory_order_acquire);
      return buffer;
    }
  }
  auto buffer = std::make_shared<std::vector<uint8_t>>(size);
  if (pool_.size() < kPoolSize) pool_.push_back(buffer);
  return buffer;
}

bool Decoder::EmitFrame(int serial, double seekTarget) {
  Av& av = *av_;
  AVFrame* f = av.frame;
  // Half a step is the tolerance at a seek target: at 25 frames per second and a target of 2.00,
  // frames from 1.98 on are kept, so rounding does not lose the wanted one.
  const double step = 1.0 / info_.frameRate;
  const int64_t pts = f->best_effort_timestamp;
  const double time = pts == AV_NOPTS_VALUE ? av.lastTime + step : static_cast<double>(pts - av.startPts) * av.timeBase;
  // Stored before the skip below, so the end time is right even if a seek lands past the last
  // frame.
  av.lastTime = time;
  // Frames before a seek's target are decoded only to reach it.
  if (seekTarget >= 0 && time < seekTarget - step / 2) return true;

  // The context is rebuilt if the frame size or format changes midway; the output keeps the size
  // found at opening, which the buffers rely on.
  av.sws = sws_getCachedContext(av.sws, f->width, f->height, static_cast<AVPixelFormat>(f->format), info_.width,
                                info_.height, AV_PIX_FMT_RGBA, SWS_BILINEAR, nullptr, nullptr, nullptr);
  if (!av.sws) {
    Log::Error("video: cannot convert the frames of " + label_);
    return false;
  }
  auto buffer = Buffer();
  // Bottom row first: start at the last row and walk up.
  const int stride = info_.width * 4;
  // For a 4 by 3 picture the stride is 16, so writing starts at byte 32 and moves back 16 bytes
  // per row.
  uint8_t* dst[4] = {buffer->data() + static_cast<size_t>(info_.height - 1) * static_cast<size_t>(stride), nullptr,
                     nullptr, nullptr};
  int dstStride[4] = {-stride, 0, 0, 0};
  sws_scale(av.sws, f->data, f->linesize, 0, f->height, dst, dstStride);
  av.emittedAny = true;

  DecodedFrame frame;
  frame.serial = serial;
  frame.time = time;
  frame.number = static_cast<int>(std::lround(time * info_.frameRate));
  frame.pixels = std::move(buffer);
  std::lock_guard lock(mutex_);
  // A seek may have come during the conversion, and its queue must not receive a frame from the
  // old position.
  if (serial == serial_) queue_.push_back(std::move(frame));
  return true;
}

void Decoder::DecodeLoop() {
  Av& av = *av_;
  int serial = 0;
  double seekTarget = -1;
  bool draining = false, ended = false;
  for (;;) {
    bool seek = false;
    {
      std::unique_lock lock(mutex_);
      // Sleeps while three entries are queued or the end was reached; a seek or quit wakes it in
      // either case.
      cv_.wait(lock, [&] { return quit_ || seekTo_ || (!ended && queue_.size() < kAhead); });
      if (quit_) return;
      if (seekTo_) {
        seekTarget = *seekTo_;
        seekTo_.reset();
        seek = true;
      }
      // Read under the same lock as the seek target, so the two belong together.
      serial = serial_;
    }
    if (seek) {
      // Seconds to stream ticks: 2 s at a time base of 1/90000 is 180000 past the start. The
      // backward flag lands on a key frame at or before the target, and EmitFrame drops the frames
      // leading up to it.
      const auto ts = av.startPts + static_cast<int64_t>(seekTarget / av.timeBase);
      if (int r = av_seek_frame(av.format, av.stream, ts, AVSEEK_FLAG_BACKWARD); r < 0) {
        Log::Warning("video: seek in " + label_ + " failed: " + AvError(r));
      }
      // Flushing clears frames from the old position and also ends draining; after the null packet
      // the decoder takes no more input until then.
      avcodec_flush_buffers(av.codec);
      if (av.audioCodec) {
        avcodec_flush_buffers(av.audioCodec);
        // Closing and initialising again discards samples still held by the resampler but keeps
        // its settings.
        swr_close(av.swr);
        swr_init(av.swr);
      }
      av.lastTime = -1;
      draining = ended = false;
      continue;
    }

    // Frames are fetched before more input is read, so the decoder is emptied first and has room
    // for the next packet.
    int r = avcodec_receive_frame(av.codec, av.frame);
    if (r == 0) {
      const bool ok = EmitFrame(serial, seekTarget);
      av_frame_unref(av.frame);
      if (!ok) r = AVERROR_INVALIDDATA;
    }
    if (r == 0) continue;
    // While draining there is nothing more to feed, so a request for input counts as the end.
    if (r == AVERROR(EAGAIN) && draining) r = AVERROR_EOF;
    if (r != AVERROR(EAGAIN)) {
      if (r != AVERROR_EOF) Log::Warning("video: decoding " + label_ + " stopped: " + AvError(r));
      std::lock_guard lock(mutex_);
      if (!av.emittedAny) {
        state_ = DecoderState::DecodeFailed;
        return;
      }
      if (serial == serial_) {
        DecodedFrame end;
        end.serial = serial;
        end.end = true;
        // The end is when the last frame has had its full time: a last frame at 9.96 with 25 per
        // second ends at 10.0.
        end.time = std::max(av.lastTime, 0.0) + 1.0 / info_.frameRate;
        queue_.push_back(std::move(end));
      }
      // The thread stays alive and waits, so a rewind or loop needs only a Seek.
      ended = true;
      continue;
    }
    r = av_read_frame(av.format, av.packet);
    if (r < 0) {
      // A failed read is treated as the end of the file. The null packet makes the decoder give
      // out the frames it still holds back.
      avcodec_send_packet(av.codec, nullptr);
      draining = true;
      continue;
    }
    if (av.packet->stream_index == av.stream) {
      if (int s = avcodec_send_packet(av.codec, av.packet); s < 0 && s != AVERROR(EAGAIN)) {
        Log::Warning("video: a packet of " + label_ + " was refused: " + AvError(s));
      }
    } else if (av.audioCodec && av.packet->stream_index == av.audioStream) {
      DecodeAudioPacket(serial, seekTarget);
    }
    av_packet_unref(av.packet);
  }
}

}  // namespace engine::video::detail
