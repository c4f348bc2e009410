// Warps in a rendered viewer scene on two sample panos: the icon is drawn where its
// longitude and latitude project to, its label shows while the centre cursor rests on it,
// and a scripted tap on it asks the content manager for its destination, which the viewer
// then shows.
#include "OverlayFixture.h"
#include "../Viewer/ViewerTestSupport.h"

#include "engine/Files.h"
#include "engine/render/Camera.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiDraw.h"

namespace {

using overlaytest::MakeWarp;
using viewertest::Rgb;

class WarpSceneTest : public viewertest::ViewerTest {
 protected:
  void SetUp() override {
    overlaytest::ResetOverlayWorld();
    ViewerTest::SetUp();
    engine::Screen::SetSize(kWidth, kHeight);
    Varnok::Pano::RegisterSceneElementTemplates();
    engine::ui::InstallUiDrawing();
    engine::platform::Frame::Install();
    auto es = engine::Object::Create("EventSystem");
    es->AddComponent<engine::ui::EventSystem>();
    es->AddComponent<Varnok::HaxInputModule>();
  }
  void TearDown() override {
    engine::platform::Frame::Uninstall();
    engine::ui::ShutdownUiDrawing();
    ViewerTest::TearDown();
    overlaytest::ResetOverlayWorld();
  }

  std::shared_ptr<Varnok::Pano::Pano> SamplePano(const std::string& id, const std::string& file,
                                                  std::vector<std::shared_ptr<Warp>> warps) {
    auto bytes = engine::files::ReadAllBytes(std::string(VIEWER_TEST_SOURCE_DIR) + "/tests/fixtures/images/" + file);
    EXPECT_TRUE(bytes.has_value()) << file;
    auto texture = Keep(std::make_shared<engine::render::Texture2D>(2, 2, engine::render::TextureFormat::RGB24, false));
    EXPECT_EQ(texture->LoadImage(*bytes), "");
    texture->Apply(false, false);
    auto picture = std::make_shared<Varnok::Pano::Picture>();
    picture->Textures = std::make_shared<std::vector<Varnok::Pano::TextureRef>>(1, texture);
    return overlaytest::MakePano(id, std::move(warps), picture);
  }

  // The frame pixel (top-left origin) that a world point projects to for the left eye.
  glm::ivec2 Project(const glm::vec3& world) const {
    const glm::vec3 p = left_->WorldToScreenPoint(world);
    return {static_cast<int>(std::lround(p.x)), kHeight - static_cast<int>(std::lround(p.y))};
  }
  glm::vec2 Pointer(const glm::vec3& world) const {
    const glm::ivec2 p = Project(world);
    return {static_cast<float>(p.x), static_cast<float>(p.y)};
  }
};

TEST_F(WarpSceneTest, WarpIconsStandWhereTheyProjectAndATapLeadsToTheDestination) {
  // Courtyard: a warp to the city a little right and below the view's centre, one behind.
  auto toCity = MakeWarp("w-city", "City", "city", 12, -8);
  auto behind = MakeWarp("w-back", "Back", "city", 180, 0);
  auto courtyard = SamplePano("courtyard", "courtyard-512.jpg", {toCity, behind});
  auto city = SamplePano("city", "city-512.jpg", {MakeWarp("w-yard", "Courtyard", "courtyard", 170, 0)});
  overlaytest::Link({courtyard, city});

  // What each pano shows straight ahead, without warps.
  rig_.manager->ViewPanoInstantly(city, true);
  const Rgb cityAhead = viewertest::PixelAt(Frame(), kWidth / 2, kHeight / 2);
  rig_.manager->ViewPanoInstantly(courtyard, true);
  auto bare = Frame();
  const glm::ivec2 iconAt = Project(toCity->Position());
  ASSERT_GT(iconAt.x, kWidth / 2);
  ASSERT_GT(iconAt.y, kHeight / 2);
  const Rgb courtyardAtIcon = viewertest::PixelAt(bare, iconAt.x, iconAt.y);
  ASSERT_FALSE(viewertest::Near(cityAhead, viewertest::PixelAt(bare, kWidth / 2, kHeight / 2), 10));

  Varnok::Pano::WarpManager warps;
  std::vector<std::string> selected;
  // The content manager's warp selection: show the destination and its warps.
  Varnok::Pano::ContentManagerLink::OnWarpSelected = [&](const std::shared_ptr<Warp>& warp) {
    selected.push_back(warp->DestinationId);
    auto destination = std::dynamic_pointer_cast<Varnok::Pano::PanoramicContent>(warp->DestinationPanoramic.lock());
    warps.SetupWarpsByConstellation(nullptr);
    rig_.manager->ViewPanoInstantly(destination, true);
    warps.SetupWarpsByConstellation(destination->Constellation);
    warps.EnableActiveWarps();
  };
  warps.SetupWarpsByConstellation(courtyard->Constellation);
  warps.EnableActiveWarps();
  ASSERT_EQ(warps.activeWarps().size(), 2u);

  auto frame = Frame();
  const Rgb icon = viewertest::PixelAt(frame, iconAt.x, iconAt.y);
  EXPECT_TRUE(viewertest::Near(icon, Rgb{0, 170, 255}, 24)) << viewertest::ToString(icon) << " at " << iconAt.x << ","
                                                           << iconAt.y << " (pano there "
                                                           << viewertest::ToString(courtyardAtIcon) << ")";
  // The warp behind the view is not drawn in front.
  EXPECT_TRUE(viewertest::Near(viewertest::PixelAt(frame, 4, 4), viewertest::PixelAt(bare, 4, 4), 6));

  // The centre cursor resting on the warp brings its label up under the icon.
  auto view = warps.activeWarps()[0];
  ASSERT_EQ(view->Warp(), toCity);
  glm::vec3 corners[4];
  engine::ui::RectTransform::Of(view->labelBackground->gameObject())->WorldCorners(corners);
  const glm::ivec2 labelAt = Project((corners[0] + corners[3]) * 0.5f);
  EXPECT_GT(labelAt.y, iconAt.y);
  const Rgb labelBefore = viewertest::PixelAt(frame, labelAt.x, labelAt.y);
  Varnok::HaxInputModule::_centerPosOverride = Pointer(toCity->Position());
  Step(30);
  const Rgb labelShown = viewertest::PixelAt(Frame(), labelAt.x, labelAt.y);
  EXPECT_FALSE(viewertest::Near(labelBefore, labelShown, 8)) << viewertest::ToString(labelShown);
  EXPECT_NEAR(view->nameLabel->alpha(), 1, 1e-6);
  EXPECT_EQ(view->labelText(), "City");

  // A scripted tap on the icon (the cursor off it, so the finger's pointer acts).
  Varnok::HaxInputModule::_centerPosOverride = {1, 1};
  Step();
  engine::platform::ScriptPlayer::SetCurrent(std::make_shared<engine::platform::ScriptPlayer>(
      engine::platform::ScriptPlayer::Parse("0 tap " + std::to_string(iconAt.x) + " " + std::to_string(iconAt.y))));
  Step(3);
  EXPECT_EQ(selected, (std::vector<std::string>{"city"}));
  Step(3);  // the courtyard's warps finish their removal
  const Rgb ahead = viewertest::PixelAt(Frame(), kWidth / 2, kHeight / 2);
  EXPECT_TRUE(viewertest::Near(ahead, cityAhead, 6)) << viewertest::ToString(ahead) << " vs " << viewertest::ToString(cityAhead);
  ASSERT_EQ(warps.activeWarps().size(), 1u);
  EXPECT_EQ(warps.activeWarps()[0]->Warp()->Id, "w-yard");
}

}  // namespace
