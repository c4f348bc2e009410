// Lines drawn by the GL renderer headless, checked by the pixels read back: a camera at the
// origin looks along +z at lines 5 units away (about 22 pixels a unit in a 128 pixel frame).
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "support/PixelSupport.h"
#include "support/RenderedEngine.h"

using engine::render::LineRenderer;
using testsupport::PixelAt;
using testsupport::Rgb;
using testsupport::ToString;

namespace {

constexpr int kSize = 128;
constexpr float kDepth = 5.0f;
const Rgb kBackground{0, 0, 0};

class LineDraw : public testsupport::RenderedEngineTest {
 protected:
  LineDraw() : RenderedEngineTest(kSize, kSize) {}

  void SetUp() override {
    RenderedEngineTest::SetUp();
    auto camera = engine::Object::Create("Camera")->AddComponent<engine::render::Camera>();
    camera->backgroundColor = {0, 0, 0, 1};
    camera->nearClipPlane = 0.1f;
    camera->farClipPlane = 100.0f;
  }

  std::shared_ptr<LineRenderer> AddLine(std::vector<glm::vec3> points, float width = 0.4f,
                                        engine::Color start = {1, 1, 1, 1}, engine::Color end = {1, 1, 1, 1}) {
    auto line = engine::Object::Create("Line")->AddComponent<LineRenderer>();
    line->SetMaterial(std::make_shared<engine::render::Material>("Unlit/VertexColor"));
    line->SetPositions(std::move(points));
    line->startWidth = line->endWidth = width;
    line->startColor = start;
    line->endColor = end;
    return line;
  }

  engine::image::Image Frame() {
    Step();
    return renderer_->ReadFrame();
  }
  // The pixel showing a point of the plane z = kDepth (x right, y up, world units).
  static Rgb Seen(const engine::image::Image& frame, float x, float y) {
    const float pixelsPerUnit = kSize / (2.0f * kDepth * std::tan(glm::radians(30.0f)));
    const int px = static_cast<int>(std::lround(kSize / 2.0f + x * pixelsPerUnit));
    const int py = static_cast<int>(std::lround(kSize / 2.0f - y * pixelsPerUnit));
    return PixelAt(frame, px, py);
  }
  static bool Drawn(const Rgb& c) { return !testsupport::NearRgb(c, kBackground, 8); }
};

TEST_F(LineDraw, AStripOfItsWidthWithColoursGoingFromStartToEnd) {
  AddLine({{-2, 0, kDepth}, {2, 0, kDepth}}, 0.4f, {1, 0, 0, 1}, {0, 0, 1, 1});
  auto frame = Frame();
  struct Case {
    float x, y;
    Rgb expected;
  };
  const Case cases[] = {
      {-1.8f, 0.0f, {242, 0, 13}},  {0.0f, 0.0f, {128, 0, 128}}, {1.8f, 0.0f, {13, 0, 242}},
      {0.0f, 0.15f, {128, 0, 128}}, {0.0f, -0.15f, {128, 0, 128}},
      // Outside its width and past its ends.
      {0.0f, 0.35f, kBackground},   {0.0f, -0.35f, kBackground}, {-2.3f, 0.0f, kBackground},
      {2.3f, 0.0f, kBackground},
  };
  for (const Case& c : cases) {
    const Rgb seen = Seen(frame, c.x, c.y);
    EXPECT_TRUE(testsupport::NearRgb(seen, c.expected, 12)) << c.x << "," << c.y << ": " << ToString(seen);
  }
}

TEST_F(LineDraw, WidthGoesFromStartToEndAndTheMaterialColourTintsIt) {
  auto line = AddLine({{-2, 0, kDepth}, {2, 0, kDepth}});
  line->startWidth = 0.2f;
  line->endWidth = 1.2f;
  line->materials.front()->SetColor({0, 1, 0, 1});
  auto frame = Frame();
  // Near the start the strip is narrow, near the end wide.
  EXPECT_FALSE(Drawn(Seen(frame, -1.8f, 0.2f)));
  EXPECT_TRUE(Drawn(Seen(frame, 1.8f, 0.45f)));
  EXPECT_TRUE(testsupport::NearRgb(Seen(frame, 1.8f, 0.0f), {0, 255, 0}, 4)) << ToString(Seen(frame, 1.8f, 0.0f));
}

TEST_F(LineDraw, LocalPointsMoveWithTheObjectWorldPointsStay) {
  auto line = AddLine({{-1, 0, kDepth}, {1, 0, kDepth}});
  line->gameObject()->localPosition = {0, 1, 0};
  struct Case {
    bool world;
    float drawnAt, emptyAt;
  };
  for (const Case& c : {Case{false, 1.0f, 0.0f}, Case{true, 0.0f, 1.0f}}) {
    line->useWorldSpace = c.world;
    auto frame = Frame();
    EXPECT_TRUE(Drawn(Seen(frame, 0, c.drawnAt))) << "world " << c.world;
    EXPECT_FALSE(Drawn(Seen(frame, 0, c.emptyAt))) << "world " << c.world;
  }
}

TEST_F(LineDraw, ALineAlongTheViewIsStillSeenFaceOn) {
  // Straight away from the camera, below the centre: a strip in a fixed plane through the
  // line of sight would be seen edge-on and draw nothing.
  AddLine({{0, -1, 3}, {0, -1, 20}}, 0.3f);
  auto frame = Frame();
  EXPECT_TRUE(Drawn(PixelAt(frame, kSize / 2, kSize / 2 + 20)));
  EXPECT_FALSE(Drawn(PixelAt(frame, kSize / 2 + 20, kSize / 2 + 20)));
}

TEST_F(LineDraw, CornerVerticesRoundTheOutsideOfABend) {
  // A right-angle bend at the centre, width 2: the outer corner lies down and to the right.
  auto line = AddLine({{-2, 0, kDepth}, {0, 0, kDepth}, {0, 2, kDepth}}, 2.0f);
  const float x = 0.38f, y = -0.83f;  // inside the rounded corner, outside a bisector join
  line->numCornerVertices = 0;
  EXPECT_FALSE(Drawn(Seen(Frame(), x, y)));
  line->numCornerVertices = 4;
  EXPECT_TRUE(Drawn(Seen(Frame(), x, y)));
  // Far outside the corner either way.
  EXPECT_FALSE(Drawn(Seen(Frame(), 1.3f, -1.3f)));
}

TEST_F(LineDraw, FewerThanTwoPointsDrawNothingAndADestroyedLineReleasesItsStrip) {
  auto line = AddLine({{0, 0, kDepth}});
  EXPECT_FALSE(Drawn(Seen(Frame(), 0, 0)));
  line->SetPositionCount(2);
  line->SetPosition(1, {1, 0, kDepth});
  line->SetPosition(0, {-1, 0, kDepth});
  line->SetPosition(5, {9, 9, 9});  // out of range: ignored
  EXPECT_EQ(line->positionCount(), 2);
  EXPECT_TRUE(Drawn(Seen(Frame(), 0, 0)));
  renderer_->Flush();
  EXPECT_EQ(renderer_->LiveMeshCount(), 1u);
  engine::Destroy(line->gameObject());  // at the end of the next frame
  Step();
  EXPECT_FALSE(Drawn(Seen(Frame(), 0, 0)));
  renderer_->Flush();
  EXPECT_EQ(renderer_->LiveMeshCount(), 0u);
}

}  // namespace
