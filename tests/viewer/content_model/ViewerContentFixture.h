/*
 * Gives each test a freshly reset engine and viewer state, a manual clock and a temporary data
 * folder of its own. The engine is one shared instance, so it is reset both before and after a
 * test. Time advances when the test calls Step.
 */
#pragma once
// A blank stepped engine with a temporary data folder, and the gallery-document fixture.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>

#include "foundation/Directories.h"
#include "viewer/ViewerState.h"
#include "records/Remote/RemoteData.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "engine/Files.h"
#include "support/GalleryFixture.h"
#include "support/TempDir.h"

namespace viewertest {

// The fixture document's galleries by id, project galleries included.
using testsupport::AllGalleries;
using testsupport::GalleryTable;

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    Varnok::ResetViewerState();
    engine::Engine::Get().UseManualClock(true);
    // The path is set before Reinitialize, which would otherwise run against the previous one.
    engine::platform::SetPersistentDataPath(dataDir.path());
    Varnok::Directories::Reinitialize();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    Varnok::ResetViewerState();
  }

  static void Step(double dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
  static RemoteData Document() {
    // Text that could not be read reaches the parser as an empty string.
    return engine::json::FromText<RemoteData>(engine::files::ReadAllText(testsupport::FixturePath("gallery/galleries.json")).value_or(""));
  }

  testsupport::TempDir dataDir;
};

}  // namespace viewertest
