/*
 * Recognises speech against a fixed phrase list with pocketsphinx. Create loads the model, filters
 * the phrases and installs them as the decoder's grammar, so Transcribe can count on a ready
 * decoder. Each recording is mixed to mono and resampled before the lock is taken, then decoded as
 * one utterance. Phrases and answers both pass through Normalize, so they share one spelling.
 */
#include "stt/Recognizer.h"

#include <pocketsphinx.h>
#include <sphinxbase/err.h>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <cctype>
#include <cstdio>
#include <set>
#include <sstream>

namespace tools::stt {

namespace {
constexpr int kModelRate = 16000;

// Mono at the model's rate, through FFmpeg's resampler.
std::vector<int16_t> ToModelRate(const std::vector<int16_t>& interleaved, int rate, int channels) {
  // Integer division drops an incomplete last frame. The caller guarantees that channels is above
  // zero.
  std::vector<int16_t> mono(interleaved.size() / static_cast<size_t>(channels));
  for (size_t i = 0; i < mono.size(); ++i) {
    // The sum needs an int: two samples of 30000 add up to 60000, beyond 16 bits, while their
    // average fits again.
    int sum = 0;
    for (int c = 0; c < channels; ++c) sum += interleaved[i * channels + c];
    mono[i] = static_cast<int16_t>(sum / channels);
  }
  if (rate == kModelRate || mono.empty()) return mono;
  SwrContext* swr = nullptr;
  AVChannelLayout layout = AV_CHANNEL_LAYOUT_MONO;
  if (swr_alloc_set_opts2(&swr, &layout, AV_SAMPLE_FMT_S16, kModelRate, &layout, AV_SAMPLE_FMT_S16, rate, 0,
                          nullptr) < 0 ||
      swr_init(swr) < 0) {
    swr_free(&swr);
    return {};
  }
  // The resampler's estimate is an upper bound on its output, counted in samples; the spare 64
  // leave room for the flush below.
  std::vector<int16_t> out(static_cast<size_t>(swr_get_out_samples(swr, static_cast<int>(mono.size()))) + 64);
  const uint8_t* in[] = {reinterpret_cast<const uint8_t*>(mono.data())};
  uint8_t* outp[] = {reinterpret_cast<uint8_t*>(out.data())};
  int got = swr_convert(swr, outp, static_cast<int>(out.size()), in, static_cast<int>(mono.size()));
  int total = got > 0 ? got : 0;
  // What the filter still holds.
  uint8_t* tail[] = {reinterpret_cast<uint8_t*>(out.data() + total)};
  // Null input flushes the resampler. The capacity passed is what remains after the first call, so
  // the tail cannot run past the buffer.
  const int more = swr_convert(swr, tail, static_cast<int>(out.size()) - total, nullptr, 0);
  if (more > 0) total += more;
  swr_free(&swr);
  out.resize(static_cast<size_t>(total));
  return out;
}
}  // namespace

struct Recognizer::Impl {
  cmd_ln_t* config = nullptr;
  ps_decoder_t* decoder = nullptr;
  // Create can fail half way, so either pointer may still be null. The decoder goes before the
  // configuration it was built from.
  ~Impl() {
    if (decoder) ps_free(decoder);
    if (config) cmd_ln_free_r(config);
  }
};

// A run of other characters only sets a flag, and the blank is written before the next kept
// character. So none appears at either end: " Floor-Plan! " becomes "floor plan".
std::string Recognizer::Normalize(const std::string& phrase) {
  std::string out;
  bool blank = false;
  for (unsigned char c : phrase) {
    if (std::isalnum(c) || c == '\'') {
      if (blank && !out.empty()) out += ' ';
      blank = false;
      out += static_cast<char>(std::tolower(c));
    } else {
      blank = true;
    }
  }
  return out;
}

std::unique_ptr<Recognizer> Recognizer::Create(const std::vector<std::string>& phrases, std::string& error,
                                               const std::string& modelDir) {
  err_set_logfp(nullptr);  // the decoder's chatter is not ours to print
  auto r = std::unique_ptr<Recognizer>(new Recognizer);
  r->impl_ = std::make_unique<Impl>();
  const std::string hmm = modelDir + "/en-us", dict = modelDir + "/cmudict-en-us.dict";
  // The sample rate given here must match kModelRate, which is what ToModelRate delivers.
  r->impl_->config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.c_str(), "-dict", dict.c_str(), "-samprate",
                                 "16000", nullptr);
  if (!r->impl_->config) {
    error = "cannot configure the decoder with the model in " + modelDir;
    return nullptr;
  }
  r->impl_->decoder = ps_init(r->impl_->config);
  if (!r->impl_->decoder) {
    error = "cannot load the model in " + modelDir;
    return nullptr;
  }
  std::set<std::string> seen;
  for (const auto& p : phrases) {
    const std::string n = Normalize(p);
    // Duplicates are found after normalising, so "Map" and "map!" give one entry.
    if (n.empty() || !seen.insert(n).second) continue;
    bool known = true;
    std::istringstream words(n);
    for (std::string w; words >> w;) {
      char* pron = ps_lookup_word(r->impl_->decoder, w.c_str());
      if (!pron) {
        known = false;
        std::fprintf(stderr, "stt: \"%s\" left out: the dictionary lacks \"%s\"\n", n.c_str(), w.c_str());
        break;
      }
      // The lookup returns an allocated string that the caller has to free.
      ckd_free(pron);
    }
    if (known) r->phrases_.push_back(n);
  }
  if (r->phrases_.empty()) {
    error = "no phrase to listen for";
    return nullptr;
  }
  std::string grammar = "#JSGF V1.0;\ngrammar phrases;\npublic <utterance> = <phrase>+;\n<phrase> = ";
  // "menu on" and "map" become the alternatives "menu on | map". Normalize has already removed
  // punctuation that JSGF would read as syntax.
  for (size_t i = 0; i < r->phrases_.size(); ++i) grammar += (i ? " | " : "") + r->phrases_[i];
  grammar += ";\n";
  if (ps_set_jsgf_string(r->impl_->decoder, "phrases", grammar.c_str()) < 0 ||
      ps_set_search(r->impl_->decoder, "phrases") < 0) {
    error = "the grammar of the phrases cannot be loaded";
    return nullptr;
  }
  return r;
}

Recognizer::~Recognizer() = default;

std::string Recognizer::Transcribe(const std::vector<int16_t>& samples, int rate, int channels) {
  if (channels <= 0 || rate <= 0) return {};
  const std::vector<int16_t> audio = ToModelRate(samples, rate, channels);
  std::lock_guard lock(mutex_);
  ps_decoder_t* ps = impl_->decoder;
  if (audio.empty() || ps_start_utt(ps) < 0) return {};
  ps_process_raw(ps, audio.data(), audio.size(), FALSE, TRUE);
  ps_end_utt(ps);
  int32 score = 0;
  // The text belongs to the decoder, so it is copied into the result while the lock is still held.
  const char* hyp = ps_get_hyp(ps, &score);
  return hyp ? Normalize(hyp) : std::string();
}

}  // namespace tools::stt
