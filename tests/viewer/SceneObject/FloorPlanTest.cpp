// The floor-plan panel on a blank engine with its marker template: markers at the anchors
// computed from each warp's longitude and latitude over the plan picture, opening and
// closing with their fades (also looking straight up, and during a closing fade), the
// back key, markers that lead to their warp, and names spoken to the voice assistant.
#include "OverlayFixture.h"
#include "support/LogCapture.h"
#include "support/TempDir.h"

#include <glm/gtc/quaternion.hpp>

#include "records/Remote/RemoteMiniMap.h"
#include "engine/Assets.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "input/InputManagement/VirtualButtonController.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "viewer/content_model/MiniMap.h"
#include "viewer/content_model/Picture.h"

namespace {

using Varnok::Pano::FloorPlanViewer;
using Varnok::Pano::FloorPlanWarp;

// Longitude and latitude map to 0..1 across the picture, with 0 at the centre, and the result is
// then squeezed to where the picture lies in the rect. With c = pictureAspect / rectAspect, c
// above 1 divides the vertical offset by c and c below 1 multiplies the horizontal one. For {180,
// 0, 0.5, 1}, c is 0.5 and x = 0.5 + 0.5 * 0.5 = 0.75. Values out of range, such as longitude 200,
// end at the edge.
TEST(FloorPlanAnchorTest, MarkersAreAnchoredFromLongitudeAndLatitude) {
  struct Case {
    float lon, lat, pictureAspect, rectAspect;
    glm::vec2 expected;
  } cases[] = {
      {0, 0, 1, 1, {0.5f, 0.5f}},      {-180, 0, 1, 1, {0, 0.5f}},      {200, 0, 1, 1, {1, 0.5f}},
      {0, 90, 2, 1, {0.5f, 0.75f}},    {0, -90, 2, 1, {0.5f, 0.25f}},   {180, 0, 0.5f, 1, {0.75f, 0.5f}},
      {90, 45, 2, 2, {0.75f, 0.75f}},  {-90, -100, 1, 2, {0.375f, 0}},
  };
  for (auto& c : cases) {
    const glm::vec2 uv = FloorPlanWarp::MarkerAnchor(c.lon, c.lat, c.pictureAspect, c.rectAspect);
    EXPECT_NEAR(uv.x, c.expected.x, 1e-5f) << c.lon << "," << c.lat;
    EXPECT_NEAR(uv.y, c.expected.y, 1e-5f) << c.lon << "," << c.lat;
  }
}

TEST(FloorPlanAnchorTest, ThePanelStandsWhereTheBodyFaces) {
  // Takes degrees and builds the head rotation from them, with no roll.
  auto dir = [](float pitch, float yaw) {
    return FloorPlanViewer::PanelDirection(glm::quat(glm::radians(glm::vec3(pitch, yaw, 0))));
  };
  const glm::vec3 ahead = dir(0, 0);
  EXPECT_NEAR(glm::length(ahead), 1, 1e-5f);
  EXPECT_NEAR(ahead.y, 0, 1e-5f);
  // At 90 degrees up or down the view direction has no horizontal part left, so simply flattening
  // it would give no direction at all. A dot product of 1 between unit vectors means that the
  // panel direction ignores the pitch.
  for (float pitch : {-90.0f, 90.0f, -60.0f, 30.0f}) {
    const glm::vec3 d = dir(pitch, 0);
    EXPECT_NEAR(glm::dot(d, ahead), 1, 1e-4f) << "pitch " << pitch;
  }
  const glm::vec3 right = dir(-90, 90);  // straight up while turned by 90 degrees
  EXPECT_NEAR(glm::dot(right, dir(0, 90)), 1, 1e-4f);
}

// Builds the panel by hand: a head, a canvas with the plan image, and the viewer wired to them.
// Its two events are recorded in lists, so tests can check both what was raised and in what order.
class FloorPlanTest : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    head = engine::Object::Create("Head");
    head->localPosition = {0, 1.5f, 0};
    canvas = engine::Object::Create("FloorplanCanvas");
    auto plan = engine::Object::Create("Plan", canvas);
    // The rect is 800 by 400, an aspect of 2, which the expected anchors below depend on.
    engine::ui::RectTransform::Of(plan)->SetRect({-400, -200}, {800, 400});
    planImage = plan->AddComponent<engine::ui::SpriteImage>();
    plan->AddComponent<engine::ui::CanvasGroup>()->alpha = 0;
    auto object = engine::Object::Create("FloorPlanViewer");
    // The object stays inactive while the component is added and its fields are set, so that it
    // becomes active with the canvas, image and head already in place.
    object->SetActive(false);
    viewer = object->AddComponent<FloorPlanViewer>();
    viewer->m_FloorplanCanvas = canvas;
    viewer->m_planImage = planImage;
    viewer->m_headTransform = head;
    object->SetActive(true);
    viewer->E_WarpSelected += [this](const std::shared_ptr<Warp>& w) { selected.push_back(w->Id); };
    viewer->E_OnFloorplanSet += [this](bool set) { setEvents.push_back(set); };
  }
  void TearDown() override {
    // The back key and the burger menu keep static state that would carry over into the next test.
    // It is reset before the base class tears down the engine.
    Varnok::InputManagement::BackButtonController::ResetStatics();
    Varnok::BurgerMenuCBD::Reset();
    OverlayTest::TearDown();
  }
  // A plan whose picture is a width x height texture, with these warps.
  std::shared_ptr<Varnok::Pano::MiniMap> Plan(const std::string& id, int width, int height,
                                              std::vector<std::shared_ptr<Warp>> warps) {
    RemoteMiniMap record;
    record.Id = id;
    record.Content.Id = id + ".jpg";
    auto map = std::make_shared<Varnok::Pano::MiniMap>(record, dir.path() + "/");
    // The texture is set directly, so no picture file has to exist; its width and height supply
    // the aspect used for the anchors.
    map->Image->SetTexture(std::make_shared<engine::render::Texture2D>(width, height, engine::render::TextureFormat::RGBA32, false));
    map->Warps = std::move(warps);
    return map;
  }
  // Finds a marker by warp id and returns null when the plan has none for it, so callers must name
  // a warp that was given a marker.
  std::shared_ptr<FloorPlanWarp> Marker(const std::string& warpId) {
    for (auto& m : viewer->m_warps)
      if (m->m_warp->Id == warpId) return m;
    return nullptr;
  }

  testsupport::TempDir dir;
  std::shared_ptr<engine::Object> head, canvas;
  std::shared_ptr<engine::ui::SpriteImage> planImage;
  std::shared_ptr<FloorPlanViewer> viewer;
  std::vector<std::string> selected;
  std::vector<bool> setEvents;
};

TEST_F(FloorPlanTest, MarkersSitAtTheirAnchorsAndLeadToTheirWarps) {
  testsupport::LogCapture log;
  auto kitchen = overlaytest::MakeWarp("w-kitchen", "Kitchen", "kitchen", 90, 45);
  auto hall = overlaytest::MakeWarp("w-hall", "", "hall", 0, 0);
  auto wide = overlaytest::MakeWarp("w-wide", "WWWWW", "x", 0, 0);
  // Sixty wide letters cannot fit the label, so this name has to be shortened.
  auto cut = overlaytest::MakeWarp("w-cut", std::string(60, 'M'), "y", -90, 0);
  // A 4:1 picture in the 2:1 rect: c = 2.
  viewer->SetPlan(Plan("plan", 400, 100, {kitchen, hall, cut}));
  EXPECT_EQ(setEvents, (std::vector<bool>{true}));
  ASSERT_EQ(viewer->m_warps.size(), 3u);
  auto rect = engine::ui::RectTransform::Of(Marker("w-kitchen")->gameObject());
  EXPECT_NEAR(rect->anchorMin.x, 0.75f, 1e-5f);
  // Anchors count from the top here, so the value is flipped. Latitude 45 gives 0.75, halving its
  // offset for c = 2 gives 0.625, and 1 - 0.625 = 0.375.
  EXPECT_NEAR(rect->anchorMin.y, 1 - ((0.75f - 0.5f) / 2 + 0.5f), 1e-5f);  // from the top
  // Equal minimum and maximum anchors pin the marker to a point, so it does not stretch with the
  // plan.
  EXPECT_EQ(rect->anchorMin, rect->anchorMax);
  // With no name to show, the label's parent is switched off, not just the text.
  EXPECT_FALSE(Marker("w-hall")->m_nameLabel->gameObject()->parent()->activeSelf());
  const std::string cutName = Marker("w-cut")->m_nameLabel->text;
  EXPECT_EQ(cutName.substr(cutName.size() - 3), "...");

  // Using a marker raises the warp; its dwell stays off for 1.5 s, a click still works.
  viewer->Open();
  auto marker = Marker("w-kitchen");
  marker->UseWarp();
  EXPECT_EQ(selected, (std::vector<std::string>{"w-kitchen"}));
  EXPECT_FALSE(marker->m_pointFillProgressor->isActive());
  // These 20 steps still fall within the 1.5 s pause; the further 40 after the click lead past it.
  Step(20);
  EXPECT_FALSE(marker->m_pointFillProgressor->isActive());
  marker->m_button->onClick();
  EXPECT_EQ(selected.size(), 2u);
  Step(40);
  EXPECT_TRUE(marker->m_pointFillProgressor->isActive());

  // The same plan again changes nothing; another plan replaces the markers.
  viewer->SetPlan(viewer->_currentMiniMap);
  EXPECT_EQ(setEvents.size(), 1u);
  viewer->SetPlan(Plan("plan2", 100, 100, {wide}));
  // Replacing one plan by another raises true again, with no false in between.
  EXPECT_EQ(setEvents, (std::vector<bool>{true, true}));
  Step(10);  // the old markers shrink away
  // The local variable still holds the marker component, so its object can be asked whether the
  // engine has destroyed it.
  EXPECT_FALSE(engine::IsAlive(marker->gameObject()));
  viewer->SetPlan(nullptr);
  EXPECT_EQ(setEvents, (std::vector<bool>{true, true, false}));
  EXPECT_FALSE(viewer->HasFloorplan());
}

// One marker that cannot be built must not take the others with it: it is logged and skipped, and
// the next warp still gets its marker.
TEST_F(FloorPlanTest, AMarkerWhoseNameCannotBeFittedIsLeftOut) {
  testsupport::LogCapture log;
  // A label too narrow for five letters: nothing left to cut.
  engine::Resources::RegisterTemplate("FloorPlan/NarrowLabel", [] {
    auto root = engine::Resources::Instantiate(FloorPlanWarp::templatePath);
    auto marker = root->GetComponent<FloorPlanWarp>();
    engine::ui::RectTransform::Of(marker->m_nameLabel->gameObject())->SetRect({0, 0}, {40, 26});
    return root;
  });
  // Has to be set before SetPlan, which is where the markers are made from the named template.
  viewer->m_floorplanWarpTemplate = "FloorPlan/NarrowLabel";
  viewer->SetPlan(Plan("plan", 100, 100, {overlaytest::MakeWarp("w-wide", "WWWWW", "x", 0, 0),
                                          overlaytest::MakeWarp("w-ok", "Hi", "hall", 0, 0)}));
  ASSERT_EQ(viewer->m_warps.size(), 1u);
  EXPECT_EQ(viewer->m_warps[0]->m_warp->Id, "w-ok");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "floor plan marker w-wide not shown: Invalid"));
  EXPECT_TRUE(log.Contains("FloorPlanWarp label length"));
}

TEST_F(FloorPlanTest, OpeningPlacesThePanelBeforeTheHeadAndClosingFadesItOut) {
  using Varnok::InputManagement::BackButtonController;
  viewer->Open();  // no plan: nothing
  EXPECT_FALSE(FloorPlanViewer::IsShowingFloorplan());
  viewer->SetPlan(Plan("plan", 200, 100, {overlaytest::MakeWarp("w", "Hall", "hall", 0, 0)}));
  // Setting a plan does not show it; the canvas stays hidden until Open.
  EXPECT_FALSE(canvas->activeSelf());

  // Combines the hardest pitch with a turn, so a panel placed along the view direction would end
  // up overhead and fail the checks below.
  head->localRotation = glm::quat(glm::radians(glm::vec3(-90, 90, 0)));  // straight up, turned right
  viewer->Open();
  EXPECT_TRUE(FloorPlanViewer::IsShowingFloorplan());
  EXPECT_TRUE(BackButtonController::OpenedFloorplan);
  EXPECT_TRUE(canvas->activeSelf());
  const glm::vec3 offset = canvas->position() - head->position();
  // The panel stands 0.98 from the head and, by the next check, level with it. With the body
  // turned by 90 degrees the whole distance lies along x.
  EXPECT_NEAR(glm::length(offset), 0.98f, 1e-4f);
  EXPECT_NEAR(offset.y, 0, 1e-4f);
  EXPECT_NEAR(offset.x, 0.98f, 1e-3f);  // where the body faces, not at the head
  // Twelve steps are enough for the fade to finish, so alpha has reached exactly 1.
  Step(12);
  EXPECT_FLOAT_EQ(viewer->m_planCanvasGroup->alpha, 1);

  // Closing fades out, then hides; opening during the fade keeps the panel.
  viewer->Close();
  EXPECT_FALSE(BackButtonController::OpenedFloorplan);
  // Four steps leave the closing fade unfinished, so the panel is still active when Open is called
  // again.
  Step(4);
  viewer->Open();
  // Runs well past the time the interrupted fade would have ended. If Open did not cancel it, its
  // final hide would switch the canvas off here.
  Step(12);
  EXPECT_TRUE(canvas->activeSelf());
  EXPECT_TRUE(planImage->gameObject()->activeSelf());
  EXPECT_FLOAT_EQ(viewer->m_planCanvasGroup->alpha, 1);

  // The back key closes it.
  BackButtonController::CloseFloorplanAction();
  EXPECT_FALSE(FloorPlanViewer::IsShowingFloorplan());
  Step(12);
  EXPECT_FALSE(canvas->activeSelf());
  viewer->Close();  // closed already: nothing
  EXPECT_FALSE(canvas->activeSelf());
}

TEST_F(FloorPlanTest, SpokenNamesUseTheFirstMatchingMarkerWhileOpenIgnoringCaseAsWholeWords) {
  // The marker without a name comes first in the list. Since the first match wins, a blank name
  // that matched would take over every lookup below.
  viewer->SetPlan(Plan("plan", 100, 100, {overlaytest::MakeWarp("w-n", "", "n", 5, 0),
                                          overlaytest::MakeWarp("w-h", "Hall", "h", 2, 0),
                                          overlaytest::MakeWarp("w-k", "Kitchen", "k", 0, 0),
                                          overlaytest::MakeWarp("w-g", "Garden", "g", 10, 0)}));
  EXPECT_FALSE(viewer->HandleWarpUsedByName("go to the kitchen"));  // closed
  viewer->Open();
  EXPECT_TRUE(viewer->HandleWarpUsedByName("go to the KITCHEN"));
  EXPECT_TRUE(viewer->HandleWarpUsedByName("Garden please"));
  EXPECT_FALSE(viewer->HandleWarpUsedByName("the cellar")) << "the marker without a name matches nothing";
  // The letters of "hall" do occur in "shall", and those of "kitchen" in "kitchens" below, so a
  // plain substring search would wrongly accept both.
  EXPECT_FALSE(viewer->HandleWarpUsedByName("shall we go")) << "a name inside another word is no match";
  EXPECT_FALSE(viewer->HandleWarpUsedByName("kitchens"));
  // Punctuation ends a word, so the comma after the name does not prevent the match.
  EXPECT_TRUE(viewer->HandleWarpUsedByName("the hall, please"));
  // Holds just the three accepted phrases in spoken order: neither the call made while the panel
  // was closed nor the rejected phrases raised a warp.
  EXPECT_EQ(selected, (std::vector<std::string>{"w-k", "w-g", "w-h"}));
}

TEST_F(FloorPlanTest, TheBurgerMenuButtonFollowsThePlanAndTogglesThePanel) {
  auto menuObject = engine::Object::Create("Burger");
  menuObject->SetActive(false);
  menuObject->AddComponent<engine::ui::RectTransform>();
  auto buttonObject = engine::Object::Create("floorplan", menuObject);
  auto button = buttonObject->AddComponent<Varnok::CBDBurgerMenuButton>();
  // This string ties the button to the floor plan; the calls below use the same one.
  button->command = "floorplan";
  auto menu = menuObject->AddComponent<Varnok::BurgerMenuCBD>();
  menu->_buttons = {button};
  menu->_canvasGroup = menuObject->AddComponent<engine::ui::CanvasGroup>();
  menuObject->SetActive(true);
  menu->Enable();
  Step();

  // A plan without warps still counts as a plan, so the button has to appear even though there are
  // no markers.
  viewer->SetPlan(Plan("plan", 200, 100, {}));
  EXPECT_TRUE(buttonObject->activeSelf());
  Varnok::BurgerMenuCBD::CallAction("floorplan", button.get());
  EXPECT_TRUE(FloorPlanViewer::IsShowingFloorplan());
  // The same command closes the open panel, so the button needs no separate action for it.
  Varnok::BurgerMenuCBD::CallAction("floorplan", button.get());
  EXPECT_FALSE(FloorPlanViewer::IsShowingFloorplan());
  // Taking the plan away hides the button again, so there is no entry left for a panel with
  // nothing to show.
  viewer->SetPlan(nullptr);
  EXPECT_FALSE(buttonObject->activeSelf());
}

}  // namespace
