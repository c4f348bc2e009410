#pragma once
// A blank engine per test (manual clock, no objects, routines or scene), and a log recorder.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace foundationtest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Get().Reset(); }
  void TearDown() override { engine::Engine::Get().Reset(); }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
};

class LogRecorder {
 public:
  LogRecorder() {
    id_ = engine::Log::AddListener([this](engine::LogLevel level, const std::string& line) {
      std::lock_guard lock(mutex_);
      lines_.emplace_back(level, line);
    });
  }
  ~LogRecorder() { engine::Log::RemoveListener(id_); }
  std::vector<std::pair<engine::LogLevel, std::string>> Lines() const {
    std::lock_guard lock(mutex_);
    return lines_;
  }
  int Count(engine::LogLevel level) const {
    int n = 0;
    for (auto& [l, text] : Lines()) n += l == level;
    return n;
  }

 private:
  int id_ = 0;
  mutable std::mutex mutex_;
  std::vector<std::pair<engine::LogLevel, std::string>> lines_;
};

}  // namespace foundationtest
