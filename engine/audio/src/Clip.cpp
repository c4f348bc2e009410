/*
 * Builds stereo float clips at the mix rate, from samples in memory or from a local sound file.
 * Load passes packets through the decoder and the resampler into one vector, then hands it to
 * FromSamples. It keeps what it can: a frame that fails to convert is left out with a warning, and
 * an overlong track is cut. Null is returned when the file cannot be opened or set up for
 * decoding, or when no samples come out of it.
 */
#include <filesystem>
#include <mutex>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"
#include "engine/audio/Audio.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

namespace engine::audio {
namespace {

// Longest track kept in memory: ten minutes of stereo float at 48 kHz is 230 MB.
constexpr size_t kMaxSamples = static_cast<size_t>(600) * kSampleRate * kChannels;

// Frees the FFmpeg objects on whichever return ends Load. Members start null and the free
// functions accept that, so a load that fails early needs no cleanup of its own.
struct Contexts {
  AVFormatContext* format = nullptr;
  AVCodecContext* codec = nullptr;
  SwrContext* swr = nullptr;
  AVPacket* packet = nullptr;
  AVFrame* frame = nullptr;
  ~Contexts() {
    swr_free(&swr);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&codec);
    avformat_close_input(&format);
  }
};

// A mono track plays at full level on both sides (FFmpeg's own upmix lowers it by 3 dB).
bool FullLevelMono(SwrContext* swr, const AVChannelLayout& in) {
  // Other channel counts keep FFmpeg's default mixing matrix.
  if (in.nb_channels != 1) return true;
  // One row for each output and one column for the input: left = 1.0 * mono and right = 1.0 *
  // mono. The matrix has to be set before swr_init, which is why Load calls this between
  // allocating and initialising the resampler.
  const double matrix[2] = {1.0, 1.0};
  return swr_set_matrix(swr, matrix, 1) == 0;
}

// Appends the frame's samples in the mix format.
bool Convert(Contexts& c, const AVFrame* f, std::vector<float>& out) {
  const int capacity = swr_get_out_samples(c.swr, f ? f->nb_samples : 0);
  if (capacity <= 0) return true;
  const size_t start = out.size();
  // Grown to the most the resampler may return, then cut to what it did return. Without the cut,
  // stretches of zeros would stay between frames.
  out.resize(start + static_cast<size_t>(capacity) * kChannels);
  uint8_t* dst = reinterpret_cast<uint8_t*>(out.data() + start);
  const int got = swr_convert(c.swr, &dst, capacity, f ? const_cast<const uint8_t**>(f->extended_data) : nullptr,
                              f ? f->nb_samples : 0);
  if (got < 0) {
    // Back to the old size, so a failed frame leaves no zeros behind and the next one follows
    // directly on the last good one.
    out.resize(start);
    return false;
  }
  out.resize(start + static_cast<size_t>(got) * kChannels);
  return true;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::FromSamples(std::vector<float> interleaved, std::string name) {
  auto clip = std::make_shared<AudioClip>();
  // Dividing and multiplying again drops a trailing incomplete frame: 7 floats become 6, so the
  // clip holds whole left and right pairs.
  interleaved.resize(interleaved.size() / kChannels * kChannels);
  clip->samples_ = std::move(interleaved);
  clip->name_ = std::move(name);
  return clip;
}

std::shared_ptr<AudioClip> AudioClip::Load(const std::string& path) {
  static std::once_flag quiet;
  // The log level belongs to the whole process, and loads may run on several pool threads at once,
  // so it is set a single time.
  std::call_once(quiet, [] { av_log_set_level(AV_LOG_FATAL); });
  std::error_code ec;
  if (path.empty() || !std::filesystem::is_regular_file(path, ec)) {
    Log::Error("audio: no file " + path);
    return nullptr;
  }
  Contexts c;
  // Only the file protocol: the path names a local file, never a URL or a device.
  AVDictionary* options = nullptr;
  av_dict_set(&options, "protocol_whitelist", "file", 0);
  // The explicit "file:" prefix stops a colon in the path from being taken for a protocol name.
  const int opened = avformat_open_input(&c.format, ("file:" + path).c_str(), nullptr, &options);
  av_dict_free(&options);
  if (opened < 0 || avformat_find_stream_info(c.format, nullptr) < 0) {
    Log::Error("audio: cannot open " + path);
    return nullptr;
  }
  const AVCodec* codec = nullptr;
  const int stream = av_find_best_stream(c.format, AVMEDIA_TYPE_AUDIO, -1, -1, &codec, 0);
  if (stream < 0 || !codec) {
    Log::Error("audio: no sound track in " + path);
    return nullptr;
  }
  c.codec = avcodec_alloc_context3(codec);
  avcodec_parameters_to_context(c.codec, c.format->streams[stream]->codecpar);
  if (avcodec_open2(c.codec, codec, nullptr) < 0) {
    Log::Error("audio: cannot decode " + path);
    return nullptr;
  }
  AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
  if (swr_alloc_set_opts2(&c.swr, &stereo, AV_SAMPLE_FMT_FLT, kSampleRate, &c.codec->ch_layout, c.codec->sample_fmt,
                          c.codec->sample_rate, 0, nullptr) < 0 ||
      !FullLevelMono(c.swr, c.codec->ch_layout) || swr_init(c.swr) < 0) {
    Log::Error("audio: cannot convert the sound of " + path);
    return nullptr;
  }
  c.packet = av_packet_alloc();
  c.frame = av_frame_alloc();
  std::vector<float> samples;
  bool ok = true;
  auto drain = [&] {
    while (avcodec_receive_frame(c.codec, c.frame) == 0) {
      // Convert stands first so that it runs even after an earlier failure; with ok in front, one
      // bad frame would make the rest of the track be skipped.
      ok = Convert(c, c.frame, samples) && ok;
      av_frame_unref(c.frame);
    }
  };
  // The limit of 57,600,000 floats is tested between packets, so the vector can run past it by
  // what one packet yields; the resize further down removes the excess.
  while (samples.size() <= kMaxSamples && av_read_frame(c.format, c.packet) >= 0) {
    if (c.packet->stream_index == stream) {
      avcodec_send_packet(c.codec, c.packet);
      drain();
    }
    av_packet_unref(c.packet);
  }
  // The null packet makes the decoder give up its delayed frames. Only after those have been
  // converted does the null frame fetch the resampler's tail, which keeps the end of the track in
  // order.
  avcodec_send_packet(c.codec, nullptr);
  drain();
  Convert(c, nullptr, samples);
  if (!ok) Log::Warning("audio: parts of " + path + " could not be converted");
  if (samples.size() > kMaxSamples) {
    Log::Warning("audio: " + path + " is cut at ten minutes");
    samples.resize(kMaxSamples);
  }
  if (samples.empty()) {
    Log::Error("audio: nothing decodes in " + path);
    return nullptr;
  }
  return FromSamples(std::move(samples), std::filesystem::path(path).stem().string());
}

void AudioClip::LoadAsync(const std::string& path, std::function<void(std::shared_ptr<AudioClip>)> done) {
  ThreadPool::Shared().Submit([path, done = std::move(done)]() mutable {
    auto clip = Load(path);
    // done runs from the main-thread queue, and receives null when the load failed, so the
    // callback has to check the clip.
    MainThread::Post([clip = std::move(clip), done = std::move(done)] { done(clip); });
  });
}

}  // namespace engine::audio
