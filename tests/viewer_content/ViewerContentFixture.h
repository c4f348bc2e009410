/*
 * Gives each test a reset engine on a manual clock with its own temporary data folder, and turns
 * the gallery document into a table of galleries by id. The engine is shared, so it is reset
 * before and after a test.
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

#include "Directories.h"
#include "content/Remote/RemoteData.h"
#include "engine/Engine.h"
#include "engine/Platform.h"
#include "support/TempDir.h"

namespace viewertest {

// A file that cannot be opened yields an empty string, the same as an empty file.
inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

// The fixture document's galleries by id, project galleries included.
using GalleryTable = std::map<std::string, std::shared_ptr<RemoteGallery>>;
// A repeated id keeps the gallery visited last, so a project's gallery replaces a top-level one.
inline GalleryTable AllGalleries(const RemoteData& data) {
  GalleryTable out;
  for (auto& g : Items(data.Galleries)) out[g->Id] = g;
  // A named std::function lets the lambda call itself for nested projects.
  std::function<void(const RemoteProject&)> walk = [&](const RemoteProject& p) {
    for (auto& g : Items(p.Galleries())) out[g->Id] = g;
    for (auto& sub : Items(p.Projects())) walk(*sub);
  };
  for (auto& p : Items(data.Projects)) walk(*p);
  return out;
}

class ViewerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::Engine::Get().UseManualClock(true);
    engine::platform::SetPersistentDataPath(dataDir.path());
    Varnok::Directories::Reinitialize();
  }
  void TearDown() override { engine::Engine::Get().Reset(); }

  static void Step(double dt, int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(dt);
  }
  static RemoteData Document() {
    return engine::json::FromText<RemoteData>(ReadFile(testsupport::FixturePath("gallery/galleries.json")));
  }

  testsupport::TempDir dataDir;
};

}  // namespace viewertest
