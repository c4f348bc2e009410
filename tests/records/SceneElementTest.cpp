// Scene-element records: defaults, the warp text, the scale rule and the transparent-spot centre.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "records/Remote/RemoteMediaSpot.h"
#include "records/Remote/VideoSpotDTO.h"
#include "records/SceneObject/ImageSpot.h"
#include "records/SceneObject/InfoSpot.h"
#include "records/SceneObject/TransparentSpot.h"
#include "records/SceneObject/VideoSpot.h"
#include "records/SceneObject/Warp.h"

namespace {

// Runs each row through TryParse, whose text holds name, destination, longitude and latitude, then
// optional radius, size and landing angle, split at '%'. Longitude and latitude have to be
// readable numbers or the whole text is refused, while name and destination may be empty. Fields
// past the seventh are ignored.
TEST(WarpTryParse, TableOfTexts) {
  struct Case {
    const char* text = "";
    bool ok = false;
    // A refused row gives only its text and ok; these defaults fill the rest and are not compared.
    std::string name = "", destination = "";
    float lon = 0, lat = 0, radius = 0, size = 0, angle = 0;
  } cases[] = {
      {"Door%pano-7%90%-10", true, "Door", "pano-7", 90, -10, 2.3f, 1, 0},
      {"A%B%10", false},
      {"A%B%x%0", false},
      {"A%B%0%y", false},
      {"", false},
      {"A%B%0%0%2.3%5%270", true, "A", "B", 0, 0, 2.3f, 2, 180},
      {"A%B%0%0%2.3%0.1", true, "A", "B", 0, 0, 2.3f, 0.5f, 0},
      // An unreadable optional field takes its default: no warp sits at the camera.
      {"A%B%0%0%abc", true, "A", "B", 0, 0, 2.3f, 1, 0},
      {"A%B%0%0%%%", true, "A", "B", 0, 0, 2.3f, 1, 0},
      {"A%B%0%0%4.6%1.5%-200%ignored%x", true, "A", "B", 0, 0, 4.6f, 1.5f, -180},
      {"A%B%0%0%1%1e300%nope", true, "A", "B", 0, 0, 1, 2, 0},
      {"%%1%2", true, "", "", 1, 2, 2.3f, 1, 0},
      // Any number style of the invariant culture.
      {"A%B% 1,000.5 %(5)", true, "A", "B", 1000.5f, -5, 2.3f, 1, 0},
      {"A%B%5-%+.5e1", true, "A", "B", -5, 5, 2.3f, 1, 0},
      {"A%B%\xC2\xA4" "3%-infinity", true, "A", "B", 3, -std::numeric_limits<float>::infinity(), 2.3f, 1, 0},
      {"A%B%1e%0", false},
      {"A%B%,5%0", false},
      {"A%B%- 5%0", false},
      {"A%B%(5%0", false},
      {"A%B%1e99%-1e-99", true, "A", "B", std::numeric_limits<float>::infinity(), -0.0f, 2.3f, 1, 0},
  };
  for (auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts out non-null, so the null check after a refused text proves that TryParse clears the
    // pointer and doesn't merely leave it alone.
    auto warp = std::make_shared<Warp>();
    ASSERT_EQ(Warp::TryParse(c.text, warp), c.ok);
    if (!c.ok) {
      EXPECT_FALSE(warp);
      continue;
    }
    ASSERT_TRUE(warp);
    EXPECT_EQ(warp->Name, c.name);
    EXPECT_EQ(warp->DestinationId, c.destination);
    // Exact comparison also suits the extreme rows: 1e99 doesn't fit a float and is accepted as
    // infinity, and -1e-99 shrinks to a zero, where -0.0f equals 0.
    EXPECT_EQ(warp->Longitude, c.lon);
    EXPECT_EQ(warp->Latitude, c.lat);
    EXPECT_FLOAT_EQ(warp->Radius, c.radius);
    // Size is held between 0.5 and 2: 5 becomes 2, 0.1 becomes 0.5, and 1e300 also ends at 2
    // instead of falling back to 1.
    EXPECT_FLOAT_EQ(warp->Size, c.size);
    // The angle is cut off at -180 and 180, not wrapped: 270 gives 180, where wrapping would give
    // -90.
    EXPECT_FLOAT_EQ(warp->LandingAngle, c.angle);
    // Stays false even for the rows whose text carries an angle.
    EXPECT_FALSE(warp->IsAngleSet);
    EXPECT_EQ(warp->WarpDestinationType, WarpDestinationType::Pano);
    EXPECT_EQ(warp->Style, "");
  }
}

TEST(WarpTryParse, TextForm) {
  std::shared_ptr<Warp> warp;
  ASSERT_TRUE(Warp::TryParse("Door%pano-7%90%-10", warp));
  EXPECT_EQ(warp->ToString(), "Door -> pano-7: (90.00, -10.00, 2.30)");
}

TEST(SceneElement, DefaultsPositionAndScale) {
  SceneElement e;
  EXPECT_EQ(e.Radius, 2.3f);
  EXPECT_EQ(e.Size, 1);
  EXPECT_FLOAT_EQ(e.RadiusRatio(), 1);
  // With r = Radius / 2.3, the expected values follow Size * |r + 0.07 * (1 - r * r / 5)|. Here r
  // is 1, so 1 + 0.07 * 0.8 = 1.056; a radius of 4.6 makes r 2, so 2 + 0.07 * 0.2 = 2.014.
  EXPECT_FLOAT_EQ(e.GetScaleFactor(), 1.056f);
  e.Radius = 4.6f;
  EXPECT_FLOAT_EQ(e.GetScaleFactor(), 2.014f);
  e.Size = 0.5f;
  EXPECT_FLOAT_EQ(e.GetScaleFactor(), 1.007f);
  e.Radius = 0;
  // A zero radius still leaves 0.07 of the size, so the scale doesn't drop to zero.
  EXPECT_FLOAT_EQ(e.GetScaleFactor(), 0.5f * 0.07f);
  e.Size = 1;
  e.Radius = 23;  // ratio 10: |10 + 0.07 * (1 - 20)| stays positive
  EXPECT_NEAR(e.GetScaleFactor(), 8.67f, 1e-4);

  // The triple is longitude, latitude, radius. Longitude 0 points along +z and 90 along +x;
  // latitude 90 points along +y.
  e.SetCylindricalCoordinates({90, 0, 2});
  EXPECT_EQ(e.Longitude, 90);
  EXPECT_NEAR(e.Position().x, 2, 1e-5);
  EXPECT_NEAR(e.Position().z, 0, 1e-5);
  e.Latitude = 90;
  EXPECT_NEAR(e.Position().y, 2, 1e-5);
  e.SetCylindricalCoordinates({0, 0, 1});
  EXPECT_NEAR(e.Position().z, 1, 1e-6);

  InfoSpot info;
  EXPECT_EQ(info.Radius, SceneElement::BaseRadius);
  EXPECT_FALSE(info.BreakLines);
}

TEST(TransparentSpot, CentreAcrossTheMeridian) {
  TransparentSpot spot;
  EXPECT_EQ(spot.DestinationType, WarpDestinationType::Undefined);
  EXPECT_EQ(static_cast<int>(spot.DestinationType), 404);
  EXPECT_EQ(spot.Radius, 2.3f);
  spot.LonMin = -170;
  spot.LonMax = 170;
  spot.LatMin = -10;
  spot.LatMax = 30;
  spot.Crosses180Deg = true;
  // Crossing the meridian adds 360 to a negative bound: -170 becomes 190, 170 stays, and the
  // centre is (190 + 170) / 2 = 180. Unshifted, it would be 0, on the opposite side. The read also
  // writes the shifted bound back to LonMin.
  EXPECT_EQ(spot.Longitude(), 180);  // first read computes
  EXPECT_EQ(spot.Latitude(), 10);
  EXPECT_EQ(spot.LonMin, 190);
  EXPECT_EQ(spot.LonMax, 170);
  spot.CalculateCenter();  // again: nothing changes
  EXPECT_EQ(spot.LonMin, 190);
  EXPECT_EQ(spot.Longitude(), 180);

  TransparentSpot plain;
  plain.LonMin = -170;
  plain.LonMax = 170;
  EXPECT_EQ(plain.Longitude(), 0);
  plain.LonMin = 0;  // cached: no recomputation on read
  // Computed afresh, the bounds 0 and 170 would give 85.
  EXPECT_EQ(plain.Longitude(), 0);
  plain.SetLongitude(42);
  EXPECT_EQ(plain.Longitude(), 42);

  TransparentSpot east;  // both bounds past 180 once shifted: the centre is used as it is
  east.LonMin = -150;
  east.LonMax = -140;
  east.Crosses180Deg = true;
  // The bounds become 210 and 220, so the centre is 215 and not -145: readers have to accept
  // longitudes above 180.
  EXPECT_EQ(east.Longitude(), 215);
}

TEST(TransparentSpot, KindsAreExactTypes) {
  // Derives from the depth-map spot, yet IsDepthmapSpot must answer false for it: a subclass
  // doesn't inherit its parent's kind.
  struct DeeperSpot : DepthmapTransparentSpot {};
  TransparentSpot base;
  DepthmapTransparentSpot depth;
  TransparentPublicSpot pub;
  DeeperSpot deeper;
  EXPECT_FALSE(base.IsDepthmapSpot() || base.IsPublicSpot());
  EXPECT_TRUE(depth.IsDepthmapSpot());
  EXPECT_FALSE(depth.IsPublicSpot());
  EXPECT_TRUE(pub.IsPublicSpot());
  EXPECT_FALSE(deeper.IsDepthmapSpot());
  EXPECT_EQ(depth.DestinationType, WarpDestinationType::Undefined);
  EXPECT_FALSE(pub.LandingAngle);
}

TEST(SpotsFromRecords, ImageAndVideoSpots) {
  RemoteMediaSpot media;
  media.Id = "m";
  media.Longitude = 12;
  media.Latitude = -3;
  media.Hyperlink = "https://example.test";
  ImageSpot image(media);
  EXPECT_EQ(image.Id, "m");
  EXPECT_EQ(image.CylindricalCoordinates(), glm::vec3(12, -3, 2.3f));
  EXPECT_EQ(image.Hyperlink, "https://example.test");
  EXPECT_FALSE(image.Image);

  VideoSpotDTO dto;
  dto.Id = "v";
  dto.Longitude = 1;
  dto.Latitude = 2;
  dto.Video.Id = "v.mp4";
  dto.Autoplay = true;
  dto.Controls = true;
  VideoSpot video(dto);
  EXPECT_EQ(video.Id, "v");
  // ContentId comes from the nested Video record, while Id is the spot's own.
  EXPECT_EQ(video.ContentId, "v.mp4");
  EXPECT_EQ(video.CylindricalCoordinates(), glm::vec3(1, 2, 2.3f));
  EXPECT_TRUE(video.Autoplay);
  EXPECT_FALSE(video.Loop);
  EXPECT_TRUE(video.Controls);
  EXPECT_EQ(video.Size, 1);
}

}  // namespace
