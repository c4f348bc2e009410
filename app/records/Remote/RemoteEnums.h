/*
 * Defines the enumerations of the gallery document and, for each, the table that pairs its values
 * with their text names. The numbers are written out because values also travel as numbers, so
 * existing ones must keep their meaning. RemoteGallery turns names into values and back through
 * these tables.
 */
#pragma once
// Enumerations carried in the gallery document.
#include <cstdint>

#include "engine/Json.h"

// A gallery starts out as UserSpace until its "SpaceType" is set.
enum class SpaceType : int32_t { UserSpace = 0, GroupSpace = 1, PublicSpace = 2 };
// None is a real style with the name "None", and it is the default of a gallery.
enum class FadeStyle : int32_t { None = 0, CrossFade = 1, RadialToBlack = 2, ToBlack = 3, Fade3D = 4 };
// A gallery holds this as an optional, because 0 is already taken by CrossTour and could not mean
// "no forced mode". CrossTour is therefore written as 0, while an unset mode is left out.
enum class FollowMode : int32_t { CrossTour = 0, TourOnly = 1, FreeRoam = 2, Sticky = 3 };
enum class MediaSpotType : int32_t { UNKNOWN = 0, IMAGE = 1, VIDEO = 2, SOUND = 3 };
enum class PanoType : int32_t {
  Unknown = 0,
  SphericalMonoStandard = 1,
  SphericalStereoStandard = 2,
  VidSphericalMono = 3,
  VidSphericalStereo = 4,
  CubeStripMonoHorizontal = 5,
  CubeStripStereoHorizontal = 6,
  SphericalMonoDepthmap = 7,
  SphericalStereoDepthmap = 8,
};

// Each name repeats the enumerator's spelling exactly. A new enumerator needs a row in its table
// as well, or it has no name to be read or written by.
VIEWER_JSON_ENUM(SpaceType, {{SpaceType::UserSpace, "UserSpace"},
                             {SpaceType::GroupSpace, "GroupSpace"},
                             {SpaceType::PublicSpace, "PublicSpace"}})
VIEWER_JSON_ENUM(FadeStyle, {{FadeStyle::None, "None"},
                             {FadeStyle::CrossFade, "CrossFade"},
                             {FadeStyle::RadialToBlack, "RadialToBlack"},
                             {FadeStyle::ToBlack, "ToBlack"},
                             {FadeStyle::Fade3D, "Fade3D"}})
VIEWER_JSON_ENUM(FollowMode, {{FollowMode::CrossTour, "CrossTour"},
                              {FollowMode::TourOnly, "TourOnly"},
                              {FollowMode::FreeRoam, "FreeRoam"},
                              {FollowMode::Sticky, "Sticky"}})
VIEWER_JSON_ENUM(MediaSpotType, {{MediaSpotType::UNKNOWN, "UNKNOWN"},
                                 {MediaSpotType::IMAGE, "IMAGE"},
                                 {MediaSpotType::VIDEO, "VIDEO"},
                                 {MediaSpotType::SOUND, "SOUND"}})
VIEWER_JSON_ENUM(PanoType, {{PanoType::Unknown, "Unknown"},
                            {PanoType::SphericalMonoStandard, "SphericalMonoStandard"},
                            {PanoType::SphericalStereoStandard, "SphericalStereoStandard"},
                            {PanoType::VidSphericalMono, "VidSphericalMono"},
                            {PanoType::VidSphericalStereo, "VidSphericalStereo"},
                            {PanoType::CubeStripMonoHorizontal, "CubeStripMonoHorizontal"},
                            {PanoType::CubeStripStereoHorizontal, "CubeStripStereoHorizontal"},
                            {PanoType::SphericalMonoDepthmap, "SphericalMonoDepthmap"},
                            {PanoType::SphericalStereoDepthmap, "SphericalStereoDepthmap"}})
