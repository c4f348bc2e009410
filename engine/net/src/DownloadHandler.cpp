#include "engine/DownloadHandler.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace engine::http {

const std::vector<uint8_t>& DownloadHandler::Data() const {
  static const std::vector<uint8_t> kEmpty;
  return kEmpty;
}

std::string DownloadHandler::Text() const {
  const auto& data = Data();
  return std::string(data.begin(), data.end());
}

bool DownloadHandlerBuffer::Receive(std::span<const uint8_t> bytes) {
  data_.insert(data_.end(), bytes.begin(), bytes.end());
  return true;
}

DownloadHandlerFile::DownloadHandlerFile(std::string path) : path_(std::move(path)) {}

DownloadHandlerFile::~DownloadHandlerFile() {
  if (fd_ >= 0) ::close(fd_);
}

bool DownloadHandlerFile::Fail(const char* what, int err) {
  error_ = std::string(what) + " " + path_ + ": " + std::strerror(err);
  return false;
}

bool DownloadHandlerFile::Begin() {
  fd_ = ::open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return Fail("Cannot create file", errno);
  return true;
}

bool DownloadHandlerFile::Receive(std::span<const uint8_t> bytes) {
  if (fd_ < 0) return Fail("Cannot write file", EBADF);
  const uint8_t* p = bytes.data();
  std::size_t left = bytes.size();
  while (left > 0) {
    ssize_t n = ::write(fd_, p, left);
    if (n < 0) {
      if (errno == EINTR) continue;
      return Fail("Cannot write file", errno);
    }
    p += n;
    left -= static_cast<std::size_t>(n);
  }
  return true;
}

bool DownloadHandlerFile::Finish(bool) {
  if (fd_ < 0) return error_.empty();
  int rc = ::close(fd_);
  fd_ = -1;
  if (rc != 0 && error_.empty()) return Fail("Cannot write file", errno);
  return error_.empty();
}

}  // namespace engine::http
