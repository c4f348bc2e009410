/*
 * Serves the transcription endpoint with httplib and reads the WAV container itself. Start binds
 * the port and hands the accept loop to a thread, which Stop ends and joins. Transcribe checks a
 * request step by step, and both refusals and results leave through Answer, which fills the
 * response, then logs and records the request. The mutex guards the log file and the request list,
 * which handlers share with the owner's thread.
 */
#include "stt/SttServer.h"

#include <chrono>
#include <cstring>
#include <nlohmann/json.hpp>

#include "toolserver/LocalServer.h"

namespace tools::stt {

namespace {
// Little-endian; the caller makes sure four bytes exist at the offset. The unsigned casts prevent
// sign extension: bytes 44 AC 00 00 (hex) give 44100.
uint32_t U32(const std::string& b, size_t at) {
  return static_cast<uint32_t>(static_cast<unsigned char>(b[at])) |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
         static_cast<uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}
uint16_t U16(const std::string& b, size_t at) {
  return static_cast<uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}
std::string ErrorBody(const std::string& message) {
  return nlohmann::json{{"error", {{"message", message}}}}.dump();
}
}  // namespace

// Walks the chunks, skipping unknown ones, until the data chunk; the format chunk has to come
// first. On failure, out may already hold format values.
bool ReadWav(const std::string& b, WavInfo& out, std::string& error) {
  if (b.size() < 12 || b.compare(0, 4, "RIFF") != 0 || b.compare(8, 4, "WAVE") != 0) {
    error = "the file is not a RIFF WAVE file";
    return false;
  }
  bool haveFormat = false;
  size_t at = 12;
  while (at + 8 <= b.size()) {
    const std::string id = b.substr(at, 4);
    const uint32_t size = U32(b, at + 4);
    const size_t body = at + 8;
    // Compares with the bytes left, which the loop condition keeps from going negative, so the
    // size is checked before it moves the offset.
    if (size > b.size() - body) {
      error = "the chunk \"" + id + "\" runs past the end of the file";
      return false;
    }
    if (id == "fmt ") {
      // The fields read below end at byte 16 of the chunk.
      if (size < 16) {
        error = "the format chunk is too short";
        return false;
      }
      if (U16(b, body) != 1) {
        error = "the samples are not PCM";
        return false;
      }
      out.channels = U16(b, body + 2);
      out.rate = static_cast<int>(U32(b, body + 4));
      out.bits = U16(b, body + 14);
      haveFormat = true;
    } else if (id == "data") {
      if (!haveFormat) {
        error = "the data chunk comes before the format chunk";
        return false;
      }
      // The channel count is checked here because the duration is later divided by it.
      if (out.bits != 16 || out.channels < 1) {
        error = "the samples are not 16-bit";
        return false;
      }
      // Halving the size drops an odd last byte. An empty data chunk succeeds with no samples.
      out.samples.resize(size / 2);
      std::memcpy(out.samples.data(), b.data() + body, out.samples.size() * 2);
      return true;
    }
    // Chunks are padded to an even length, so one of 5 bytes advances by 6.
    at = body + size + (size & 1);
  }
  error = "the file has no data chunk";
  return false;
}

SttServer::SttServer(std::string key, std::shared_ptr<Recognizer> recognizer)
    : key_(std::move(key)), recognizer_(std::move(recognizer)) {}

SttServer::~SttServer() { Stop(); }

// An empty path turns logging off; otherwise lines are appended to what the file already holds.
bool SttServer::SetLogFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  if (path.empty()) {
    logFile_.reset();
    return true;
  }
  logFile_.reset(std::fopen(path.c_str(), "a"));
  return logFile_ != nullptr;
}

bool SttServer::Start(int port) {
  // A non-null http_ marks the server as started, which is why a failed bind resets it below.
  if (http_) return false;
  auto http = std::make_unique<httplib::Server>();
  http->set_keep_alive_max_count(1);
  // 16 MiB for the whole form, about 95 seconds of 16-bit stereo at 44100 Hz.
  http->set_payload_max_length(16u << 20);
  tools::AllowAddressReuse(*http);
  http->Post("/v1/audio/transcriptions",
             [this](const httplib::Request& req, httplib::Response& res) { Transcribe(req, res); });
  http_ = std::move(http);
  const int bound = tools::BindLoopback(*http_, port);
  if (bound <= 0) {
    http_.reset();
    return false;
  }
  port_ = bound;
  return tools::RunAcceptLoop(*http_, thread_);
}

void SttServer::Stop() {
  if (!http_) return;
  // The order matters: stopping lets the accept loop return, the join waits for it, and only then
  // may the server object be destroyed. A second call returns early.
  http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
  port_ = 0;
}

std::vector<TranscriptionRequest> SttServer::Requests() const {
  std::lock_guard lock(mutex_);
  return requests_;
}

void SttServer::Answer(httplib::Response& res, TranscriptionRequest request) {
  res.status = request.status;
  if (request.status == 200)
    res.set_content(nlohmann::json{{"text", request.text}}.dump(), "application/json");
  else
    res.set_content(ErrorBody(request.text), "application/json");
  // The response belongs to this request alone, so the lock starts only here, at the shared state.
  std::lock_guard lock(mutex_);
  if (logFile_) {
    std::fprintf(logFile_.get(), "POST /v1/audio/transcriptions %d %.2f %s\n", request.status, request.seconds,
                 request.text.c_str());
    std::fflush(logFile_.get());
  }
  requests_.push_back(std::move(request));
}

void SttServer::Transcribe(const httplib::Request& req, httplib::Response& res) {
  TranscriptionRequest r;
  // The key is compared, never logged.
  const std::string auth = req.get_header_value("Authorization");
  // An empty configured key refuses every request; otherwise a bare "Bearer " would match it.
  if (key_.empty() || auth != "Bearer " + key_) {
    r.status = 401;
    r.text = "Incorrect API key provided.";
    return Answer(res, std::move(r));
  }
  if (!req.is_multipart_form_data() || !req.has_file("file")) {
    r.status = 400;
    r.text = "The request needs a multipart form with the recording in the part \"file\".";
    return Answer(res, std::move(r));
  }
  const auto file = req.get_file_value("file");
  r.fileName = file.filename;
  // httplib keeps plain form fields together with uploaded files, hence the file calls. A missing
  // language is accepted and merely recorded as empty.
  r.model = req.has_file("model") ? req.get_file_value("model").content : std::string();
  r.language = req.has_file("language") ? req.get_file_value("language").content : std::string();
  if (r.model.empty()) {
    r.status = 400;
    r.text = "The field \"model\" is missing.";
    return Answer(res, std::move(r));
  }
  WavInfo wav;
  std::string error;
  if (!ReadWav(file.content, wav, error)) {
    r.status = 400;
    r.text = "Invalid file: " + error + ".";
    return Answer(res, std::move(r));
  }
  if (wav.rate != kRequiredRate) {
    r.status = 400;
    r.text = "Invalid file: the rate is " + std::to_string(wav.rate) + " Hz, not 44100 Hz.";
    return Answer(res, std::move(r));
  }
  // Samples are interleaved, so 88200 of them in stereo at 44100 Hz make 1 second. Refused
  // requests keep 0.
  r.seconds = static_cast<double>(wav.samples.size()) / wav.channels / wav.rate;
  // Without a recogniser the answer is still 200, with empty text.
  r.text = recognizer_ ? recognizer_->Transcribe(wav.samples, wav.rate, wav.channels) : std::string();
  r.status = 200;
  Answer(res, std::move(r));
}

}  // namespace tools::stt
