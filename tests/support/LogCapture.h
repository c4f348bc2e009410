/*
 * Registers a listener with the engine's log for as long as the object lives and stores each line
 * with its level under a mutex. The queries search a copy taken by Lines(), so a test can look
 * while other threads still log.
 */
#pragma once
// Collects what is logged while it is alive (any thread).
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Log.h"

namespace testsupport {

class LogCapture {
 public:
  LogCapture() {
    id_ = engine::Log::AddListener([this](engine::LogLevel level, const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(level, line);
    });
  }
  ~LogCapture() { engine::Log::RemoveListener(id_); }
  // The listener captures `this` and the destructor removes it by id; a copy would remove the same
  // id a second time.
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::pair<engine::LogLevel, std::string>> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int Count(engine::LogLevel level) const {
    int n = 0;
    for (auto& [l, text] : Lines()) n += l == level;
    return n;
  }
  bool Contains(const std::string& part) const {
    for (auto& [l, line] : Lines())
      if (line.find(part) != std::string::npos) return true;
    // An empty `part` matches every line, so this is then reached only when nothing was logged.
    return false;
  }
  bool Contains(engine::LogLevel level, const std::string& part) const {
    for (auto& [l, line] : Lines())
      if (l == level && line.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

}  // namespace testsupport
