// VR mode in the running viewer: the world-space canvases (the toast, the loading
// indicator) show in both eyes at the same place, and the in-world keyboard types a magic
// code. The real viewer scene against the local portal serving the sample tour, read back
// by screenshot.
#include <algorithm>
#include <string>

#include <nlohmann/json.hpp>

#include "TourScenesFixture.h"
#include "engine/Files.h"
#include "engine/platform/XR.h"
#include "foundation/startup/Temp.h"
#include "magiccodes/MagicCodePanelController.h"
#include "ui/hud/HUDController.h"
#include "ui/keyboards/VRKeyboards.h"
#include "ui/widgets/Toast.h"
#include "viewer/content_model/Gallery.h"

namespace {

// Where a frame differs from another (or, without one, where it is bright) inside one eye:
// the bounding box in the eye's own pixels, and how many pixels.
struct Region {
  int x0 = 1 << 20, y0 = 1 << 20, x1 = -1, y1 = -1, count = 0;
  bool Empty() const { return count == 0; }
};

Region Find(const engine::image::Image& frame, const engine::image::Image* before, int eye) {
  Region r;
  const int half = frame.width / 2;
  for (int y = 0; y < frame.height; ++y)
    for (int x = 0; x < half; ++x) {
      const uint8_t* p = frame.At(eye * half + x, y);
      bool hit;
      if (before) {
        const uint8_t* q = before->At(eye * half + x, y);
        hit = std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40;
      } else {
        hit = p[0] + p[1] + p[2] > 300;
      }
      if (!hit) continue;
      ++r.count;
      r.x0 = std::min(r.x0, x);
      r.x1 = std::max(r.x1, x);
      r.y0 = std::min(r.y0, y);
      r.y1 = std::max(r.y1, y);
    }
  return r;
}

// The two eyes show the thing at the same place: the same rows, the columns apart by no
// more than the eyes' offset gives at that distance.
void ExpectSamePlaceInBothEyes(const Region& left, const Region& right) {
  ASSERT_FALSE(left.Empty()) << "nothing in the left eye";
  ASSERT_FALSE(right.Empty()) << "nothing in the right eye";
  EXPECT_NEAR(left.y0, right.y0, 1);
  EXPECT_NEAR(left.y1, right.y1, 1);
  EXPECT_NEAR(left.x0, right.x0, 3);
  EXPECT_NEAR(left.x1, right.x1, 3);
  EXPECT_NEAR(left.count, right.count, std::max(left.count, right.count) / 3 + 2);
}

class VRCanvasesTest : public TourScenesTest {
 protected:
  void SetUp() override {
    TourScenesTest::SetUp();
    // The city walk changes panos under the black cover, where the loading indicator shows.
    auto doc = nlohmann::json::parse(*engine::files::ReadAllText(tour + "/galleries.json"));
    doc["Galleries"][0]["FadeStyle"] = "ToBlack";
    portal->SetGalleriesDocument(doc.dump());
  }
  static float IndicatorAlpha() {
    auto o = engine::FindObject("LoadingIndicator", true);
    auto image = o ? o->GetComponent<engine::ui::Image>() : nullptr;
    return image && o->activeInHierarchy() ? image->color.a : 0.0f;
  }

  // The city walk in VR mode: both eyes drawn, the cover and the loading indicator gone.
  void OpenCityWalkInVR() {
    OpenGallery("city-walk", true, "p-city");
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(StepWithin([] { return Varnok::Temp::_VRMode && engine::XRSettings::enabled; })) << "no VR mode";
    ASSERT_TRUE(StepWithin([] { return IndicatorAlpha() <= 0.0f; }));
    Step(30);
  }
};

TEST_F(VRCanvasesTest, TheToastAndTheLoadingIndicatorShowInBothEyesAtTheSamePlace) {
  OpenCityWalkInVR();
  ASSERT_FALSE(HasFatalFailure());

  const auto before = renderer_->ReadFrame();
  Varnok::GlobalToastPoster::Post("Welcome to the city walk", 0);
  auto toast = Varnok::VrToast::Instance();
  ASSERT_TRUE(StepWithin([&] { return toast->canvasGroup()->alpha >= 1.0f; }));
  Step();
  const auto withToast = renderer_->ReadFrame();
  const Region left = Find(withToast, &before, 0), right = Find(withToast, &before, 1);
  ExpectSamePlaceInBothEyes(left, right);
  // Below the middle of the view, as the toast hangs below eye height.
  EXPECT_GT(left.y0, withToast.height / 2);
  EXPECT_LT(left.x1 - left.x0, withToast.width / 2 - 10) << "the toast is not a flat overlay across the eye";

  ASSERT_TRUE(StepWithin([&] { return toast->canvasGroup()->alpha <= 0.0f; }));

  // A warp to the interior: under the black cover the indicator spins in front of the head.
  auto manager = Manager();
  std::shared_ptr<Varnok::Pano::PanoramicContent> interior;
  for (auto& p : manager->SelectedGallery->Panoramics)
    if (p->Id() == "p-interior") interior = p;
  ASSERT_TRUE(interior);
  manager->SelectPano(interior);
  ASSERT_TRUE(StepWithin([] { return IndicatorAlpha() >= 0.95f; })) << "the loading indicator never showed";
  const auto loading = renderer_->ReadFrame();
  const Region leftSpinner = Find(loading, nullptr, 0), rightSpinner = Find(loading, nullptr, 1);
  ExpectSamePlaceInBothEyes(leftSpinner, rightSpinner);
  // Ahead of the head, in the middle of each eye.
  const int eyeWidth = loading.width / 2;
  EXPECT_NEAR((leftSpinner.x0 + leftSpinner.x1) / 2, eyeWidth / 2, eyeWidth / 8);
  EXPECT_NEAR((leftSpinner.y0 + leftSpinner.y1) / 2, loading.height / 2, loading.height / 8);
  EXPECT_TRUE(StepWithin([] { return Viewed() == "p-interior"; }));
}

TEST_F(VRCanvasesTest, InVRModeTheInWorldKeyboardTypesAMagicCode) {
  portal->SetMagicCode("walk42", "https://tours.example/share?galleryId=outdoors&shareType=Gallery");
  OpenCityWalkInVR();
  ASSERT_FALSE(HasFatalFailure());

  // The HUD's add-tour view: in VR mode its button brings the in-world keyboard.
  Varnok::HUDController::Instance()->ShowHUD();
  ASSERT_TRUE(StepWithin([] { return engine::FindObject("ViewMenuButton") != nullptr; }));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("ViewMenuButton")));
  ASSERT_TRUE(StepWithin([] { return engine::FindObject("TabButton1") != nullptr; }));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("TabButton1")));
  ASSERT_TRUE(StepWithin([] { return engine::FindObject("AddTourButton") != nullptr; }));
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("AddTourButton")));
  auto keyboard = Varnok::VRKeyboardController::Instance();
  ASSERT_TRUE(StepWithin([&] {
    keyboard = Varnok::VRKeyboardController::Instance();
    return keyboard && !keyboard->IsInTransition() && keyboard->_canvasGroup->alpha >= 1.0f;
  })) << "no in-world keyboard";
  // One unit ahead of the head, a little below eye height.
  auto camera = keyboard->eventCamera->gameObject();
  const glm::vec3 offset = keyboard->gameObject()->position() - camera->position();
  EXPECT_NEAR(glm::length(glm::vec2(offset.x, offset.z)), 1.0f, 0.01f);
  EXPECT_NEAR(offset.y, -0.25f, 0.01f);

  for (const char* key : {"w", "a", "l", "k", "4", "2"})
    ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject(std::string("Key_") + key))) << key;
  auto panel = engine::FindObjectOfType<Varnok::MagicCodePanelController>();
  ASSERT_TRUE(panel);
  EXPECT_EQ(panel->CodeText->text, "walk42");
  ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("Key_submit")));
  EXPECT_TRUE(StepWithin([&] {
    const auto c = panel->CodeText->color;
    return c.g == 1 && c.r == 0;
  })) << "the code was not resolved";
  EXPECT_EQ(panel->CodeText->text, "walk42");
}

}  // namespace
