#pragma once
// The HUD's tour browser: a row of tour tiles turned by page buttons, a scroll bar and a
// slider.
#include <memory>

#include "scenes/SceneParts.h"

namespace Varnok {
class ScrollViewContentManager;
namespace ScrollView {
class PageScroller;
}
}  // namespace Varnok

namespace scenes {
struct TourBrowser {
  std::shared_ptr<Object> tourView;
  std::shared_ptr<Varnok::ScrollViewContentManager> grid;
  std::shared_ptr<Varnok::ScrollView::PageScroller> pageScroller;
};
// The browser as the HUD's tours tab, over `hud` above its bar.
TourBrowser AddTourBrowser(const std::shared_ptr<Object>& hud);
}  // namespace scenes
