// Ear clipping on a table of outlines: exact index lists where the walk is fixed, and for
// the rest a cut that covers the outline exactly (n - 2 triangles whose areas add up to the
// polygon's). Spot outlines go through the spot's angular plane, so outlines across the
// 180 degree meridian and at the sides of the sphere cut as well as those in front.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "foundation/Extensions/Extensions.h"
#include "viewer/SceneObject/TransparentSpotView.h"
#include "viewer/SceneObject/Triangulator.h"

namespace {

using Varnok::Pano::PolygonVertex;
using Varnok::Pano::Triangulator;
using Points = std::vector<glm::vec3>;

Points P(std::initializer_list<glm::vec2> xy) {
  Points out;
  for (auto p : xy) out.emplace_back(p.x, p.y, 0.0f);
  return out;
}

float Area(const glm::vec3& a, const glm::vec3& b, const glm::vec3& c) {
  return 0.5f * ((b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x));
}

float PolygonArea(const Points& p) {
  float a = 0;
  for (size_t i = 0; i < p.size(); ++i) {
    const auto& u = p[i];
    const auto& v = p[(i + 1) % p.size()];
    a += u.x * v.y - v.x * u.y;
  }
  return std::fabs(a) * 0.5f;
}

// Covers the polygon exactly: n - 2 triangles, each turning the outline's way, adding up
// to its area.
void ExpectExactCover(const Points& points, const std::vector<int32_t>& indices, const std::string& name) {
  ASSERT_EQ(indices.size(), 3 * (points.size() - 2)) << name;
  float sum = 0, signedSum = 0;
  for (size_t i = 0; i < indices.size(); i += 3) {
    const float a = Area(points[indices[i]], points[indices[i + 1]], points[indices[i + 2]]);
    sum += std::fabs(a);
    signedSum += a;
  }
  EXPECT_NEAR(sum, PolygonArea(points), 1e-3f * PolygonArea(points)) << name;
  EXPECT_NEAR(std::fabs(signedSum), sum, 1e-4f * sum) << name << ": triangles of both windings";
}

TEST(TriangulatorTest, FixedWalksGiveTheirIndexLists) {
  struct Case {
    const char* name;
    Points points;
    std::vector<int32_t> expected;
  } cases[] = {
      {"triangle", P({{0, 0}, {1, 0}, {0, 1}}), {0, 1, 2}},
      {"clockwise triangle", P({{0, 0}, {0, 1}, {1, 0}}), {0, 1, 2}},
      {"square", P({{0, 0}, {1, 0}, {1, 1}, {0, 1}}), {3, 0, 1, 3, 1, 2}},
      {"clockwise square", P({{0, 0}, {0, 1}, {1, 1}, {1, 0}}), {3, 0, 1, 3, 1, 2}},
      {"L-shape", P({{0, 0}, {2, 0}, {2, 1}, {1, 1}, {1, 2}, {0, 2}}), {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}},
      {"vertical line", P({{1, 0}, {1, 1}, {1, 2}, {1, 3}}), {}},
      {"two points", P({{0, 0}, {1, 1}}), {}},
  };
  for (auto& c : cases) EXPECT_EQ(Triangulator::TriangulatePolygon(c.points), c.expected) << c.name;
}

TEST(TriangulatorTest, SimplePolygonsAreCoveredExactlyOnTheFirstTry) {
  struct Case {
    const char* name;
    Points points;
  } cases[] = {
      {"square with edge midpoints", P({{0, 0}, {1, 0}, {2, 0}, {2, 1}, {2, 2}, {1, 2}, {0, 2}, {0, 1}})},
      {"concave star", P({{0, 3}, {1, 1}, {3, 1}, {1.5f, -0.5f}, {2, -3}, {0, -1.5f}, {-2, -3}, {-1.5f, -0.5f},
                          {-3, 1}, {-1, 1}})},
      {"clockwise star", P({{0, 3}, {-1, 1}, {-3, 1}, {-1.5f, -0.5f}, {-2, -3}, {0, -1.5f}, {2, -3}, {1.5f, -0.5f},
                            {3, 1}, {1, 1}})},
      {"U-shape", P({{0, 0}, {3, 0}, {3, 3}, {2, 3}, {2, 1}, {1, 1}, {1, 3}, {0, 3}})},
      {"door with an arch", P({{0, 0}, {2, 0}, {2, 3}, {1.7f, 3.6f}, {1, 3.9f}, {0.3f, 3.6f}, {0, 3}})},
  };
  for (auto& c : cases) ExpectExactCover(c.points, Triangulator::TriangulatePolygon(c.points), c.name);
}

TEST(TriangulatorTest, PointTestCountsEdgesInsideAndCornersOutside) {
  const glm::vec3 a{0, 0, 0}, b{2, 0, 0}, c{0, 2, 0};
  EXPECT_TRUE(PolygonVertex::InTriangle(a, b, c, {0.5f, 0.5f, 0}));
  EXPECT_TRUE(PolygonVertex::InTriangle(a, b, c, {1, 1, 0}));  // on the long edge
  EXPECT_TRUE(PolygonVertex::InTriangle(a, c, b, {1, 1, 0}));  // either winding
  EXPECT_FALSE(PolygonVertex::InTriangle(a, b, c, {2, 0, 0}));
  EXPECT_FALSE(PolygonVertex::InTriangle(a, b, c, {1.5f, 1.5f, 0}));
  EXPECT_FALSE(PolygonVertex::InTriangle(a, b, c, {-0.1f, 0.5f, 0}));
  EXPECT_EQ(Triangulator::Clamp(-1, 5), 4);
  EXPECT_EQ(Triangulator::Clamp(5, 5), 0);
  EXPECT_EQ(Triangulator::Clamp(3, -1), 0);
}

// Spot outlines (longitude, latitude) in the spot's angular plane.
TEST(TriangulatorTest, SpotOutlinesCutInTheirAngularPlaneAtAnyLongitude) {
  struct Case {
    const char* name;
    std::vector<glm::vec2> outline;  // longitude, latitude
    float centre;
  } cases[] = {
      {"in front", {{-10, -10}, {10, -10}, {10, 10}, {-10, 10}}, 0},
      {"door at the right side", {{80, -20}, {100, -20}, {100, 15}, {80, 15}}, 90},
      {"painting at the left side", {{-100, 0}, {-80, 0}, {-80, 20}, {-100, 20}}, -90},
      {"across the seam", {{170, -10}, {-170, -10}, {-170, 10}, {170, 10}}, 180},
      {"oblique L at the side", {{85, -10}, {105, -5}, {103, 2}, {93, 0}, {91, 12}, {83, 10}}, 94},
  };
  for (auto& c : cases) {
    std::vector<TransparentSpotPoint> points;
    for (auto p : c.outline) points.push_back({"", 0, p.x, p.y});
    auto plane = Varnok::Pano::TransparentSpotView::AngularOutline(points, c.centre);
    for (auto& p : plane) EXPECT_LE(std::fabs(p.x), 30.0f) << c.name << ": longitudes around the centre";
    ExpectExactCover(plane, Triangulator::TriangulatePolygon(plane), c.name);
  }
  // Seen along z, as the world points themselves, the side door is a line and cannot be cut.
  Points world;
  for (glm::vec2 p : {glm::vec2{80, -20}, {100, -20}, {100, 15}, {80, 15}})
    world.push_back(Varnok::Vector3Extensions::CylindricalToCartesian({p.x, p.y, 2.3f}));
  EXPECT_TRUE(Triangulator::TriangulatePolygon(world).empty());
}

}  // namespace
