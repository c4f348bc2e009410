#pragma once
// Procedural meshes the viewers stand on. Coordinates: left-handed, +x right, +y up, +z
// forward; longitude 0 along +z and 90 along +x, latitude up.
#include <memory>

#include "engine/render/Mesh.h"

namespace engine::render {

// A sphere seen from inside, centred at the origin. The picture point at 0.5 + lon/360 of
// its width from the left edge and 0.5 - lat/180 of its height from the top edge is seen in
// the direction (lon, lat): texture u = 0.5 + lon/360, v = 0.5 + lat/180 (v = 0 is the
// picture's bottom row), so the picture is not mirrored from inside. The seam lies at
// longitude 180 (behind). Normals point inwards. (segmentsAround + 1) x (segmentsUp + 1)
// vertices.
std::shared_ptr<Mesh> MakeInsideOutSphere(float radius, int segmentsAround = 128, int segmentsUp = 64);

// The six faces of a cube seen from inside, one submesh per face, in this order:
// 0 right (+x), 1 left (-x), 2 up (+y), 3 down (-y), 4 front (+z), 5 back (-z).
// Each face's texture covers it unmirrored as seen from the centre: the side faces upright,
// the up face with its lower edge towards the front, the down face with its upper edge
// towards the front. Normals point inwards.
std::shared_ptr<Mesh> MakeInsideOutCube(float halfSize);

}  // namespace engine::render
