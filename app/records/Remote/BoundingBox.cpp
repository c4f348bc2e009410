/*
 * Binds an area's label and its four limits to their JSON keys through one member table, built on
 * the first call and reused afterwards.
 */
#include "records/Remote/BoundingBox.h"

using namespace engine::json;

const MemberTable<BoundingBox>& BoundingBox::JsonTable() {
  static const auto t = MemberTable<BoundingBox>(NullResets())
                            .Field("Label", &BoundingBox::Label)
                            .Field("LonMin", &BoundingBox::LonMin)
                            .Field("LonMax", &BoundingBox::LonMax)
                            .Field("LatMin", &BoundingBox::LatMin)
                            .Field("LatMax", &BoundingBox::LatMax);
  return t;
}
