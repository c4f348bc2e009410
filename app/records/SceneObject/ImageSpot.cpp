/*
 * Fills a scene element from a portal record; Radius and Size keep their base defaults.
 */
#include "records/SceneObject/ImageSpot.h"

#include "records/Remote/RemoteMediaSpot.h"

ImageSpot::ImageSpot(const RemoteMediaSpot& spot) {
  Longitude = spot.Longitude;
  Latitude = spot.Latitude;
  Id = spot.Id;
  Hyperlink = spot.Hyperlink;
}
