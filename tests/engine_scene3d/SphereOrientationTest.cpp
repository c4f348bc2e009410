// The inside-out sphere shows a picture the way users expect it: the point at
// 0.5 + lon/360 of the width and 0.5 - lat/180 of the height (from the top) is seen in the
// direction (lon, lat), and the picture is not mirrored.
#include "SceneTestSupport.h"

using namespace scenetest;

namespace {

// 8 x 4 cells of 45 x 45 degrees, each its own colour; row 0 is the picture's top.
Rgb CellColour(int column, int row) { return {16 + 32 * column, 32 + 64 * row, 128}; }

std::shared_ptr<engine::render::Texture2D> GridPicture() {
  return MakeTexture(360, 180, [](int x, int y) { return CellColour(x / 45, y / 45); });
}

// The cell the binding mapping puts in direction (lon, lat).
Rgb ExpectedAt(float longitude, float latitude) {
  const float fromLeft = (0.5f + longitude / 360.0f) * 360.0f;
  const float fromTop = (0.5f - latitude / 180.0f) * 180.0f;
  return CellColour(static_cast<int>(fromLeft) / 45, static_cast<int>(fromTop) / 45);
}

class SphereOrientation : public SceneTest {};

TEST_F(SphereOrientation, CentrePixelShowsThePicturePointOfTheViewDirection) {
  AddRenderer("Sphere", Sphere(), BlendMaterial(Keep(GridPicture())));
  auto camera = AddCamera("Camera");

  struct Case {
    float longitude, latitude;
  };
  // Directions at least 5 degrees from any cell border, all around and up and down.
  const Case cases[] = {{10, 10},    {-10, -10},  {100, 30},   {-100, -30}, {170, 60},
                        {-170, -60}, {60, 80},    {-120, -80}, {135, 20},   {-22, 50}};
  for (const Case& c : cases) {
    camera->gameObject()->localRotation = LookAt(c.longitude, c.latitude);
    const Rgb seen = Centre(Frame());
    EXPECT_TRUE(Near(seen, ExpectedAt(c.longitude, c.latitude)))
        << "lon " << c.longitude << " lat " << c.latitude << ": saw " << ToString(seen) << ", expected "
        << ToString(ExpectedAt(c.longitude, c.latitude));
  }
}

TEST_F(SphereOrientation, GreaterLongitudeIsToTheRightAndGreaterLatitudeAbove) {
  AddRenderer("Sphere", Sphere(), BlendMaterial(Keep(GridPicture())));
  auto camera = AddCamera("Camera", LookAt(22.5f, 22.5f), 90.0f);
  const auto frame = Frame();
  EXPECT_TRUE(Near(Centre(frame), CellColour(4, 1)));

  struct Case {
    float longitude, latitude;
    int side, up;  // expected sign of the screen offset from the centre
  };
  const Case cases[] = {{52.5f, 22.5f, 1, 0}, {-7.5f, 22.5f, -1, 0}, {22.5f, 52.5f, 0, 1}, {22.5f, -7.5f, 0, -1}};
  for (const Case& c : cases) {
    // World to screen and the drawn picture agree on where a direction lands.
    const glm::vec3 screen = camera->WorldToScreenPoint(Direction(c.longitude, c.latitude) * 5.0f);
    EXPECT_NEAR(screen.z, 5.0f * glm::dot(Direction(c.longitude, c.latitude), Direction(22.5f, 22.5f)), 1e-3);
    const float dx = screen.x - kWidth / 2.0f, dy = screen.y - kHeight / 2.0f;
    if (c.side) {
      EXPECT_GT(dx * static_cast<float>(c.side), 20.0f) << "lon " << c.longitude;
    }
    if (c.up) {
      EXPECT_GT(dy * static_cast<float>(c.up), 20.0f) << "lat " << c.latitude;
    }
    const int x = static_cast<int>(screen.x), yFromTop = kHeight - 1 - static_cast<int>(screen.y);
    const Rgb seen = PixelAt(frame, x, yFromTop);
    EXPECT_TRUE(Near(seen, ExpectedAt(c.longitude, c.latitude)))
        << "lon " << c.longitude << " lat " << c.latitude << " at " << x << "," << yFromTop << ": "
        << ToString(seen);
  }
}

}  // namespace
