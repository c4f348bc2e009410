#pragma once
// Where a warp or transparent spot leads. Pano and Video need a destination pano; the two
// special destinations (2, 3) are active without one; Undefined is inactive.
#include <cstdint>

#include "engine/Json.h"

enum class WarpDestinationType : int32_t {
  Pano = 0,
  Video = 1,
  Minimap = 2,
  Floorplan = 2,
  Lobby = 3,
  Cave = 3,
  Undefined = 404,
};

VIEWER_JSON_ENUM(WarpDestinationType, {{WarpDestinationType::Pano, "Pano"},
                                       {WarpDestinationType::Video, "Video"},
                                       {WarpDestinationType::Minimap, "Minimap"},
                                       {WarpDestinationType::Floorplan, "Floorplan"},
                                       {WarpDestinationType::Lobby, "Lobby"},
                                       {WarpDestinationType::Cave, "Cave"},
                                       {WarpDestinationType::Undefined, "Undefined"}})
