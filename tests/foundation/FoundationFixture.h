#pragma once
// A blank engine per test (manual clock, no objects, routines or scene), and a log recorder.
#include "support/LogCapture.h"
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/FoundationState.h"

namespace foundationtest {

class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    Varnok::ResetFoundationState();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    Varnok::ResetFoundationState();
  }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }
};

using LogRecorder = testsupport::LogCapture;

}  // namespace foundationtest
