/*
 * Gives each test a freshly reset engine and a searchable log. The same three resets run before
 * and after a test, so state does not carry over in either direction. A derived SetUp must call
 * this one before creating objects, because the reset comes first.
 */
#pragma once
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/platform/Android.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/platform/PlatformState.h"
#include "engine/platform/ScriptPlayer.h"

// A blank engine with the platform frame hook, stepped by hand at 0.1 s a frame; keeps
// what was logged.
class PlatformTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::platform::ResetState();
    engine::ResetDisplaySettings();
    engine::platform::Frame::Install();
    listener_ = engine::Log::AddListener([this](engine::LogLevel, const std::string& m) {
      // Messages may be logged from threads other than the one running the test.
      std::lock_guard lock(mutex_);
      logs_.push_back(m);
    });
  }
  void TearDown() override {
    // The listener captures this, so it must be gone before the fixture is destroyed.
    engine::Log::RemoveListener(listener_);
    engine::Engine::Get().Reset();
    engine::platform::ResetState();
    engine::ResetDisplaySettings();
  }
  static void Step(int frames = 1, double dt = 0.1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
  // Matches part of any message since SetUp and removes nothing, so an earlier message can satisfy
  // a later check.
  bool Logged(const std::string& part) {
    std::lock_guard lock(mutex_);
    for (auto& l : logs_)
      if (l.find(part) != std::string::npos) return true;
    return false;
  }

 private:
  int listener_ = 0;
  std::mutex mutex_;
  std::vector<std::string> logs_;
};
