/*
 * Keeps an ordered list of tiles, derives each tile's place from its index and sizes the scrolled
 * content to the number of lines. Adding or inserting recomputes the size before the new tile gets
 * its final place, because horizontal positions depend on the content's width. A row fitted to
 * whole tiles also watches the view's width each frame and takes its spacing from it.
 */
#include "ui/widgets/ScrollViewContentManager.h"

#include <algorithm>
#include <cmath>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"

namespace Varnok {

// Runs once, with the first tile, to keep the content's size from before any layout; ClearContent
// goes back to it.
void ScrollViewContentManager::Initialize() {
  if (isInitialized) return;
  isInitialized = true;
  initialContentViewerSize = engine::ui::RectTransform::Of(gameObject())->Size();
  m_size = initialContentViewerSize;
}

int ScrollViewContentManager::LineCount() const {
  if (ElementsPerLine <= 0) return static_cast<int>(l_contents.size());
  // Rounds up, so a partly filled line counts: 7 tiles at 3 per line give (7 + 2) / 3 = 3.
  return static_cast<int>((l_contents.size() + static_cast<size_t>(ElementsPerLine) - 1) / static_cast<size_t>(ElementsPerLine));
}

glm::vec2 ScrollViewContentManager::ScrollRectPosition() const {
  return ScrollRect ? ScrollRect->normalizedPosition() : glm::vec2(0, 1);
}

glm::vec2 ScrollViewContentManager::AnchoredPosition(size_t index) const {
  const float w = kContentSize.x, h = kContentSize.y;
  const int perLine = std::max(1, ElementsPerLine);
  const int line = ElementsPerLine > 0 ? static_cast<int>(index) / ElementsPerLine : 0;
  const int place = static_cast<int>(index) % perLine;
  if (Orientation == OrientationMode::Vertical) {
    const float t = CenterElements ? -PaddingTop - (h + Spacing.y) * static_cast<float>(line + 1)
                                   : -PaddingTop - h - (h + Spacing.y) * static_cast<float>(line);
    const float lineWidth = w * static_cast<float>(perLine) + Spacing.x * static_cast<float>(perLine - 1);
    const float x = -lineWidth / 2 + w / 2 + (w + Spacing.x) * static_cast<float>(place);
    return {x, t + h / 2};
  }
  const float left = CenterElements ? PaddingLeft + Spacing.x + (w + Spacing.x) * static_cast<float>(line)
                                    : PaddingLeft + (w + Spacing.x) * static_cast<float>(line);
  // Measured from the content's centre, so each change of m_size.x makes the earlier horizontal
  // positions stale.
  const float x = left + w / 2 - m_size.x / 2;
  const float y = -PaddingTop - h / 2 - (h + Spacing.y) * static_cast<float>(place);
  return {x, y};
}

void ScrollViewContentManager::Prepare(const Tile& tile) {
  tile->SetParent(gameObject());
  auto rect = engine::ui::RectTransform::Of(tile);
  rect->anchorMin = rect->anchorMax = {0.5f, 0.0f};
}

void ScrollViewContentManager::Position(size_t index) {
  if (index >= l_contents.size()) return;
  auto rect = engine::ui::RectTransform::Of(l_contents[index]);
  const glm::vec2 p = AnchoredPosition(index);
  // Anchor at the content's top centre; screen y grows downwards.
  rect->anchorMin = rect->anchorMax = {0.5f, 0.0f};
  // AnchoredPosition has y up, hence the sign change. With both anchors on one point, the offsets
  // alone give the tile its size.
  rect->offsetMin = glm::vec2(p.x, -p.y) - kContentSize * 0.5f;
  rect->offsetMax = rect->offsetMin + kContentSize;
}

void ScrollViewContentManager::Update() {
  if (!WholeTilesPerView || !ScrollRect || Orientation != OrientationMode::Horizontal) return;
  // m_fittedViewWidth starts at 0, so a view that gets its width after the tiles were added is
  // fitted here. Changes under half a unit are ignored.
  if (std::abs(ScrollRect->ViewportSize().x - m_fittedViewWidth) < 0.5f) return;
  UpdateSize();
  if (Refitted) Refitted();
}

void ScrollViewContentManager::UpdateSize() {
  if (WholeTilesPerView && ScrollRect && Orientation == OrientationMode::Horizontal) {
    const float v = ScrollRect->ViewportSize().x;
    // Stored even when it is 0, so that a collapsed view does not trigger a refit every frame.
    m_fittedViewWidth = v;
    if (v > 0) {
      const float w = kContentSize.x;
      // n tiles need n * w + (n - 1) * gap, hence kMinGap on both sides of the division. A view
      // 1600 wide gives 1620 / 506.4, so 3 tiles and a spacing of about 46.9. Half of that at each
      // end makes every column 533.3 wide, and 6 columns exactly two views. A view narrower than
      // one tile still gets one, with no spacing.
      const float perView = std::max(1.0f, std::floor((v + kMinGap) / (w + kMinGap)));
      Spacing.x = std::max(0.0f, v / perView - w);
      PaddingLeft = PaddingRight = Spacing.x / 2;
      CenterElements = false;
    }
  }
  const float L = static_cast<float>(LineCount());
  // L lines have L - 1 gaps between them; CenterElements counts one more before the first and one
  // after the last, L + 1.
  const float c = CenterElements ? 1.0f : -1.0f;
  if (Orientation == OrientationMode::Vertical) {
    PaddingBottom = kContentSize.y;
    m_size.y = PaddingTop + kContentSize.y * L + Spacing.y * (L + c) + PaddingBottom;
    engine::Log::Debug("ViewerRect size: " + std::to_string(m_size.y));
  } else {
    m_size.x = PaddingLeft + kContentSize.x * L + Spacing.x * (L + c) + PaddingRight;
  }
  if (ScrollRect) {
    ScrollRect->SetContentSize(m_size);
    // The horizontal layout centres on the content's width: place again.
    if (Orientation == OrientationMode::Horizontal)
      for (size_t i = 0; i < l_contents.size(); ++i) Position(i);
    // Raised by hand so that listeners, such as a bound slider, measure the new content length
    // even if the position did not move.
    ScrollRect->onValueChanged(ScrollRectPosition());
  } else if (Orientation == OrientationMode::Horizontal) {
    for (size_t i = 0; i < l_contents.size(); ++i) Position(i);
  }
}

void ScrollViewContentManager::AddContent(const Tile& tile) {
  if (!tile) return;
  // Comes before the duplicate check, so adding a listed tile again still activates it.
  tile->SetActive(true);
  if (std::find(l_contents.begin(), l_contents.end(), tile) != l_contents.end()) return;
  Initialize();
  l_contents.push_back(tile);
  UpdateSize();
  Prepare(tile);
  Position(l_contents.size() - 1);
}

void ScrollViewContentManager::AddContent(const std::vector<Tile>& tiles) {
  for (auto& t : tiles) AddContent(t);
}

void ScrollViewContentManager::InsertContent(const Tile& tile, int index) {
  if (!tile) return;
  Initialize();
  const size_t at = static_cast<size_t>(std::clamp(index, 0, static_cast<int>(l_contents.size())));
  l_contents.insert(l_contents.begin() + static_cast<std::ptrdiff_t>(at), tile);
  // UpdateSize places tiles again in the horizontal layout only, so the tiles pushed back by the
  // insertion are moved here for the vertical one.
  for (size_t i = at + 1; i < l_contents.size(); ++i) Position(i);
  UpdateSize();
  Prepare(tile);
  Position(at);
}

// Destroys the tile even when it is not in the list; the tiles after a listed one move up by one
// place.
void ScrollViewContentManager::RemoveContent(const Tile& tile) {
  auto it = std::find(l_contents.begin(), l_contents.end(), tile);
  const bool listed = it != l_contents.end();
  const size_t at = static_cast<size_t>(it - l_contents.begin());
  if (listed) l_contents.erase(it);
  if (tile) engine::Destroy(tile);
  if (listed)
    for (size_t i = at; i < l_contents.size(); ++i) Position(i);
  UpdateSize();
}

void ScrollViewContentManager::WipeContent() {
  // A copy is walked because RemoveContent erases from l_contents, which would invalidate both
  // this loop and the reference passed to it. Without IsLocalStorageTile, every tile goes.
  auto snapshot = l_contents;
  for (auto& tile : snapshot)
    if (!(IsLocalStorageTile && IsLocalStorageTile(tile))) RemoveContent(tile);
}

// With an action given, the tiles are handed to it instead of being destroyed. The action must not
// add or remove tiles here, since the list is being walked. An empty list returns at once and
// leaves the scroll position alone.
void ScrollViewContentManager::ClearContent(const std::function<void(const Tile&)>& destroyAction) {
  if (l_contents.empty()) return;
  for (auto& tile : l_contents) {
    if (!engine::IsAlive(tile)) continue;
    if (destroyAction)
      destroyAction(tile);
    else
      engine::Destroy(tile);
  }
  l_contents.clear();
  m_size = initialContentViewerSize;
  if (ScrollRect) {
    ScrollRect->SetContentSize(m_size);
    if (Orientation == OrientationMode::Vertical)
      ScrollRect->SetVerticalNormalizedPosition(1);
    else
      ScrollRect->SetHorizontalNormalizedPosition(0);
    // Stops leftover scrolling from carrying the view away from the start position just set.
    ScrollRect->StopMovement();
  }
  // Back at the start of the axis: the top of a vertical bar (1), the left of a horizontal one.
  if (ScrollViewScrollbar) ScrollViewScrollbar->SetValue(Orientation == OrientationMode::Vertical ? 1.0f : 0.0f);
}

}  // namespace Varnok
