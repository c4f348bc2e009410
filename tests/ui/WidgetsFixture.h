#pragma once
// A blank stepped engine per test (60 frames a second) and helpers to build UI objects
// whose components see their scene values before their creation hooks run.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "engine/Engine.h"
#include "engine/Object.h"
#include "engine/Screen.h"
#include "engine/ui/Graphic.h"
#include "support/LogCapture.h"
#include "ui/UiState.h"

namespace widgetstest {

class WidgetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::ResetDisplaySettings();
    Varnok::ResetUiState();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::ResetDisplaySettings();
    Varnok::ResetUiState();
  }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
  // Steps until `done` holds (at most `limit` frames); the number of frames stepped.
  static int StepUntil(const std::function<bool()>& done, int limit = 2000) {
    int n = 0;
    while (!done() && n < limit) {
      Step();
      ++n;
    }
    return n;
  }
  // Decoding runs on worker threads in real time while stepped frames take none: waits that
  // span a decode are bounded by the wall clock.
  static bool StepUntilWithin(const std::function<bool()>& done,
                              std::chrono::seconds limit = std::chrono::seconds(30)) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
      if (std::chrono::steady_clock::now() > end) return done();
      Step();
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
  }
  // An inactive object; set up its components, then activate it to run their hooks.
  static std::shared_ptr<engine::Object> Inactive(const std::string& name) {
    auto o = engine::Object::Create(name);
    o->SetActive(false);
    return o;
  }
};

}  // namespace widgetstest
