/*
 * Copies the fields of a remote video record into a new spot, leaving `_videoData` empty.
 */
#include "records/SceneObject/VideoSpot.h"

#include "records/Remote/VideoSpotDTO.h"

VideoSpot::VideoSpot(const VideoSpotDTO& spot) {
  Id = spot.Id;
  Longitude = spot.Longitude;
  Latitude = spot.Latitude;
  ContentId = spot.Video.Id;
  Autoplay = spot.Autoplay;
  Loop = spot.Loop;
  Controls = spot.Controls;
}
