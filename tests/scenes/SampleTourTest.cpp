// The sample tour's "showcase" gallery in the running viewer: each kind of pano comes on
// screen and looks like a pano, the floor plan opens from the burger menu and its markers
// lead to their panos, the spots of each kind show and open, and a tap on a transparent spot leads through it. The real viewer scene
// against the local portal, read back by screenshot.
#include <cmath>
#include <string>

#include "TourScenesFixture.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "viewer/SceneObject/ImageSpotView.h"
#include "viewer/SceneObject/InfoSpotView.h"
#include "viewer/SceneObject/TransparentSpotView.h"
#include "viewer/SceneObject/VideoSpotView.h"

namespace {

// What a pano on screen looks like: not a flat colour, not black, nothing cut off.
void ExpectAPicture(const engine::image::Image& frame, const std::string& what) {
  ASSERT_FALSE(frame.Empty()) << what;
  double sum = 0, squares = 0;
  int n = 0;
  for (int y = 0; y < frame.height; y += 2)
    for (int x = 0; x < frame.width; x += 2) {
      const uint8_t* p = frame.At(x, y);
      const double v = (p[0] + p[1] + p[2]) / 3.0;
      sum += v;
      squares += v * v;
      ++n;
    }
  const double mean = sum / n, spread = std::sqrt(std::max(0.0, squares / n - mean * mean));
  EXPECT_GT(mean, 25) << what << " is dark";
  EXPECT_GT(spread, 8) << what << " is one flat colour";
}

// How many pixels differ clearly between two frames.
int Changed(const engine::image::Image& a, const engine::image::Image& b) {
  int n = 0;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      const uint8_t *p = a.At(x, y), *q = b.At(x, y);
      if (std::abs(p[0] - q[0]) + std::abs(p[1] - q[1]) + std::abs(p[2] - q[2]) > 40) ++n;
    }
  return n;
}

class SampleTourTest : public TourScenesTest {
 protected:
  // The burger menu's floor-plan button, then the marker of that name.
  void UseMarker(const std::string& name) {
    ASSERT_TRUE(StepWithin([] { return engine::FindObject("Burger_menutoggle") != nullptr; }));
    if (!engine::FindObject("Burger_floorplan")) engine::ui::ExecuteClick(engine::FindObject("Burger_menutoggle"));
    ASSERT_TRUE(StepWithin([] { return engine::FindObject("Burger_floorplan") != nullptr; })) << "no floor-plan button";
    ASSERT_TRUE(engine::ui::ExecuteClick(engine::FindObject("Burger_floorplan")));
    std::shared_ptr<Varnok::Pano::FloorPlanWarp> marker;
    ASSERT_TRUE(StepWithin([&] {
      for (auto& m : engine::FindObjectsOfType<Varnok::Pano::FloorPlanWarp>())
        if (m->Name() == name) marker = m;
      return Varnok::Pano::FloorPlanViewer::IsShowingFloorplan() && marker;
    })) << "the floor plan never showed the marker " << name;
    Step(40);  // its fade in
    ASSERT_TRUE(engine::ui::ExecuteClick(marker->gameObject()));
  }
  void Settle() {
    ASSERT_TRUE(StepWithin([] { return engine::FindObject("LoadingIndicator") == nullptr ||
                                       engine::FindObject("LoadingIndicator")->GetComponent<engine::ui::Image>()->color.a <= 0; }));
    Step(30);
  }
};

TEST_F(SampleTourTest, EachPanoKindShowsAndTheFloorPlanLeadsToThem) {
  OpenGallery("showcase", false, "p-stereo");
  ASSERT_FALSE(HasFatalFailure());
  Settle();
  ExpectAPicture(renderer_->ReadFrame(), "the stereo pano");

  struct Stop {
    const char* marker;
    const char* pano;
  };
  for (const Stop& stop : {Stop{"Meadow", "p-cube"}, Stop{"Street", "p-depth"}, Stop{"Courtyard", "p-video"}}) {
    SCOPED_TRACE(stop.pano);
    UseMarker(stop.marker);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(StepWithin([&] { return Showing(stop.pano); })) << "on " << Viewed();
    Settle();
    ExpectAPicture(renderer_->ReadFrame(), stop.pano);
  }
  // The video plays: the picture moves.
  const auto now = renderer_->ReadFrame();
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  int moved = 0;
  while (moved < 200 && std::chrono::steady_clock::now() < end) {
    Step(10);
    moved = Changed(now, renderer_->ReadFrame());
  }
  EXPECT_GE(moved, 200) << "the video pano stands still";
}

TEST_F(SampleTourTest, TheForestsSpotsAreSetUpAndItsInfoAndImageSpotsOpenByATapOnThem) {
  OpenGallery("showcase", false, "p-stereo");
  ASSERT_FALSE(HasFatalFailure());
  Settle();
  using namespace Varnok::Pano;
  auto video = engine::FindObjectOfType<VideoSpotView>();
  auto info = engine::FindObjectOfType<InfoSpotView>();
  auto image = engine::FindObjectOfType<ImageSpotView>();
  EXPECT_TRUE(video) << "no video spot";
  ASSERT_TRUE(info) << "no info spot";
  ASSERT_TRUE(image) << "no image spot";
  // A tap on each opens it: the info spot's box, then (once that has closed) the image
  // spot's picture. (The video spot's screen shows while it is pointed at, not on a tap.)
  for (auto view : {info->gameObject(), image->gameObject()}) {
    SCOPED_TRACE(view->parent()->name());
    const glm::vec3 p = engine::render::Camera::main()->WorldToScreenPoint(view->position());
    const glm::vec2 at(p.x, engine::Screen::height() - p.y);
    ASSERT_TRUE(p.z > 0 && at.x > 0 && at.y > 0 && at.x < engine::Screen::width() && at.y < engine::Screen::height())
        << "the spot is off screen";
    const auto before = renderer_->ReadFrame();
    // A finger's tap: down, then up a frame later.
    engine::Input::QueuePointerDown(at);
    Step(1);
    engine::Input::QueuePointerUp(at);
    Step(90);
    EXPECT_GT(Changed(before, renderer_->ReadFrame()), 300) << "nothing opened";
    Step(400);
  }
}

// The meadow's transparent spot is on screen but away from the centre cursor, whose dwell
// would use it too: only the tap on the spot can open the forest behind it.
TEST_F(SampleTourTest, ATapOnTheTransparentSpotOpensThePanoBehindIt) {
  OpenGallery("showcase", false, "p-stereo");
  ASSERT_FALSE(HasFatalFailure());
  Settle();
  UseMarker("Meadow");
  ASSERT_FALSE(HasFatalFailure());
  ASSERT_TRUE(StepWithin([] { return Showing("p-cube"); }));
  Settle();
  auto spot = engine::FindObjectOfType<Varnok::Pano::TransparentSpotView>();
  ASSERT_TRUE(spot && !spot->world_points.empty()) << "no transparent spot";
  ASSERT_EQ(Viewed(), "p-cube") << "the spot was used before the tap";

  glm::vec3 centre(0);
  for (auto& p : spot->world_points) centre += p;
  const glm::vec3 onScreen = engine::render::Camera::main()->WorldToScreenPoint(centre / float(spot->world_points.size()));
  const glm::vec2 at(onScreen.x, engine::Screen::height() - onScreen.y);
  ASSERT_GT(onScreen.z, 0);
  const glm::vec2 screenCentre(engine::Screen::width() / 2.0f, engine::Screen::height() / 2.0f);
  ASSERT_TRUE(at.x > 0 && at.y > 0 && at.x < engine::Screen::width() && at.y < engine::Screen::height() &&
              glm::length(at - screenCentre) > 40)
      << "the spot is not on screen away from the centre: " << at.x << ", " << at.y;
  const auto before = renderer_->ReadFrame();
  engine::Input::QueuePointerDown(at);
  engine::Input::QueuePointerUp(at);
  ASSERT_TRUE(StepWithin([] { return Showing("p-stereo"); }, std::chrono::seconds(30))) << "on " << Viewed();
  Settle();
  const auto after = renderer_->ReadFrame();
  ExpectAPicture(after, "the forest");
  EXPECT_GT(Changed(before, after), 3000) << "the screen still shows the meadow";
}

}  // namespace
