// The content manager in the running viewer: the portal's galleries reach its library and
// the tour browser, project changes reach the tile list, and the back key's double press
// brings the landing content back. The real splash-free viewer scene against the local
// portal serving the sample tour.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>

#include <nlohmann/json.hpp>

#include "ScenesFixture.h"
#include "engine/BackgroundDownloads.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "SampleTourPortal.h"
#include "records/Remote/RemoteGallery.h"
#include "ui/widgets/ScrollViewContentManager.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/ViewableObjects/ViewableObject.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"
#include "viewer/libraries/MainLibrary.h"
#include "viewer/sync/RemoteContentLoaderV2.h"

namespace {

using Varnok::Pano::ContentManager;
using Loader = Varnok::RemoteContentLoaderV2;

class ContentSeamsTest : public ScenesTest {
 protected:
  SampleTourPortal sample;
  const std::string tour = sample.tour;
  tools::portal::PortalServer* portal = nullptr;

  void SetUp() override {
    ScenesTest::SetUp();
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

  static std::shared_ptr<ContentManager> Manager() {
    return ContentManager::HasInstance() ? ContentManager::Instance() : nullptr;
  }
  static std::shared_ptr<Varnok::Pano::ViewableContent> Content(const std::string& id) {
    auto manager = Manager();
    return manager && manager->MainLibrary ? manager->MainLibrary->GetElement(id) : nullptr;
  }
  static std::string Viewed() {
    auto manager = Manager();
    return manager && manager->ViewedPano ? manager->ViewedPano->Id() : std::string();
  }
  // The content's tile is in the tour browser's list and shown.
  static bool Listed(const std::string& id) {
    auto manager = Manager();
    auto content = Content(id);
    if (!manager || !manager->ContentViewManager || !content || !content->ViewObject) return false;
    auto tile = content->ViewObject->gameObject();
    const auto& tiles = manager->ContentViewManager->Tiles();
    return tile && tile->activeSelf() && std::find(tiles.begin(), tiles.end(), tile) != tiles.end();
  }

  // The viewer scene, up on its landing pano.
  void OpenViewer() {
    engine::SceneManager::LoadScene(scenes::kViewer);
    ASSERT_TRUE(StepWithin([] { return !Viewed().empty(); }));
    Step(40);  // the landing fade
  }
  void WaitForGalleries(std::initializer_list<const char*> ids) {
    ASSERT_TRUE(StepWithin([&] {
      return std::all_of(ids.begin(), ids.end(), [](const char* id) { return Content(id) != nullptr; });
    })) << "the synchronised galleries never reached the content manager";
  }
  void OpenGalleryByItsTile(const std::string& id) {
    auto button = engine::FindObject("Tile_" + id);
    ASSERT_TRUE(button) << "no shown tile for " << id;
    ASSERT_TRUE(engine::ui::ExecuteClick(button));
    // The gallery asks how to view it first; the answer is flat mode.
    ASSERT_TRUE(StepWithin([] { return engine::FindObject("VRNoButton") != nullptr; }));
    ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("VRNoButton")));
    auto gallery = std::dynamic_pointer_cast<Varnok::Pano::Gallery>(Content(id));
    ASSERT_TRUE(gallery);
    ASSERT_TRUE(StepWithin([&] {
      auto manager = Manager();
      return manager->SelectedGallery == gallery && gallery->LandingPanoramic() &&
             Viewed() == gallery->LandingPanoramic()->Id();
    })) << "the gallery's landing pano never came on screen";
  }
  void DoublePressEscape() {
    for (int press = 0; press < 2; ++press) {
      engine::Input::QueueKey(engine::KeyCode::Escape, true);
      Step();
      engine::Input::QueueKey(engine::KeyCode::Escape, false);
      Step();
    }
  }

  nlohmann::json Document() { return nlohmann::json::parse(*engine::files::ReadAllText(tour + "/galleries.json")); }
};

TEST_F(ContentSeamsTest, APortalGalleryGetsATileInTheTourBrowserThatOpensIt) {
  OpenViewer();
  ASSERT_FALSE(HasFatalFailure());
  const std::string landing = Viewed();
  WaitForGalleries({"city-walk", "outdoors"});
  EXPECT_TRUE(std::dynamic_pointer_cast<Varnok::Pano::Gallery>(Content("city-walk")));
  ASSERT_TRUE(StepWithin([] { return Listed("city-walk") && Listed("outdoors"); }));
  EXPECT_EQ(Viewed(), landing) << "arriving galleries leave the pano on screen alone";

  OpenGalleryByItsTile("outdoors");
  EXPECT_NE(Viewed(), landing);
}

TEST_F(ContentSeamsTest, AGalleryEmptiedWhileItsQuestionWaitsSaysSoInsteadOfOpening) {
  OpenViewer();
  ASSERT_FALSE(HasFatalFailure());
  const std::string landing = Viewed();
  WaitForGalleries({"outdoors"});
  auto gallery = std::dynamic_pointer_cast<Varnok::Pano::Gallery>(Content("outdoors"));
  ASSERT_TRUE(gallery);
  ASSERT_TRUE(StepWithin([&] {
    return Listed("outdoors") && gallery->DownloadStatus == Varnok::Pano::DownloadStatus::Downloaded;
  }));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("Tile_outdoors")));
  ASSERT_TRUE(StepWithin([] { return engine::FindObject("VRNoButton") != nullptr; }));

  // Meanwhile the synchroniser hands over a record of the gallery without panos (the
  // document loop itself skips such records; the hand-over takes what it is given).
  auto record = Document()["Galleries"][1];
  record["Panos"] = nlohmann::json::array();
  Loader::OnGalleryDownloaded(engine::json::FromText<std::shared_ptr<RemoteGallery>>(record.dump()), true);
  ASSERT_TRUE(gallery->Panoramics.empty());

  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("VRNoButton")));
  auto toast = [] {
    auto o = engine::FindObject("FlatToastText");
    auto text = o ? o->GetComponent<engine::ui::Text>() : nullptr;
    return text ? text->text : std::string();
  };
  ASSERT_TRUE(StepWithin([&] { return toast() == "This tour has no panoramas yet"; }));
  Step(60);
  EXPECT_EQ(Viewed(), landing) << "nothing was opened";
}

TEST_F(ContentSeamsTest, MovingGalleriesBetweenAProjectAndTheTopFollowsInTheTileList) {
  // "outdoors" in a project, "city-walk" at the top.
  auto doc = Document();
  auto outdoors = doc["Galleries"][1];
  auto cityWalk = doc["Galleries"][0];
  doc["Galleries"] = nlohmann::json::array({cityWalk});
  doc["Projects"] = nlohmann::json::array({{{"Id", "proj"}, {"Name", "Project"}, {"Galleries", {outdoors}}}});
  portal->SetGalleriesDocument(doc.dump());
  OpenViewer();
  ASSERT_FALSE(HasFatalFailure());
  WaitForGalleries({"city-walk", "outdoors", "proj"});
  ASSERT_TRUE(StepWithin([] { return Listed("city-walk") && Listed("proj"); }));
  EXPECT_FALSE(Listed("outdoors")) << "a project's gallery has no tile at the top";

  // Swapped: "city-walk" joins the project, "outdoors" leaves it.
  doc["Galleries"] = nlohmann::json::array({outdoors});
  doc["Projects"][0]["Galleries"] = nlohmann::json::array({cityWalk});
  portal->SetGalleriesDocument(doc.dump());
  EXPECT_TRUE(StepWithin([] { return Listed("outdoors") && !Listed("city-walk"); }))
      << "outdoors listed " << Listed("outdoors") << ", city-walk listed " << Listed("city-walk");
  EXPECT_TRUE(Listed("proj"));
  EXPECT_EQ(Content("city-walk")->ParentId, "proj");
}

TEST_F(ContentSeamsTest, ADoublePressOfEscapeGoesBackToTheLandingContentThenQuits) {
  OpenViewer();
  ASSERT_FALSE(HasFatalFailure());
  WaitForGalleries({"city-walk", "outdoors"});
  ASSERT_TRUE(StepWithin([] { return Listed("city-walk") && Listed("outdoors"); }));
  // The landing content is the library's first item; open a gallery that isn't it.
  auto landing = Manager()->GetLandingContent();
  ASSERT_TRUE(landing);
  const std::string away = landing->Id() == "city-walk" ? "outdoors" : "city-walk";
  OpenGalleryByItsTile(away);
  ASSERT_FALSE(Manager()->IsOnLandingContent());
  // Pressed once its pano is shown, not while it still loads.
  const std::string awayPano = Viewed();
  ASSERT_TRUE(StepWithin([&] { return Logged("Viewing pano " + awayPano); }));

  DoublePressEscape();
  // A landing gallery asks its viewing question again; the answer is flat mode.
  ASSERT_TRUE(StepWithin([] {
    if (auto no = engine::FindObject("VRNoButton")) engine::ui::ExecuteClick(no);
    return Manager()->IsOnLandingContent();
  }, std::chrono::seconds(20))) << "still on " << Viewed();
  EXPECT_FALSE(engine::Application::isQuitting());

  // On the landing content the same gesture closes the app (not in its first 5 s).
  ASSERT_TRUE(StepWithin([] { return engine::Time::time() > 5.5; }));
  DoublePressEscape();
  EXPECT_TRUE(engine::Application::isQuitting());
  EXPECT_TRUE(Manager()->IsOnLandingContent());
}

}  // namespace
