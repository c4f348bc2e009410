#pragma once
// Where a request's response body goes. The request calls the handler on the main thread,
// from Client::Poll: Begin once when the request starts, Receive for each piece of the final
// response's body in order (bodies of followed redirects never reach it), Finish once when
// the request ends, whatever the outcome. A false answer fails the request as a
// DataProcessingError with ErrorText(). A handler serves one request.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace engine::http {

class DownloadHandler {
 public:
  virtual ~DownloadHandler() = default;

  virtual bool Begin() { return true; }
  virtual bool Receive(std::span<const uint8_t> bytes) = 0;
  // transferOk: the body arrived whole (no transport failure, no abort).
  virtual bool Finish(bool transferOk) {
    (void)transferOk;
    return true;
  }
  virtual std::string ErrorText() const { return {}; }

  // The body as kept by the handler; empty for handlers that keep nothing.
  virtual const std::vector<uint8_t>& Data() const;
  std::string Text() const;
};

// Keeps the body in memory.
class DownloadHandlerBuffer : public DownloadHandler {
 public:
  bool Receive(std::span<const uint8_t> bytes) override;
  const std::vector<uint8_t>& Data() const override { return data_; }

 private:
  std::vector<uint8_t> data_;
};

// Streams the body to a file, created or truncated when the request starts. The path is
// the caller's (already checked); a partly written file is left in place on failure.
class DownloadHandlerFile : public DownloadHandler {
 public:
  explicit DownloadHandlerFile(std::string path);
  ~DownloadHandlerFile() override;
  DownloadHandlerFile(const DownloadHandlerFile&) = delete;
  DownloadHandlerFile& operator=(const DownloadHandlerFile&) = delete;

  bool Begin() override;
  bool Receive(std::span<const uint8_t> bytes) override;
  bool Finish(bool transferOk) override;
  std::string ErrorText() const override { return error_; }
  const std::string& Path() const { return path_; }

 private:
  bool Fail(const char* what, int err);

  std::string path_;
  int fd_ = -1;
  std::string error_;
};

}  // namespace engine::http
