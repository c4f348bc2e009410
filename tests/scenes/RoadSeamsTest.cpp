// The road of one pano in the real viewer scene, against the local portal (the sample tour)
// and the Kafka REST Proxy stand-in, which reads every record against its schema: what a
// tour's selection and its panos send, whose content the records name, what a record says
// while a pano loads, a waiting consent audit sent from the viewer, the headset detector
// and the burger's gyro icon.
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <glm/gtc/quaternion.hpp>
#include <nlohmann/json.hpp>

#include "ScenesFixture.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "engine/platform/Analytics.h"
#include "engine/BackgroundDownloads.h"
#include "engine/platform/Input.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Button.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/Settings/UserSettings.h"
#include "kafka_rest/KafkaRestServer.h"
#include "Networking/SessionContentLink.h"
#include "android/Plugins.h"
#include "SampleTourPortal.h"
#include "records/SceneObject/Warp.h"
#include "foundation/startup/CBDVRController.h"
#include "foundation/startup/Temp.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LaserPointer.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/hud/CustomToggle.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/SceneObject/WarpViewObject.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"
#include "viewer/libraries/MainLibrary.h"
#include "viewer/sync/RemoteContentLoaderV2.h"

namespace {

using nlohmann::json;
using Varnok::KafkaAPI;
using Varnok::KafkaEvents;
using Varnok::Pano::ContentManager;

class RoadSeamsTest : public ScenesTest {
 protected:
  SampleTourPortal sample;
  const std::string tour = sample.tour;
  tools::portal::PortalServer* portal = nullptr;
  tools::kafka_rest::KafkaRestServer proxy;

  void SetUp() override {
    ScenesTest::SetUp();
    // The tours belong to a user of their own, and the city walk covers its pano changes.
    auto document = json::parse(*engine::files::ReadAllText(tour + "/galleries.json"));
    document["UserInfo"] = {{"PublicId", "owner-7"}};
    for (auto& gallery : document["Galleries"])
      if (gallery["Id"] == "city-walk") gallery["FadeStyle"] = "ToBlack";
    ASSERT_TRUE(engine::files::WriteAllText(tour + "/galleries.json", document.dump()));
    portal = sample.Start();
    ASSERT_TRUE(portal);
    ASSERT_TRUE(proxy.Start());
    WriteAsset("Settings/AppSettings.json", sample.AppSettings({{"KafkaRestProxyUrl", proxy.BaseUrl()}}));
    // Consent was given at the first start; its audit has not gone yet.
    engine::files::CreateDirectories(data);
    ASSERT_TRUE(engine::files::WriteAllBytes(Varnok::AnalyticsConsentController::ConsentFilepath(), {1}));
    auto audit = Varnok::AnalyticsConsentController::BuildConsentMessage();
    ASSERT_TRUE(audit);
    ASSERT_TRUE(engine::files::WriteAllText(Varnok::AnalyticsConsentController::ConsentEventFilepath(), *audit));
    // The splash scene's analytics sender, which lives on.
    engine::Object::Create("KafkaAPI")->AddComponent<KafkaAPI>();
    ASSERT_TRUE(KafkaAPI::IsEnabled());
  }

  void TearDown() override {
    engine::Engine::Get().Reset();
    sample.Stop();
    proxy.Stop();
    engine::net::BackgroundDownloads::Shutdown();
    ScenesTest::TearDown();
  }

  static std::shared_ptr<ContentManager> Manager() {
    return ContentManager::HasInstance() ? ContentManager::Instance() : nullptr;
  }
  static std::string Viewed() {
    auto manager = Manager();
    return manager && manager->ViewedPano ? manager->ViewedPano->Id() : std::string();
  }
  void OpenViewer() {
    engine::SceneManager::LoadScene(scenes::kViewer);
    ASSERT_TRUE(StepWithin([] { return !Viewed().empty() && Manager()->IsReadyToLoadContent(); }));
  }
  std::vector<json> Accepted(const std::string& topic) const {
    std::vector<json> out;
    for (auto& r : proxy.Accepted(topic)) out.push_back(r.value);
    return out;
  }
  // The proxy's "events" of that name, once at least `count` arrived.
  std::vector<json> Events(const std::string& name, size_t count) {
    std::vector<json> found;
    StepWithin([&] {
      found.clear();
      for (auto& e : Accepted("events"))
        if (e["event_name"] == name) found.push_back(e);
      return found.size() >= count;
    });
    return found;
  }
};

TEST_F(RoadSeamsTest, AToursSelectionAndPanosSendTheirRecordsNamingTheToursOwner) {
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  const std::string landing = Viewed();
  // The consent audit left waiting by the splash goes from the viewer.
  ASSERT_TRUE(StepWithin([&] { return !Accepted("analyticsAudit").empty(); }));
  EXPECT_EQ(Accepted("analyticsAudit")[0]["event_name"], "AnalyticsConsentGranted");

  ASSERT_TRUE(StepWithin([] { return engine::FindObject("Tile_city-walk") != nullptr; }));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("Tile_city-walk")));
  ASSERT_TRUE(StepWithin([] { return engine::FindObject("VRNoButton") != nullptr; }));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("VRNoButton")));
  ASSERT_TRUE(StepWithin([] { return Viewed() == "p-city" && Manager()->IsReadyToLoadContent(); }));

  // A warp under the gallery's cover: a record made meanwhile says a pano is loading.
  auto manager = Manager();
  auto city = manager->SelectedPanoramic;
  ASSERT_TRUE(city && city->Warps && !city->Warps->empty());
  manager->OnWarpSelected(city->Warps->front());
  ASSERT_FALSE(manager->isReady);
  EXPECT_EQ(KafkaEvents::AppStart().during_pano_load->value, true);
  ASSERT_TRUE(StepWithin([] { return Viewed() == "p-interior" && Manager()->IsReadyToLoadContent(); }));
  EXPECT_EQ(KafkaEvents::AppStart().during_pano_load->value, false);

  const auto selected = Events("VRTourSelected", 1);
  ASSERT_EQ(selected.size(), 1u);
  EXPECT_EQ(selected[0]["gallery_id"], json({{"string", "city-walk"}}));
  EXPECT_TRUE(selected[0]["project_id"].is_null());
  EXPECT_EQ(selected[0]["public_id"], json({{"string", "owner-7"}}));

  const auto entered = Events("PanoEntered", 3);
  ASSERT_EQ(entered.size(), 3u);
  EXPECT_EQ(entered[0]["pano_id"], json({{"string", landing}}));
  EXPECT_EQ(entered[0]["public_id"], json({{"string", "varnok"}}));  // no tour, no user
  for (size_t i : {1u, 2u}) {
    EXPECT_EQ(entered[i]["gallery_id"], json({{"string", "city-walk"}}));
    EXPECT_EQ(entered[i]["public_id"], json({{"string", "owner-7"}}));
  }
  EXPECT_EQ(entered[1]["pano_id"], json({{"string", "p-city"}}));
  EXPECT_EQ(entered[2]["pano_id"], json({{"string", "p-interior"}}));

  const auto changes = Events("ChangePano", 2);
  ASSERT_EQ(changes.size(), 2u);
  EXPECT_EQ(changes[0]["prev_pano_id"], json({{"string", landing}}));
  EXPECT_TRUE(changes[0]["gallery_id"].is_null());  // the landing pano's: none
  EXPECT_EQ(changes[1]["prev_pano_id"], json({{"string", "p-city"}}));
  EXPECT_EQ(changes[1]["gallery_id"], json({{"string", "city-walk"}}));
}

// A warp whose destination went from the library reports the fault and stays put.
TEST_F(RoadSeamsTest, AWarpToAPanoThatIsGoneSendsAWarpErrorReport) {
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  auto manager = Manager();
  const std::string landing = Viewed();
  auto warp = std::make_shared<Warp>();
  warp->Id = "w-1";
  warp->DestinationId = "gone-pano";
  warp->WarpDestinationType = WarpDestinationType::Pano;
  manager->OnWarpSelected(warp);
  const auto errors = Events("ErrorReport", 1);
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0]["additional_info"],
            json({{"string", "errorType: Warp error, errorMsg: Warp destination pano does not exist: gone-pano"
                             "[gallID: , panoId: " + landing + ", warpID: w-1]"}}));
  EXPECT_EQ(Viewed(), landing);
  EXPECT_TRUE(manager->IsReadyToLoadContent());
}

// The viewer scene follows the headset: plugged in, voice chat may start; unplugged, the
// sessions hear of it.
TEST_F(RoadSeamsTest, TheHeadsetDetectorRunsInTheViewerScene) {
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  using Link = Networking::SessionContentLink;
  int unplugged = 0;
  auto key = Link::E_HeadsetUnplugged.Add([&] { ++unplugged; });
  native::android::SetHeadsetPlugged(1);
  EXPECT_TRUE(StepWithin([] { return Link::IsHeadsetPlugged(); }, std::chrono::seconds(10)));
  native::android::SetHeadsetPlugged(0);
  EXPECT_TRUE(StepWithin([&] { return unplugged == 1; }, std::chrono::seconds(10)));
  EXPECT_FALSE(Link::IsHeadsetPlugged());
  native::android::SetHeadsetPlugged(-1);
  Link::E_HeadsetUnplugged.Remove(key);
}

// The burger's gyro icon shows the setting, switched from the burger or from the HUD.
TEST_F(RoadSeamsTest, TheBurgersGyroIconFollowsTheGyroSetting) {
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  auto button = engine::FindObject("Burger_gyro", true);
  ASSERT_TRUE(button);
  auto gyro = button->GetComponent<Varnok::CBDBurgerMenuButton>();
  ASSERT_TRUE(gyro);
  auto setting = [] { return Varnok::SettingsManager::CurrentUserSettings()->GyroEnabled(); };
  const bool before = setting();
  Varnok::BurgerMenuCBD::CallAction("gyro", gyro.get());
  Step();
  EXPECT_NE(setting(), before);
  EXPECT_EQ(gyro->IconShowsEnableState, setting());
  auto hudSwitch = engine::FindObject("GyroToggle", true);
  ASSERT_TRUE(hudSwitch && hudSwitch->GetComponent<Varnok::CustomToggle>());
  hudSwitch->GetComponent<Varnok::CustomToggle>()->Toggle();
  Step();
  EXPECT_EQ(setting(), before);
  EXPECT_EQ(gyro->IconShowsEnableState, setting());
}

// A gyroscope switched off at an earlier run shows as off from the launch on.
TEST_F(RoadSeamsTest, AStoredGyroscopeOffShowsTheDisabledIconAtLaunch) {
  engine::files::CreateDirectories(data);
  ASSERT_TRUE(engine::files::WriteAllText(data + "/" + Varnok::UserSettings::FileName, R"({"_gyroEnabled":false})"));
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  ASSERT_FALSE(Varnok::SettingsManager::CurrentUserSettings()->GyroEnabled());
  auto button = engine::FindObject("Burger_gyro", true);
  ASSERT_TRUE(button);
  auto gyro = button->GetComponent<Varnok::CBDBurgerMenuButton>();
  ASSERT_TRUE(gyro);
  EXPECT_FALSE(gyro->IconShowsEnableState);
  ASSERT_TRUE(gyro->ButtonImage);
  EXPECT_EQ(gyro->ButtonImage->sprite, gyro->DisableIcon);
}

// Flat mode started while a pano is on screen brings the burger menu back.
TEST_F(RoadSeamsTest, StartingFlatModeEnablesTheBurgerMenu) {
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("Tile_courtyard")));
  ASSERT_TRUE(StepWithin([] { return Viewed() == "courtyard" && !Varnok::HUDController::IsHUDOpen; }));
  auto menu = Varnok::BurgerMenuCBD::Instance();
  ASSERT_TRUE(menu);
  menu->Disable();
  ASSERT_FALSE(menu->gameObject()->activeSelf());
  auto temp = engine::FindObjectOfType<Varnok::Temp>();
  ASSERT_TRUE(temp);
  temp->StartXR(false);
  EXPECT_TRUE(StepWithin([&] { return menu->gameObject()->activeSelf(); }, std::chrono::seconds(10)));
  EXPECT_FALSE(Varnok::Temp::_VRMode);
}

// VR mode chosen, a tile opened: once the HUD closes the head looks at the tile's warp
// through the stereo pair; the pano reticle shows over it and the flat-mode centre cursor
// is gone. The back key opens the HUD again, which leaves VR.
TEST_F(RoadSeamsTest, InVRModeThePanoReticleShowsOverAWarpAndTheBackKeyLeavesVR) {
  ASSERT_NO_FATAL_FAILURE(OpenViewer());
  auto hud = Varnok::HUDController::Instance();
  ASSERT_TRUE(hud->CBDVRController);
  hud->CBDVRController->EnterVR();
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("Tile_courtyard")));
  ASSERT_TRUE(StepWithin([] {
    return Viewed() == "courtyard" && Varnok::Temp::_VRMode && Varnok::InputManagement::InputManager::CBD_VRMode;
  }));
  auto cursor = engine::FindObject("NonVRCenterCursor", true);
  auto reticleObject = engine::FindObject("PanoPointer", true);
  ASSERT_TRUE(cursor && reticleObject);
  auto reticle = reticleObject->GetComponent<Varnok::Pano::Pointer>();
  ASSERT_TRUE(reticle && reticle->pointerImage());
  // The courtyard's street warp, a little below the landing direction, brought to where the
  // head's pointer rests.
  auto laser = Varnok::InputManagement::LaserPointer::Instance();
  ASSERT_TRUE(laser);
  // The head at the courtyard's landing angle (70 degrees), the laser along it.
  ASSERT_TRUE(StepWithin([&] { return laser->PointerRay.direction.x > 0.9f; }, std::chrono::seconds(10)));
  std::shared_ptr<engine::Object> warp, catcher;
  for (auto& view : engine::FindObjectsOfType<Varnok::Pano::WarpViewObject>())
    if (view->gameObject()->activeInHierarchy()) {
      warp = view->gameObject()->parent();
      catcher = view->cursorCatcherTransform;  // what the laser's ray hits
    }
  ASSERT_TRUE(warp && catcher) << "no warp shown";
  const engine::Ray ray = laser->PointerRay;
  warp->SetRotation(glm::quatLookAtLH(-ray.direction, glm::vec3(0, 1, 0)));
  // The catcher's centre on the ray.
  glm::vec3 corners[4];
  engine::ui::RectTransform::Of(catcher)->WorldCorners(corners);
  warp->SetPosition(warp->position() + ray.origin + ray.direction * 2.3f - (corners[0] + corners[3]) * 0.5f);
  EXPECT_TRUE(StepWithin(
      [&] {
        return reticle->isVisible() && reticle->_canvasGroup->alpha >= 0.99f && reticle->pointerImage()->alpha() >= 0.99f;
      },
      std::chrono::seconds(10)))
      << "laser over something: " << Varnok::InputManagement::LaserPointer::IsOverObject << ", reticle shown: "
      << reticle->isVisible() << ", alpha " << reticle->_canvasGroup->alpha << " x " << reticle->pointerImage()->alpha();
  EXPECT_FALSE(cursor->activeInHierarchy());

  engine::Input::QueueKey(engine::KeyCode::Escape, true);
  Step();
  engine::Input::QueueKey(engine::KeyCode::Escape, false);
  EXPECT_TRUE(StepWithin([] {
    return Varnok::HUDController::IsHUDOpen && !Varnok::InputManagement::InputManager::CBD_VRMode;
  }, std::chrono::seconds(10)));
}

// The splash scene's link receiver: once the platform's dependency check finds its
// services, the platform analytics collects only with the user's consent, given before or
// when the question is answered.
class PlatformCollectionTest : public ScenesTest {
 protected:
  void Start(bool services, std::optional<bool> answeredBefore) {
    engine::platform::PlatformAnalytics::SetDependenciesAvailable(services);
    if (answeredBefore) {
      engine::files::CreateDirectories(data);
      ASSERT_TRUE(engine::files::WriteAllBytes(Varnok::AnalyticsConsentController::ConsentFilepath(),
                                               {static_cast<uint8_t>(*answeredBefore ? 1 : 0)}));
    }
    engine::SceneManager::LoadScene(scenes::kSplash);
    ASSERT_TRUE(StepWithin([] { return Varnok::DynamicLinkInvitesController::Initialized; }));
    Step(2);
  }
  void TearDown() override {
    engine::platform::PlatformAnalytics::Reset();
    ScenesTest::TearDown();
  }
  static bool Collecting() { return engine::platform::PlatformAnalytics::AnalyticsCollectionEnabled(); }
};

TEST_F(PlatformCollectionTest, ConsentGivenBeforeSwitchesCollectionOn) {
  ASSERT_NO_FATAL_FAILURE(Start(true, true));
  EXPECT_TRUE(Collecting());
}

TEST_F(PlatformCollectionTest, WithoutThePlatformsServicesNothingCollectsEvenWithConsent) {
  ASSERT_NO_FATAL_FAILURE(Start(false, true));
  EXPECT_FALSE(Collecting());
}

TEST_F(PlatformCollectionTest, CollectionFollowsTheAnswerToTheConsentQuestion) {
  ASSERT_NO_FATAL_FAILURE(Start(true, std::nullopt));
  EXPECT_FALSE(Collecting());
  ASSERT_TRUE(StepWithin([] { return engine::FindObject("ConsentYesButton") != nullptr; }));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("ConsentYesButton")));
  EXPECT_TRUE(StepWithin([] { return Collecting(); }, std::chrono::seconds(10)));
}

}  // namespace
