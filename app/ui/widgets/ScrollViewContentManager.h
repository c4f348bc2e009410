#pragma once
// The content list's grid: tiles laid out in rows under its object, in list order.
// Removing a tile destroys it; clearing hands every tile to the caller's action.
//
// IsLocalStorageTile is set by the content list's owner (the content manager): the tiles
// that WipeContent keeps. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace Varnok {

class ScrollViewContentManager : public engine::Component {
 public:
  using Tile = std::shared_ptr<engine::Object>;

  glm::vec2 TileSize{240.0f, 180.0f};
  glm::vec2 Spacing{20.0f, 20.0f};
  glm::vec2 Padding{20.0f, 20.0f};
  std::function<bool(const Tile&)> IsLocalStorageTile;

  void ClearContent(const std::function<void(const Tile&)>& destroyFunciton);
  void AddContent(const Tile& tile);
  // The index is clamped to the count.
  void InsertContent(const Tile& tile, int index);
  void RemoveContent(const Tile& tile);
  // Removes every tile except those of local-storage content.
  void WipeContent();

  const std::vector<Tile>& Tiles() const { return m_tiles; }

 private:
  void Place(const Tile& tile);
  void Layout();
  std::vector<Tile> m_tiles;
};

}  // namespace Varnok
