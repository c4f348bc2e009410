#pragma once
// An image spot: a picture on the pano, optionally a link.
#include <memory>
#include <string>

#include "records/Remote/ViewerRefs.h"
#include "records/SceneObject/SceneElement.h"

class RemoteMediaSpot;

class ImageSpot : public SceneElement {
 public:
  // Position, id and link from the record; no picture yet.
  explicit ImageSpot(const RemoteMediaSpot& spot);

  std::shared_ptr<Varnok::Pano::Picture> Image;
  std::string Hyperlink;  // empty for none
};
