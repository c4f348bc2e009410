#pragma once
// The tour browser's tile list: tiles laid out line after line in the scroll view's
// content, and the content sized so the view scrolls over all of them.
//
// Geometry (units of the canvas, pixels here): every tile is contentSize (486.4 x 273.6);
// line n = index / ElementsPerLine. Vertical: lines go down from PaddingTop, one tile
// height plus Spacing.y apart, tiles of a line side by side, the line centred. Horizontal:
// lines go right from PaddingLeft, one tile width plus Spacing.x apart, tiles of a line
// stacked downwards. CenterElements adds one spacing before the first line. The content's
// length: vertical PaddingTop + h*L + Spacing.y*(L +/- 1) + PaddingBottom (PaddingBottom
// becomes h), horizontal PaddingLeft + w*L + Spacing.x*(L +/- 1) + PaddingRight.
//
// Removing a tile destroys it; ClearContent hands every tile to the caller's action and
// rewinds the view. IsLocalStorageTile is set by the content list's owner (the content
// manager): the tiles WipeContent keeps. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace engine::ui {
class ScrollRect;
class Scrollbar;
}  // namespace engine::ui

namespace Varnok {

class ScrollViewContentManager : public engine::Component {
 public:
  using Tile = std::shared_ptr<engine::Object>;
  enum class OrientationMode { Horizontal = 0, Vertical = 1 };

  // Optional; ClearContent puts it back to 1.
  std::shared_ptr<engine::ui::Scrollbar> ScrollViewScrollbar;
  std::shared_ptr<engine::ui::ScrollRect> ScrollRect;
  OrientationMode Orientation = OrientationMode::Vertical;
  int ElementsPerLine = 1;
  float LinesPerView = 1;
  glm::vec2 Spacing{3, 3};
  float PaddingLeft = 10, PaddingRight = 10, PaddingTop = 10, PaddingBottom = 10;
  bool CenterElements = false;
  static constexpr glm::vec2 kContentSize{486.4f, 273.6f};
  // Horizontal: the spacing and the paddings follow the view's width so that a view holds
  // whole tiles only (as many as fit with at least kMinGap between them), each page one
  // view of them.
  bool WholeTilesPerView = false;
  static constexpr float kMinGap = 20;
  // Called after the row was refitted to a changed view width (the pages change with it).
  std::function<void()> Refitted;
  std::function<bool(const Tile&)> IsLocalStorageTile;

  void AddContent(const Tile& tile);
  void AddContent(const std::vector<Tile>& tiles);
  // The index is limited to the count; the tile is not activated.
  void InsertContent(const Tile& tile, int index);
  void RemoveContent(const Tile& tile);
  // Removes every tile except those of local-storage content.
  void WipeContent();
  void ClearContent(const std::function<void(const Tile&)>& destroyAction = nullptr);

  const std::vector<Tile>& Tiles() const { return l_contents; }
  int LineCount() const;
  glm::vec2 ScrollRectPosition() const;
  void Update() override;
  // The content's size as last computed.
  glm::vec2 ContentViewerSize() const { return m_size; }
  // The tile's centre relative to the content's top centre, y up (anchor (0.5, 1)).
  glm::vec2 AnchoredPosition(size_t index) const;

 private:
  void Initialize();
  void Prepare(const Tile& tile);
  void Position(size_t index);
  void UpdateSize();
  std::vector<Tile> l_contents;
  glm::vec2 initialContentViewerSize{0, 0};
  glm::vec2 m_size{0, 0};
  bool isInitialized = false;
  float m_fittedViewWidth = 0;
};

}  // namespace Varnok
