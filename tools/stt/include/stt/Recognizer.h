#pragma once
// Speech to text on Debian's pocketsphinx with its US English model, limited to a list of
// phrases: the decoder's grammar accepts one or more of them in a row, so what it answers
// is always made of those phrases (lower case, words separated by one blank), or empty
// when it hears none. Phrases with a word the model's dictionary lacks are left out.
// Thread-safe (decodes one at a time).
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace tools::stt {

class Recognizer {
 public:
  // None, with the reason in `error`, when the model or the grammar cannot be loaded.
  static std::unique_ptr<Recognizer> Create(const std::vector<std::string>& phrases, std::string& error,
                                            const std::string& modelDir = "/usr/share/pocketsphinx/model/en-us");
  ~Recognizer();
  Recognizer(const Recognizer&) = delete;
  Recognizer& operator=(const Recognizer&) = delete;

  // Interleaved 16-bit samples at `rate` Hz with `channels` channels.
  std::string Transcribe(const std::vector<int16_t>& samples, int rate, int channels);
  const std::vector<std::string>& Phrases() const { return phrases_; }

  // Lower case, letters, digits and apostrophes only, one blank between words.
  static std::string Normalize(const std::string& phrase);

 private:
  Recognizer() = default;
  struct Impl;
  std::unique_ptr<Impl> impl_;
  std::vector<std::string> phrases_;
  std::mutex mutex_;
};

}  // namespace tools::stt
