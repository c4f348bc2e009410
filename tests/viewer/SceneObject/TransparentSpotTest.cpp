// Transparent spots on a blank engine: the collider each outline becomes, what pointing at
// and pressing it does (use on a release within 5 px, no use after a swipe or an exit, one
// use per 3 s across all spots), the label, and where a used spot leads. The scene test
// taps a spot at the right side of the sphere through the event system and the physics
// raycaster, as a finger on the phone does.
#include "OverlayFixture.h"
#include "support/LogCapture.h"

#include <cmath>

#include "engine/Layers.h"
#include "engine/platform/Browser.h"
#include "engine/render/Camera.h"
#include "engine/ui/Physics.h"
#include "foundation/Extensions/Extensions.h"
#include "viewer/SceneObject/TransparentSpotManager.h"
#include "viewer/Viewer/DepthmapViewer2D.h"

namespace {

using Varnok::Pano::TransparentSpotManager;
using Varnok::Pano::TransparentSpotView;
using SpotPtr = std::shared_ptr<TransparentSpot>;

template <class T = TransparentSpot>
std::shared_ptr<T> MakeSpot(const std::string& id, std::vector<glm::vec2> outline, const std::string& label = "",
                            const std::string& destination = "", const std::string& link = "") {
  auto s = std::make_shared<T>();
  s->Id = id;
  s->Label = label;
  s->DestinationId = destination;
  s->DestinationType = destination.empty() ? WarpDestinationType::Undefined : WarpDestinationType::Pano;
  s->Hyperlink = link;
  s->Points.emplace();
  s->LonMin = s->LatMin = 1e9f;
  s->LonMax = s->LatMax = -1e9f;
  for (auto p : outline) {
    s->Points->push_back({"", 0, p.x, p.y});
    s->LonMin = std::min(s->LonMin, p.x);
    s->LonMax = std::max(s->LonMax, p.x);
    s->LatMin = std::min(s->LatMin, p.y);
    s->LatMax = std::max(s->LatMax, p.y);
  }
  return s;
}

std::vector<glm::vec2> Box(float lon0, float lon1, float lat0, float lat1) {
  return {{lon0, lat0}, {lon1, lat0}, {lon1, lat1}, {lon0, lat1}};
}

overlaytest::PanoPtr PanoWithSpots(const std::string& id, std::vector<SpotPtr> spots,
                                   std::vector<std::shared_ptr<TransparentPublicSpot>> publicSpots = {},
                                   std::vector<std::shared_ptr<DepthmapTransparentSpot>> depthSpots = {}) {
  auto pano = std::make_shared<Varnok::Pano::Pano>(id, std::nullopt, Varnok::Pano::PanoType::SphericalMonoStandard,
                                                   nullptr, nullptr, nullptr, nullptr, false,
                                                   Varnok::Pano::ContentAttribute::Hidden);
  pano->TransparentSpots = std::make_shared<std::vector<SpotPtr>>(std::move(spots));
  pano->TransparentPublicSpots = std::make_shared<std::vector<std::shared_ptr<TransparentPublicSpot>>>(publicSpots);
  pano->DepthmapTransparentSpots = std::make_shared<std::vector<std::shared_ptr<DepthmapTransparentSpot>>>(depthSpots);
  pano->Setup();
  return pano;
}

glm::vec3 Towards(float longitude, float latitude) {
  return Varnok::Vector3Extensions::CylindricalToCartesian({longitude, latitude, 1.0f});
}

class TransparentSpotTest : public overlaytest::OverlayTest {
 protected:
  void SetUp() override {
    OverlayTest::SetUp();
    TransparentSpotView::ResetStatics();
    engine::platform::Browser::SetOpener([this](const std::string& url) { opened.push_back(url); });
    engine::platform::Frame::Install();  // the pointer reaches engine::Input each frame
    manager = std::make_unique<TransparentSpotManager>();
    manager->E_OnTransparentSpotClicked += [this](const SpotPtr& spot) { used.push_back(spot->Id); };
    Step();  // engine time starts past zero
  }
  void TearDown() override {
    manager.reset();
    TransparentSpotView::ResetStatics();
    engine::platform::Browser::Reset();
    engine::platform::Frame::Uninstall();
    OverlayTest::TearDown();
  }
  void Show(const overlaytest::PanoPtr& pano) {
    manager->SetupTransparentSpotsByConstellation(pano->Constellation);
    manager->EnableActiveSpots();
  }
  std::shared_ptr<TransparentSpotView> ViewOf(const std::string& id) {
    for (auto& v : manager->activeSpots())
      if (v->sceneElement && v->sceneElement->Id == id) return v;
    return nullptr;
  }
  static std::shared_ptr<Varnok::Pano::TransparentSpotCollider> Handler(const std::shared_ptr<TransparentSpotView>& v) {
    return v->collider->GetComponent<Varnok::Pano::TransparentSpotCollider>();
  }
  // The collider hit by a ray from the sphere's centre.
  static std::shared_ptr<engine::Object> HitAt(float longitude, float latitude) {
    auto hit = engine::ui::Physics::Raycast({glm::vec3(0.0f), Towards(longitude, latitude)}, 100,
                                            engine::LayerMask::GetMask({"TransparentSpot"}));
    return hit && hit->collider ? hit->collider->gameObject() : nullptr;
  }
  // A press on a spot's collider at pixel `at`, then the pointer moved to `to`.
  void Press(const std::shared_ptr<TransparentSpotView>& view, glm::vec2 at) {
    engine::Input::QueuePointerDown(at);
    Step();
    engine::ui::PointerEventData data;
    data.position = at;
    Handler(view)->OnPointerDown(data);
  }
  void MoveTo(glm::vec2 to) {
    engine::Input::QueuePointerMove(to);
    Step();
  }
  void Release(const std::shared_ptr<TransparentSpotView>& view, bool alsoExit = false) {
    engine::Input::QueuePointerUp(engine::Input::mousePosition());
    engine::ui::PointerEventData data;
    Handler(view)->OnPointerUp(data);
    if (alsoExit) Handler(view)->OnPointerExit(data);
    Step(2);
  }

  std::unique_ptr<TransparentSpotManager> manager;
  std::vector<std::string> opened, used;
};

TEST_F(TransparentSpotTest, OutlinesAtAnyLongitudeBecomeCollidersHitOnlyInsideThem) {
  auto hall = PanoWithSpots("hall", {});
  auto front = MakeSpot("front", Box(-10, 10, -5, 15), "Door", "hall");
  auto side = MakeSpot("side", Box(82, 98, -20, 10), "Kitchen", "hall");
  auto seam = MakeSpot("seam", {{170, -10}, {-170, -10}, {-170, 10}, {170, 10}}, "Back", "hall");
  auto oblique = MakeSpot("oblique", {{-95, -30}, {-70, -25}, {-75, 5}, {-100, 0}}, "Window", "hall");
  auto pano = PanoWithSpots("yard", {front, side, seam, oblique});
  overlaytest::Link({pano, hall});
  Show(pano);
  ASSERT_EQ(manager->activeSpots().size(), 4u);
  Step();

  struct Probe {
    float lon, lat;
    const char* expected;  // collider owner, or none
  } probes[] = {{0, 5, "front"},      {-9, -4, "front"},  {90, 0, "side"},     {96, -18, "side"},  {84, 8, "side"},
                {180, 0, "seam"},     {-175, 5, "seam"},  {175, -8, "seam"},   {-85, -12, "oblique"},
                {0, 30, nullptr},     {90, 20, nullptr},  {100, 0, nullptr},   {160, 0, nullptr},  {-90, 20, nullptr},
                {-60, -10, nullptr}};
  for (auto& p : probes) {
    auto hit = HitAt(p.lon, p.lat);
    std::string owner;
    for (auto& v : manager->activeSpots())
      if (hit && v->collider == hit) owner = v->sceneElement->Id;
    EXPECT_EQ(owner, p.expected ? p.expected : "") << "at " << p.lon << ", " << p.lat;
  }
  // Across the seam the centre and the label sit at longitude 180.
  EXPECT_TRUE(seam->Crosses180Deg);
  EXPECT_FLOAT_EQ(seam->Longitude(), 180);
  const auto label = ViewOf("seam")->Position();
  EXPECT_FLOAT_EQ(label.x, 180);
  EXPECT_FLOAT_EQ(label.y, -10);
  EXPECT_EQ(HitAt(180, 0)->layer, engine::LayerMask::NameToLayer("TransparentSpot"));
}

TEST_F(TransparentSpotTest, AReleaseWithinFivePixelsUsesTheSpotOncePerThreeSeconds) {
  auto hall = PanoWithSpots("hall", {});
  auto kitchen = PanoWithSpots("kitchen", {});
  auto door = MakeSpot("door", Box(-10, 10, -10, 10), "Hall", "hall");
  auto arch = MakeSpot("arch", Box(40, 60, -10, 10), "Kitchen", "kitchen");
  auto pano = PanoWithSpots("yard", {door, arch});
  overlaytest::Link({pano, hall, kitchen});
  Show(pano);
  auto doorView = ViewOf("door"), archView = ViewOf("arch");

  // Within 5 px: used.
  Press(doorView, {200, 200});
  MoveTo({203, 204});
  EXPECT_TRUE(used.empty());
  Release(doorView);
  EXPECT_EQ(used, (std::vector<std::string>{"door"}));

  // Another spot within 3 s: ignored, the cool-down is shared.
  Step(20);  // 1 s
  Press(archView, {100, 100});
  Release(archView);
  EXPECT_EQ(used.size(), 1u);

  // After 3 s it works again; a release seen in the same frame as an exit still counts.
  Step(45);
  Press(archView, {100, 100});
  Release(archView, true);
  EXPECT_EQ(used, (std::vector<std::string>{"door", "arch"}));
  EXPECT_EQ(arch->DestinationPano.lock(), kitchen);
}

TEST_F(TransparentSpotTest, ASwipeOrLeavingTheSpotBeforeTheReleaseCancelsIt) {
  auto hall = PanoWithSpots("hall", {});
  auto door = MakeSpot("door", Box(-10, 10, -10, 10), "Hall", "hall");
  auto pano = PanoWithSpots("yard", {door});
  overlaytest::Link({pano, hall});
  Show(pano);
  auto view = ViewOf("door");

  Press(view, {200, 200});
  MoveTo({204, 204});  // 5.66 px
  Release(view);
  Press(view, {200, 200});
  engine::ui::PointerEventData data;
  Handler(view)->OnPointerExit(data);
  Step();
  Release(view);
  EXPECT_TRUE(used.empty());
  // Neither started the cool-down.
  Press(view, {200, 200});
  Release(view);
  EXPECT_EQ(used, (std::vector<std::string>{"door"}));
}

TEST_F(TransparentSpotTest, WhatASpotOffersFollowsItsLabelDestinationAndLink) {
  auto hall = PanoWithSpots("hall", {});
  auto linkOnly = MakeSpot("link", Box(-10, 10, -10, 10), "", "", "https://example.org/menu");
  auto bare = MakeSpot("bare", Box(20, 30, -10, 10));
  auto labelOnly = MakeSpot("label", Box(40, 60, -10, 10), "Fresco");
  auto leading = MakeSpot("lead", Box(70, 80, -10, 10), "", "hall");
  auto pano = PanoWithSpots("yard", {linkOnly, bare, labelOnly, leading});
  overlaytest::Link({pano, hall});
  auto input = engine::Object::Create("Input")->AddComponent<Varnok::InputManagement::InputManager>();
  Show(pano);

  // Nothing to show and nowhere to lead: the collider is off. A link alone is enough.
  EXPECT_FALSE(ViewOf("bare")->meshCollider()->enabled());
  EXPECT_TRUE(ViewOf("link")->meshCollider()->enabled());
  EXPECT_TRUE(ViewOf("label")->meshCollider()->enabled());

  // Dwelling is for spots that lead somewhere, with or without a label.
  EXPECT_TRUE(ViewOf("link")->imageFillProgressor->isActive());
  EXPECT_TRUE(ViewOf("lead")->imageFillProgressor->isActive());
  EXPECT_FALSE(ViewOf("label")->imageFillProgressor->isActive());

  // A label without destination shows on hover and lets swipes through.
  auto label = ViewOf("label");
  EXPECT_TRUE(label->LabelObject->activeSelf());
  EXPECT_FALSE(ViewOf("lead")->LabelObject->activeSelf());
  label->OnPointerEnter();
  EXPECT_TRUE(input->SwipeOnTransparentSpotEnabled);
  Step();
  EXPECT_EQ(label->animator->currentState(), "Highlighted");
  label->OnPointerExit();
  EXPECT_FALSE(input->SwipeOnTransparentSpotEnabled);
  Step();
  EXPECT_EQ(label->animator->currentState(), "Normal");
  ViewOf("lead")->OnPointerEnter();
  EXPECT_FALSE(input->SwipeOnTransparentSpotEnabled);

  // The link opens unchanged and leads nowhere else; a label alone leads nowhere.
  ViewOf("link")->UseTransparentSpot();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/menu"}));
  Step(61);
  label->UseTransparentSpot();
  EXPECT_TRUE(used.empty());
  // A full dwell uses a spot.
  Step(61);
  ViewOf("lead")->imageFillProgressor->E_OnProgressFilled();
  EXPECT_EQ(used, (std::vector<std::string>{"lead"}));
}

TEST_F(TransparentSpotTest, OnlyWebAddressesAreOpened) {
  auto spot = MakeSpot("link", Box(-10, 10, -10, 10), "", "", "example.org/menu");
  Show(PanoWithSpots("yard", {spot}));
  ViewOf("link")->UseTransparentSpot();
  EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/menu"}));
  EXPECT_FALSE(engine::platform::Browser::OpenURL("file:///etc/passwd"));
  EXPECT_EQ(opened.size(), 1u);
  EXPECT_TRUE(engine::platform::Browser::IsWebAddress("HTTPS://example.org"));
  EXPECT_FALSE(engine::platform::Browser::IsWebAddress("javascript:alert(1)"));
  EXPECT_FALSE(engine::platform::Browser::IsWebAddress("https://a.org/\nx"));
}

TEST_F(TransparentSpotTest, DepthMapAndPublicSpotsPrepareTheirDestination) {
  auto hall = PanoWithSpots("hall", {});
  auto depth = MakeSpot<DepthmapTransparentSpot>("depth", Box(-10, 10, -10, 10), "Ignored", "hall");
  depth->OffsetX = 0.5f;
  depth->OffsetZ = -2;
  depth->TransitionTime = 1.5f;
  auto pub = MakeSpot<TransparentPublicSpot>("public", Box(40, 60, -10, 10), "Square", "hall");
  pub->LandingAngle = 90;
  auto pano = PanoWithSpots("yard", {}, {pub}, {depth});
  overlaytest::Link({pano, hall});
  Show(pano);
  ASSERT_EQ(manager->activeSpots().size(), 2u);
  EXPECT_EQ(manager->activeSpots()[0]->sceneElement, depth);  // depth-map spots before public ones

  auto depthView = ViewOf("depth");
  EXPECT_TRUE(depthView->IsDepthmapSpot);
  EXPECT_EQ(depthView->Label->text, "");
  depthView->OnPointerEnter();
  Step();
  EXPECT_NE(depthView->animator->currentState(), "Highlighted");
  depthView->UseTransparentSpot();
  EXPECT_EQ(Varnok::Pano::DepthmapSubviewer2D::Transition3DOffset, glm::vec2(0.5f, -2));
  EXPECT_FLOAT_EQ(Varnok::Pano::DepthmapViewer2D::FadeTimeOverride, 1.5f);

  Step(61);
  ViewOf("public")->UseTransparentSpot();
  EXPECT_FLOAT_EQ(hall->GetLandingAngleOverride(), 90);
  EXPECT_EQ(used, (std::vector<std::string>{"depth", "public"}));
  Varnok::Pano::DepthmapSubviewer2D::Transition3DOffset = {0, 0};
  Varnok::Pano::DepthmapViewer2D::FadeTimeOverride = -1;
}

TEST_F(TransparentSpotTest, ASpotThatCannotBeShownIsSkippedWithALogLine) {
  testsupport::LogCapture log;
  auto good = MakeSpot("good", Box(-10, 10, -10, 10), "Hall");
  auto line = MakeSpot("line", {{20, 0}, {30, 0}}, "Broken");
  auto after = MakeSpot("after", Box(70, 80, -10, 10), "Kept");
  auto pano = PanoWithSpots("yard", {good, line, after});
  Show(pano);
  ASSERT_EQ(manager->activeSpots().size(), 2u);
  EXPECT_EQ(ViewOf("after")->Label->text, "Kept");
  EXPECT_TRUE(log.Contains(engine::LogLevel::Warning, "transparent spot line not shown"));

  // A label too long for its rect is cut with "..."; one of 5 characters that still does
  // not fit fails that spot alone.
  auto longName = MakeSpot("long2", Box(-10, 10, -10, 10), std::string(80, 'W'));
  Show(PanoWithSpots("yard2", {longName}));
  ASSERT_EQ(manager->activeSpots().size(), 1u);
  const std::string text = ViewOf("long2")->Label->text;
  EXPECT_LT(text.size(), 80u);
  EXPECT_EQ(text.substr(text.size() - 3), "...");
  // Colliders of removed spots go with them.
  Show(PanoWithSpots("empty", {}));
  Step(2);
  EXPECT_EQ(HitAt(0, 0), nullptr);
}

// A finger taps a spot at the right side of the sphere: the event system's physics ray
// from the camera hits the collider and the spot leads to its destination.
TEST_F(TransparentSpotTest, ATapOnASpotAtTheSideLeadsToItsDestination) {
  engine::platform::Frame::Install();
  auto es = engine::Object::Create("EventSystem");
  es->AddComponent<engine::ui::EventSystem>();
  es->AddComponent<Varnok::HaxInputModule>();
  auto eye = engine::Object::Create("Eye");
  eye->localRotation = glm::quatLookAtLH(glm::vec3(1, 0, 0), glm::vec3(0, 1, 0));
  auto camera = eye->AddComponent<engine::render::Camera>();
  auto raycaster = eye->AddComponent<engine::ui::PhysicsRaycaster>();
  raycaster->camera = camera;
  raycaster->eventMask = engine::LayerMask::GetMask({"TransparentSpot"});
  manager = std::make_unique<TransparentSpotManager>(raycaster);
  manager->E_OnTransparentSpotClicked += [this](const SpotPtr& spot) { used.push_back(spot->Id); };

  auto hall = PanoWithSpots("hall", {});
  auto pano = PanoWithSpots("yard", {MakeSpot("side", Box(84, 96, -8, 8), "Hall", "hall")});
  overlaytest::Link({pano, hall});
  Show(pano);
  EXPECT_TRUE(raycaster->enabled());
  engine::platform::ScriptPlayer::SetCurrent(std::make_shared<engine::platform::ScriptPlayer>(
      engine::platform::ScriptPlayer::Parse("0 tap 200 200\n0.5 tap 20 20\n4 tap 200 200")));
  Step(5);
  EXPECT_EQ(used, (std::vector<std::string>{"side"}));
  Step(20);  // the tap beside the spot does nothing
  EXPECT_EQ(used.size(), 1u);
  Step(80);
  EXPECT_EQ(used.size(), 2u);
  Show(PanoWithSpots("empty", {}));
  EXPECT_FALSE(raycaster->enabled());
  engine::platform::Frame::Uninstall();
}

}  // namespace
