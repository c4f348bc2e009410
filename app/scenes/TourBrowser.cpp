/*
 * Builds the tab as one tree: a viewport that scrolls a tile list sideways, a strip with a bar and
 * a slider below it, and two page buttons. The parts that page, swipe, lay out and bind the slider
 * are components on the viewport or its list and are wired to each other here. The page scroller
 * is the shared point: the swipe handler and both buttons turn pages through it, and the caller
 * gets it back with the view and the grid.
 */
#include "scenes/TourBrowser.h"

#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "ui/widgets/GalleryPaging.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "ui/widgets/ScrollViewContentManager.h"
#include "ui/widgets/SliderScrollRectController.h"

namespace scenes {

TourBrowser AddTourBrowser(const std::shared_ptr<Object>& hud) {
  auto tourView = Node("TourView", hud, {0, 0}, {1, 1}, {0, 70}, {0, 0});
  // The viewport ends 20 units above the view's bottom edge. The strip left over holds the
  // scrollbar, from 20 to 14 units above the edge, and the slider, from 12 to 2.
  auto viewport = Node("ContentViewport", tourView, {0, 0}, {1, 1}, {0, 0}, {0, -20});
  AddImage(viewport, Color{0, 0, 0, 0});
  auto scrollRect = viewport->AddComponent<ui::ScrollRect>();
  scrollRect->horizontal = true;
  scrollRect->vertical = false;
  auto list = Node("ContentList", viewport, {0, 0}, {1, 1});
  scrollRect->content = list;
  auto grid = list->AddComponent<Varnok::ScrollViewContentManager>();
  grid->ScrollRect = scrollRect;
  grid->Orientation = Varnok::ScrollViewContentManager::OrientationMode::Horizontal;
  // A page is one view of whole tiles.
  grid->WholeTilesPerView = true;
  // Under the row: a thin bar showing the visible share of the row (drag it to scroll),
  // and a slider below it to scrub along the row.
  {
    auto bar = Node("ContentScrollbar", tourView, {0, 1}, {1, 1}, {10, -20}, {-10, -14});
    AddImage(bar, Color{1, 1, 1, 0.15f});
    auto handle = Node("ContentScrollbarHandle", bar, {0, 0}, {1, 1});
    AddImage(handle, Color{1, 1, 1, 0.6f}, false);
    auto scrollbar = bar->AddComponent<ui::Scrollbar>();
    scrollbar->handleRect = ui::RectTransform::Of(handle);
    // The scroll rect and the grid are given the same scrollbar object, so both work with one bar.
    scrollRect->SetHorizontalScrollbar(scrollbar);
    grid->ScrollViewScrollbar = scrollbar;
    auto track = Node("ContentSlider", tourView, {0, 1}, {1, 1}, {60, -12}, {-60, -2});
    AddImage(track, Color{1, 1, 1, 0.1f});
    auto knob = Node("ContentSliderHandle", track, {0, 0.5f}, {0, 0.5f}, {-6, -6}, {6, 6});
    AddImage(knob, kButton, false);
    auto slider = track->AddComponent<ui::Slider>();
    slider->handleRect = ui::RectTransform::Of(knob);
    auto binding = viewport->AddComponent<Varnok::SliderScrollRectController>();
    binding->slider = slider;
  }
  auto pageScroller = viewport->AddComponent<Varnok::ScrollView::PageScroller>();
  viewport->AddComponent<Varnok::ScrollView::GallerySwipeCbd>()->m_pageScroller = pageScroller;
  auto galleryView = viewport->AddComponent<Varnok::ScrollView::GalleryView>();
  galleryView->m_scrollViewContentManager = grid;
  // The page buttons at the ends of the row, under the tiles so that none covers a tile:
  // small until there is a page that way.
  auto pageButton = [&](const std::string& name, float anchor, float left, const char* icon, bool forward) {
    // The offsets count from the edge that the anchor names. With anchor 0 and left 10 the button
    // spans 10 to 70 from the left edge; with anchor 1 and left -70 it ends 10 short of the right
    // edge.
    auto o = Node(name, tourView, {anchor, 0}, {anchor, 0}, {left, 296}, {left + 60, 356});
    auto image = AddImage(o, kWhite);
    image->sprite = icon;
    o->localScale = glm::vec3(0.6f);
    auto button = o->AddComponent<Varnok::MultiTransitionButton>();
    button->transition = Varnok::MultiTransitionButton::Transition::ColorTint;
    button->targetGraphic = image;
    // The handler holds the scroller weakly, so a button doesn't keep it in memory. The lock may
    // still return an object the engine has already destroyed, hence the IsAlive test before the
    // call.
    button->onClick += [weak = std::weak_ptr<Varnok::ScrollView::PageScroller>(pageScroller), forward] {
      auto scroller = weak.lock();
      if (!engine::IsAlive(scroller)) return;
      if (forward)
        scroller->ScrollForward();
      else
        scroller->ScrollBackward();
    };
    return o->AddComponent<Varnok::ScrollView::PageScrollingButton>();
  };
  galleryView->m_scrollBackwardButton = pageButton("PageBackwardButton", 0, 10, "Icons/Menu/back", false);
  galleryView->m_scrollForwardButton = pageButton("PageForwardButton", 1, -70, "Icons/Menu/forward", true);
  return {tourView, grid, pageScroller};
}

}  // namespace scenes
