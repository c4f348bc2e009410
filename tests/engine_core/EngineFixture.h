/*
 * Gives engine tests a fixture that resets the single Engine around each test and advances it by
 * hand, and a component that records its lifecycle calls. The records go to one list shared by the
 * whole process, which the fixture does not clear, so a test that compares it must clear it first.
 */
#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/Engine.h"

// A blank engine per test, stepped by hand; `trace` collects what components record.
class EngineTest : public ::testing::Test {
 protected:
  void SetUp() override { engine::Engine::Get().Reset(); }
  void TearDown() override { engine::Engine::Get().Reset(); }
  static void Step(int frames = 1, double dt = 0.1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
};

inline std::vector<std::string>& Trace() {
  // A static inside an inline function is one object across all source files that include this
  // header.
  static std::vector<std::string> t;
  return t;
}

struct Recorder : engine::Component {
  std::string id = "r";
  void Awake() override { Trace().push_back(id + ".Awake"); }
  void OnEnable() override { Trace().push_back(id + ".OnEnable"); }
  void Start() override { Trace().push_back(id + ".Start"); }
  void Update() override { Trace().push_back(id + ".Update"); }
  void LateUpdate() override { Trace().push_back(id + ".LateUpdate"); }
  void OnDisable() override { Trace().push_back(id + ".OnDisable"); }
  void OnDestroy() override { Trace().push_back(id + ".OnDestroy"); }
};
