#pragma once
// The real scenes against the local portal serving a copy of the sample tour, rendered
// headless at a size where a screenshot shows what a person would see.
#include <filesystem>
#include <memory>
#include <string>

#include "ScenesFixture.h"
#include "engine/BackgroundDownloads.h"
#include "engine/ui/Button.h"
#include "SampleTourPortal.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/content_model/PanoramicContent.h"
#include "viewer/libraries/MainLibrary.h"
#include "viewer/sync/RemoteContentLoaderV2.h"

class TourScenesTest : public ScenesTest {
 protected:
  SampleTourPortal sample;
  const std::string tour = sample.tour;
  tools::portal::PortalServer* portal = nullptr;

  void SetUp() override {
    ScenesTest::SetUp();
    ASSERT_TRUE(StartRenderer(320, 200));

    portal = sample.Start();
    ASSERT_TRUE(portal);
    WriteAsset("Settings/AppSettings.json", sample.AppSettings());
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    sample.Stop();
    engine::net::BackgroundDownloads::Shutdown();
    ScenesTest::TearDown();
  }

  static std::shared_ptr<Varnok::Pano::ContentManager> Manager() {
    return Varnok::Pano::ContentManager::HasInstance() ? Varnok::Pano::ContentManager::Instance() : nullptr;
  }
  static std::string Viewed() {
    auto manager = Manager();
    return manager && manager->ViewedPano ? manager->ViewedPano->Id() : std::string();
  }
  // The pano is on screen and the cover has gone.
  static bool Showing(const std::string& id) {
    auto manager = Manager();
    return Viewed() == id && manager->isReady && !manager->IsPanoLoadingIntoMemory;
  }

  // The viewer scene up, then a gallery of the tour opened by its tile, answered in VR mode
  // or flat mode, until its landing pano shows.
  void OpenGallery(const std::string& id, bool vr, const std::string& landing) {
    engine::SceneManager::LoadScene(scenes::kViewer);
    ASSERT_TRUE(StepWithin([] { return !Viewed().empty(); }));
    // A tile opens its gallery once the gallery has downloaded; until then a click asks
    // nothing.
    const char* answer = vr ? "VRYesButton" : "VRNoButton";
    int frames = 0;
    const bool opened = StepWithin([&] {
      if (engine::FindObject(answer)) return true;
      auto tile = engine::FindObject("Tile_" + id);
      if (tile && frames++ % 30 == 0) engine::ui::ExecuteClick(tile);
      return false;
    });
    if (!opened) {
      // What the viewer asked the portal for tells which file kept the gallery incomplete.
      std::string asked;
      for (const auto& r : portal->Requests())
        if (r.path.rfind("/content/" + id + "/", 0) == 0) asked += " " + r.path;
      FAIL() << "the sample tour's " << id << " never opened from its tile; asked for:" << asked;
    }
    ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject(answer)));
    ASSERT_TRUE(StepWithin([&] {
      auto m = Manager();
      return m->SelectedGallery && m->SelectedGallery->Id() == id && Showing(landing);
    })) << id << " never showed " << landing << " (on " << Viewed() << ")";
  }
};
