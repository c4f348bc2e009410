#pragma once
// A local stand-in for a speech-to-text web service, on loopback, for tests and the demo.
// POST /v1/audio/transcriptions takes a multipart form with the recording in the part
// "file" and the fields "model" and "language", authorised with "Authorization: Bearer
// <key>". The recording must be a RIFF WAVE file of 16-bit PCM at 44100 Hz (what the
// viewer sends); it is transcribed with a real recogniser (Recognizer.h) and answered as
// {"text": "..."}. Errors are answered as {"error": {"message": "..."}}: 401 for a missing
// or wrong key, 400 for a missing part or a recording that is not such a WAV file.
// Every answered request is kept (Requests). Start and Stop belong to the owner's thread.
#include <httplib.h>

#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stt/Recognizer.h"

namespace tools::stt {

struct WavInfo {
  int channels = 0, rate = 0, bits = 0;
  std::vector<int16_t> samples;  // interleaved
};

// Reads a RIFF WAVE file of 16-bit PCM; false with the reason in `error` otherwise.
bool ReadWav(const std::string& bytes, WavInfo& out, std::string& error);

struct TranscriptionRequest {
  int status = 0;
  std::string model, language, fileName;
  double seconds = 0;  // of audio
  std::string text;    // the answer's text, or the error message
};

class SttServer {
 public:
  static constexpr int kRequiredRate = 44100;

  SttServer(std::string key, std::shared_ptr<Recognizer> recognizer);
  ~SttServer();
  SttServer(const SttServer&) = delete;
  SttServer& operator=(const SttServer&) = delete;

  // port 0: a free port. False when the port cannot be bound or the server already runs.
  bool Start(int port = 0);
  void Stop();
  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }
  // Appends "POST PATH STATUS seconds text" per answered request.
  bool SetLogFile(const std::string& path);

  std::vector<TranscriptionRequest> Requests() const;

 private:
  void Transcribe(const httplib::Request& req, httplib::Response& res);
  void Answer(httplib::Response& res, TranscriptionRequest request);

  std::string key_;
  std::shared_ptr<Recognizer> recognizer_;
  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;
  mutable std::mutex mutex_;
  std::vector<TranscriptionRequest> requests_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> logFile_{nullptr, &std::fclose};
};

}  // namespace tools::stt
