#include "ui/widgets/ScrollViewContentManager.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/ui/RectTransform.h"

namespace Varnok {

void ScrollViewContentManager::ClearContent(const std::function<void(const Tile&)>& destroyFunciton) {
  auto tiles = std::move(m_tiles);
  m_tiles.clear();
  for (auto& tile : tiles)
    if (destroyFunciton) destroyFunciton(tile);
}

void ScrollViewContentManager::AddContent(const Tile& tile) {
  if (!tile) return;
  Place(tile);
  m_tiles.push_back(tile);
  Layout();
}

void ScrollViewContentManager::InsertContent(const Tile& tile, int index) {
  if (!tile) return;
  Place(tile);
  const auto at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(m_tiles.size())));
  m_tiles.insert(m_tiles.begin() + static_cast<std::ptrdiff_t>(at), tile);
  Layout();
}

void ScrollViewContentManager::RemoveContent(const Tile& tile) {
  auto it = std::find(m_tiles.begin(), m_tiles.end(), tile);
  if (it == m_tiles.end()) return;
  m_tiles.erase(it);
  engine::Destroy(tile);
  Layout();
}

void ScrollViewContentManager::WipeContent() {
  std::vector<Tile> kept;
  for (auto& tile : m_tiles) {
    if (IsLocalStorageTile && IsLocalStorageTile(tile))
      kept.push_back(tile);
    else
      engine::Destroy(tile);
  }
  m_tiles = std::move(kept);
  Layout();
}

void ScrollViewContentManager::Place(const Tile& tile) {
  tile->SetParent(gameObject());
  tile->SetActive(true);
}

void ScrollViewContentManager::Layout() {
  auto own = gameObject();
  const float width = own ? engine::ui::RectTransform::Of(own)->ScreenRect().width : 0.0f;
  const int columns = std::max(1, static_cast<int>((width - Padding.x + Spacing.x) / (TileSize.x + Spacing.x)));
  for (size_t i = 0; i < m_tiles.size(); ++i) {
    const int column = static_cast<int>(i) % columns, row = static_cast<int>(i) / columns;
    engine::ui::RectTransform::Of(m_tiles[i])
        ->SetRect({Padding.x + column * (TileSize.x + Spacing.x), Padding.y + row * (TileSize.y + Spacing.y)},
                  TileSize);
  }
}

}  // namespace Varnok
