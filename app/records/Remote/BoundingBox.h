#pragma once
// A labelled longitude/latitude area of a pano (degrees), used to name gaze points.
#include <string>

#include "engine/Json.h"

struct BoundingBox {
  std::string Label;
  float LonMin = 0;
  float LonMax = 0;
  float LatMin = 0;
  float LatMax = 0;

  static const engine::json::MemberTable<BoundingBox>& JsonTable();
};
