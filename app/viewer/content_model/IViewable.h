#pragma once
// What a tile reads from its content; the content record implements it and owns the tile.
#include <memory>
#include <optional>
#include <string>

#include "viewer/content_model/ContentEnums.h"

namespace Varnok::Pano {

class Picture;

class IViewable {
 public:
  virtual ~IViewable() = default;
  virtual std::shared_ptr<Picture> Thumbnail() const = 0;
  virtual const std::string& Name() const = 0;
  virtual bool IsRemovable() const = 0;
  // Where the content came from; none for a viewable that is no content record.
  virtual std::optional<ViewableSource> SourceOfContent() const { return std::nullopt; }
};

}  // namespace Varnok::Pano
