/*
 * Turns a local sound file into one block of interleaved stereo floats at the mixer's rate.
 * Packets of the chosen audio stream go to the decoder, and each frame that comes out is resampled
 * and appended to a single vector. At the end the decoder is flushed before the resampler, because
 * the decoder's last frames still have to pass through it. A failed decode or conversion gives
 * null rather than a partial clip.
 */
#include "engine/audio/AudioDecode.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/log.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <filesystem>

#include "engine/ThreadPool.h"
#include "engine/audio/AudioMixer.h"

namespace engine::audio {
namespace {

// Longest track decoded into memory: ten minutes of stereo float at 48 kHz is 230 MB.
constexpr double kMaxSeconds = 600;

// Owns the FFmpeg objects of one decode, so each early return in DecodeFile frees them. The free
// functions accept members that are still null, which covers a decode that stops halfway.
struct Av {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~Av() {
    av_frame_free(&frame);
    av_packet_free(&packet);
    swr_free(&swr);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// Converts the decoded frame (or flushes the resampler with frame null) onto out.
bool Convert(Av& av, const AVFrame* frame, std::vector<float>& out) {
  const int in = frame ? frame->nb_samples : 0;
  // An upper bound that counts samples the resampler still holds. The vector grows to this bound
  // and is trimmed below to what was really written.
  const int room = swr_get_out_samples(av.swr, in);
  if (room < 0) return false;
  if (room == 0) return true;
  const size_t at = out.size();
  out.resize(at + static_cast<size_t>(room) * AudioMixer::kChannels);
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + at);
  const int got = swr_convert(av.swr, &dst, room, frame ? const_cast<const uint8_t**>(frame->extended_data) : nullptr, in);
  if (got < 0) return false;
  out.resize(at + static_cast<size_t>(got) * AudioMixer::kChannels);
  // False once the clip passes the limit of 600 * 48000 * 2 = 57,600,000 floats; DecodeFile then
  // gives up on the whole file.
  return out.size() <= static_cast<size_t>(kMaxSeconds * AudioMixer::kSampleRate * AudioMixer::kChannels);
}

bool Drain(Av& av, std::vector<float>& out) {
  while (true) {
    const int r = avcodec_receive_frame(av.codec, av.frame);
    // EAGAIN means the decoder wants another packet, EOF that its flush is complete; both end the
    // draining normally.
    if (r == AVERROR(EAGAIN) || r == AVERROR_EOF) return true;
    if (r < 0) return false;
    const bool ok = Convert(av, av.frame, out);
    av_frame_unref(av.frame);
    if (!ok) return false;
  }
}

}  // namespace

std::shared_ptr<AudioClip> DecodeFile(const std::string& path) {
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) return nullptr;
  // FFmpeg's notes on ordinary files (skipped samples and the like) are noise here.
  static const bool quiet = (av_log_set_level(AV_LOG_ERROR), true);
  (void)quiet;
  Av av;
  // Only the file protocol: the path names a local file, never a URL.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The "file:" prefix keeps a path that contains a colon from being parsed as some other
  // protocol.
  const int opened = avformat_open_input(&av.format, ("file:" + path).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0) return nullptr;
  if (avformat_find_stream_info(av.format, nullptr) < 0) return nullptr;
  const AVCodec* decoder = nullptr;
  const int stream = av_find_best_stream(av.format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0);
  if (stream < 0 || !decoder) return nullptr;
  av.codec = avcodec_alloc_context3(decoder);
  if (!av.codec || avcodec_parameters_to_context(av.codec, av.format->streams[stream]->codecpar) < 0) return nullptr;
  if (avcodec_open2(av.codec, decoder, nullptr) < 0) return nullptr;
  if (av.codec->ch_layout.nb_channels <= 0 || av.codec->sample_rate <= 0) return nullptr;

  AVChannelLayout stereo;
  av_channel_layout_default(&stereo, AudioMixer::kChannels);
  if (swr_alloc_set_opts2(&av.swr, &stereo, AV_SAMPLE_FMT_FLT, AudioMixer::kSampleRate, &av.codec->ch_layout,
                          av.codec->sample_fmt, av.codec->sample_rate, 0, nullptr) < 0 ||
      swr_init(av.swr) < 0)
    return nullptr;
  av.packet = av_packet_alloc();
  av.frame = av_frame_alloc();
  if (!av.packet || !av.frame) return nullptr;

  std::vector<float> samples;
  while (av_read_frame(av.format, av.packet) >= 0) {
    bool ok = true;
    // Draining after each packet empties the decoder, so it can accept the next one.
    if (av.packet->stream_index == stream) ok = avcodec_send_packet(av.codec, av.packet) >= 0 && Drain(av, samples);
    av_packet_unref(av.packet);
    if (!ok) return nullptr;
  }
  // A null packet starts the decoder's flush, which makes the Drain below return the frames it
  // held back.
  avcodec_send_packet(av.codec, nullptr);
  if (!Drain(av, samples) || !Convert(av, nullptr, samples)) return nullptr;
  if (samples.empty()) return nullptr;
  return std::make_shared<AudioClip>(std::filesystem::path(path).stem().string(), std::move(samples));
}

void DecodeFileAsync(const std::string& path, std::function<void(std::shared_ptr<AudioClip>)> done) {
  // The path is copied because the caller's string may be gone when the task runs. The lambda is
  // mutable so that done can be moved on into the posted call.
  ThreadPool::Shared().Submit([path, done = std::move(done)]() mutable {
    auto clip = DecodeFile(path);
    MainThread::Post([clip = std::move(clip), done = std::move(done)] { done(clip); });
  });
}

}  // namespace engine::audio
