// The tile list's layout and the page maths and eased page turns over it.
#include <gtest/gtest.h>

#include <vector>

#include "WidgetsFixture.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "ui/widgets/GalleryPaging.h"
#include "ui/widgets/ScrollViewContentManager.h"

namespace widgetstest {
namespace {

using Varnok::ScrollViewContentManager;
using Varnok::ScrollView::PageInfo;
using Mode = ScrollViewContentManager::OrientationMode;

// Sets up the tile list inside a viewport, with a page scroller beside it. Build may be called
// again within a test and replaces the three members with a new set. It leaves the scroller
// without pages, so a test that turns pages must first add its tiles and then pass a PageInfo to
// Initialize.
class PagingTest : public WidgetsTest {
 protected:
  // A viewport `view` pixels long on the scroll axis, holding the list.
  void Build(Mode mode, float view) {
    auto viewport = engine::Object::Create("Viewport");
    engine::ui::RectTransform::Of(viewport)->SetRect({0, 0}, mode == Mode::Vertical ? glm::vec2(500, view) : glm::vec2(view, 300));
    scroll = viewport->AddComponent<engine::ui::ScrollRect>();
    auto content = engine::Object::Create("Content", viewport);
    // The content starts with no size; the list gives it one as tiles are added.
    engine::ui::RectTransform::Of(content)->SetRect({0, 0}, {0, 0});
    scroll->content = content;
    list = content->AddComponent<ScrollViewContentManager>();
    list->ScrollRect = scroll;
    list->Orientation = mode;
    scroller = viewport->AddComponent<Varnok::ScrollView::PageScroller>();
  }
  std::shared_ptr<engine::Object> Tile() { return engine::Object::Create("Tile"); }

  std::shared_ptr<engine::ui::ScrollRect> scroll;
  std::shared_ptr<ScrollViewContentManager> list;
  std::shared_ptr<Varnok::ScrollView::PageScroller> scroller;
};

TEST_F(PagingTest, VerticalTilesGoDownOneLineAtATimeAndSizeTheContent) {
  Build(Mode::Vertical, 400);
  for (int i = 0; i < 3; ++i) list->AddContent(Tile());
  // Positions are tile centres, negative downwards. A tile is 273.6 high, so the first is at 10 +
  // 136.8 = 146.8, and each further one lies 273.6 + 3 = 276.6 lower.
  EXPECT_NEAR(list->AnchoredPosition(0).y, -146.8f, 1e-3f);
  EXPECT_NEAR(list->AnchoredPosition(1).y, -423.4f, 1e-3f);
  EXPECT_NEAR(list->AnchoredPosition(2).y, -700.0f, 1e-3f);
  // The third tile ends at 700 + 136.8 = 836.8, which leaves 273.6 of content below it, as much as
  // another tile.
  EXPECT_NEAR(list->ContentViewerSize().y, 1110.4f, 1e-3f);
  // On screen: the first tile's top edge 10 px below the content's top.
  EXPECT_NEAR(engine::ui::RectTransform::Of(list->Tiles()[0])->ScreenRect().y, 10, 1e-3f);
  auto again = list->Tiles()[1];
  // Adding a tile already in the list neither repeats nor moves it: after the first tile is
  // removed below, this one is at the front.
  list->AddContent(again);
  EXPECT_EQ(list->Tiles().size(), 3u);
  auto inserted = Tile();
  // An index past the end appends the tile.
  list->InsertContent(inserted, 99);
  EXPECT_EQ(list->Tiles().back(), inserted);
  list->RemoveContent(list->Tiles()[0]);
  EXPECT_EQ(list->Tiles()[0], again);
  // The remaining tiles close up, so the new first tile takes the place of the removed one.
  EXPECT_NEAR(list->AnchoredPosition(0).y, -146.8f, 1e-3f);
}

TEST_F(PagingTest, ClearingTheListBringsItsScrollBarBackToTheStart) {
  for (Mode mode : {Mode::Vertical, Mode::Horizontal}) {
    Build(mode, 400);
    auto bar = engine::Object::Create("Scrollbar")->AddComponent<engine::ui::Scrollbar>();
    list->ScrollViewScrollbar = bar;
    for (int i = 0; i < 6; ++i) list->AddContent(Tile());
    // The bar is moved off both ends, so the value checked after clearing can only come from the
    // reset.
    bar->SetValue(0.4f);
    list->ClearContent(nullptr);
    EXPECT_TRUE(list->Tiles().empty());
    // The top of a vertical bar, the left of a horizontal one.
    EXPECT_FLOAT_EQ(bar->value(), mode == Mode::Vertical ? 1.0f : 0.0f);
  }
}

TEST_F(PagingTest, SeveralTilesPerLineSitSideBySideAndHorizontalListsRunAlongX) {
  Build(Mode::Vertical, 400);
  list->ElementsPerLine = 2;
  for (int i = 0; i < 3; ++i) list->AddContent(Tile());
  const auto a = engine::ui::RectTransform::Of(list->Tiles()[0])->ScreenRect();
  const auto b = engine::ui::RectTransform::Of(list->Tiles()[1])->ScreenRect();
  const auto c = engine::ui::RectTransform::Of(list->Tiles()[2])->ScreenRect();
  // The first two tiles share a line, one tile width of 486.4 and a gap of 3 apart; the third
  // begins the next line.
  EXPECT_NEAR(b.x - a.x, 486.4f + 3, 1e-3f);  // no overlap on a line
  EXPECT_EQ(a.y, b.y);
  EXPECT_NEAR(c.y - a.y, 273.6f + 3, 1e-3f);

  Build(Mode::Horizontal, 500);
  for (int i = 0; i < 3; ++i) list->AddContent(Tile());
  // Both ends have a padding of 10, and three tiles have two gaps between them: 10 + 1459.2 + 6 +
  // 10 = 1485.2.
  EXPECT_NEAR(list->ContentViewerSize().x, 10 + 3 * 486.4f + 3 * 2 + 10, 1e-3f);
  const auto first = engine::ui::RectTransform::Of(list->Tiles()[0])->ScreenRect();
  const auto second = engine::ui::RectTransform::Of(list->Tiles()[1])->ScreenRect();
  EXPECT_NEAR(first.x, 10, 1e-3f);
  EXPECT_NEAR(second.x - first.x, 486.4f + 3, 1e-3f);
}

TEST_F(PagingTest, PageMathsFromTheViewportAndContentLengths) {
  struct Case {
    float p, v, c;
    float pageSize;
    int pages;
    float initial;
  };
  // The position p is 1 at the start and 0 at the end, and the initial position is counted the
  // other way, as 1 - p. A page is the viewport's share of the length that can scroll: for 300 of
  // content in a viewport of 100 that is 100 / 200 = 0.5. With nothing to scroll there is one
  // page, of size 1 when the lengths are equal and 0 when the content is shorter.
  const std::vector<Case> cases{
      {1, 100, 300, 0.5f, 3, 0},      // three viewports long, at the start
      {1, 100, 100, 1, 1, 0},         // exactly one viewport
      {0.5f, 100, 50, 0, 1, 0.5f},    // shorter than the viewport, not at the start
      {0, 100, 200, 1, 2, 1},         // at the end
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.v << "/" << c.c);
    const auto pages = PageInfo::Measure(c.p, c.v, c.c);
    EXPECT_FLOAT_EQ(pages.normalizedPageSize, c.pageSize);
    EXPECT_EQ(pages.pageCount, c.pages);
    EXPECT_FLOAT_EQ(pages.initialPosition, c.initial);
  }
}

TEST_F(PagingTest, PagesTurnWithAOneSecondEaseOneAtATime) {
  Build(Mode::Horizontal, 500);
  // Content 1500 long: three viewports.
  for (int i = 0; i < 3; ++i) list->AddContent(Tile());
  // The three tiles take 1475.2 with the left padding and gaps, so the right padding becomes 24.8
  // to reach exactly three viewports.
  list->PaddingRight = 1500 - (10 + 3 * 486.4f + 3 * 2);
  // The tile passed here is not in the list, so nothing is removed and only the size is worked out
  // again. This has to come before PageInfo measures the content.
  list->RemoveContent(Tile());  // recomputes the size
  ASSERT_NEAR(list->ContentViewerSize().x, 1500, 1e-2f);
  auto info = std::make_shared<PageInfo>(list);
  EXPECT_EQ(info->PageCount, 3);
  EXPECT_FLOAT_EQ(info->NormalizedPageSize(), 0.5f);
  scroller->Initialize(info);
  int forward = 0;
  scroller->E_ScrollingForward += [&] { ++forward; };
  scroller->ScrollForward();
  scroller->ScrollForward();  // ignored while scrolling
  EXPECT_EQ(forward, 1);
  // The scroller reports the place it is heading for at once, while the scroll rect is still on
  // its way.
  EXPECT_FLOAT_EQ(scroller->ViewNormalizedPosition(), 0.5f);
  Step(30);
  EXPECT_NEAR(scroll->horizontalNormalizedPosition(), 0.25f, 0.03f);  // half-way through the ease
  Step(32);
  EXPECT_FALSE(scroller->IsScrolling());
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
  scroller->ScrollForward();
  // A turn lasts 60 frames; two more make sure it has ended, since a call during a turn is
  // ignored.
  Step(62);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
  EXPECT_FALSE(scroller->CanScrollForward());
  scroller->ScrollForward();
  EXPECT_FALSE(scroller->IsScrolling());
  // Only turns that really began are counted: neither the call during the first turn nor the one
  // at the last page raised the event.
  EXPECT_EQ(forward, 2);
  scroller->ScrollBackward();
  Step(62);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.5f);
  // Pages count from 0, so two turns forward and one back end on page 1.
  EXPECT_EQ(scroller->CurrentPage, 1);
}

// The page buttons grow from the scale they start with to full size over half a second,
// and shrink back the same way; one turned round half-way takes half the time back.
TEST_F(PagingTest, APageButtonTweensBetweenItsStartScaleAndFullSize) {
  auto o = engine::Object::Create("PageButton");
  // The scale is set before the button component is added, as this is the size it shrinks back to.
  o->localScale = glm::vec3(0.5f);
  auto button = o->AddComponent<Varnok::MultiTransitionButton>();
  auto page = o->AddComponent<Varnok::ScrollView::PageScrollingButton>();
  page->Disable();
  Step(5);
  EXPECT_FALSE(button->interactable);
  EXPECT_FLOAT_EQ(o->localScale.x, 0.5f) << "no jump when disabled at the start";
  page->Enable();
  EXPECT_TRUE(button->interactable);
  Step(16);  // about a quarter of a second
  // 16 of the 30 frames take the scale a little over half-way from 0.5 to 1, about 0.77.
  EXPECT_NEAR(o->localScale.x, 0.75f, 0.04f);
  Step(16);
  EXPECT_FLOAT_EQ(o->localScale.x, 1.0f);
  page->Disable();
  Step(16);
  EXPECT_NEAR(o->localScale.x, 0.75f, 0.04f);
  page->Enable();  // turned round half-way
  // The way back needs only the 16 frames already spent shrinking. A tween restarted at its full
  // half second would still be short of 1 here.
  Step(17);
  EXPECT_FLOAT_EQ(o->localScale.x, 1.0f);
  EXPECT_FLOAT_EQ(o->localScale.y, 1.0f);
}

TEST_F(PagingTest, APhoneDragTurnsThePageAndTheOtherWayInVrMode) {
  Build(Mode::Horizontal, 500);
  for (int i = 0; i < 3; ++i) list->AddContent(Tile());
  scroller->Initialize(std::make_shared<PageInfo>(list));
  auto swipe = scroller->gameObject()->AddComponent<Varnok::ScrollView::GallerySwipeCbd>();
  swipe->m_pageScroller = scroller;
  engine::ui::PointerEventData up;
  up.pressPosition = {250, 200};
  // Screen y grows downwards, so going from 200 to 150 is a drag upwards.
  up.position = {250, 150};
  swipe->OnBeginDrag(up);
  EXPECT_GT(scroller->Destination(), 0);  // forward
  Step(62);
  bool vr = true;
  Varnok::ScrollView::GallerySwipeCbd::VRMode = [&] { return vr; };
  // Read once the first turn is over, so the next destination is compared with the page actually
  // reached.
  const float at = scroller->ViewNormalizedPosition();
  swipe->OnBeginDrag(up);
  EXPECT_LT(scroller->Destination(), at);  // back
  // The callback is static and refers to the local vr, so it is cleared before that variable goes
  // out of scope.
  Varnok::ScrollView::GallerySwipeCbd::VRMode = nullptr;
}

// The edition variants: the input manager's swipes (Daydream: left forward; headset: right
// forward) and Daydream's horizontal drag, the other way while XR shows; neither adds the
// phone's drag handler.
TEST_F(PagingTest, TheDaydreamAndHeadsetVariantsTurnPagesFromTheInputManagersSwipes) {
  using Varnok::InputManagement::InputManager;
  using Varnok::InputManagement::MoveDirection;
  Build(Mode::Horizontal, 500);
  for (int i = 0; i < 3; ++i) list->AddContent(Tile());
  scroller->Initialize(std::make_shared<PageInfo>(list));
  auto o = scroller->gameObject();
  o->SetActive(false);
  auto ddm = o->AddComponent<Varnok::ScrollView::GallerySwipeDDM>();
  // The scroller is assigned while the object is inactive, so the component has it when it becomes
  // active.
  ddm->m_pageScroller = scroller;
  o->SetActive(true);
  Step();
  EXPECT_FALSE(o->GetComponent<Varnok::ScrollView::GallerySwipeCbd>());
  InputManager::E_Swiped(MoveDirection::Up);
  // A vertical swipe does not move a horizontal list.
  EXPECT_FALSE(scroller->IsScrolling());
  InputManager::E_Swiped(MoveDirection::Left);
  EXPECT_GT(scroller->Destination(), 0) << "left is forward";
  Step(62);
  InputManager::E_Swiped(MoveDirection::Right);
  EXPECT_FLOAT_EQ(scroller->Destination(), 0);
  Step(62);
  // A direction outside the known values throws instead of being ignored as Up is.
  EXPECT_THROW(ddm->HandleDDMSwipe(static_cast<MoveDirection>(5)), std::out_of_range);
  engine::ui::PointerEventData left;  // a drag to the left
  left.pressPosition = {300, 100};
  left.position = {250, 100};
  ddm->OnBeginDrag(left);
  EXPECT_GT(scroller->Destination(), 0);
  Step(62);
  engine::XRSettings::enabled = true;
  ddm->OnBeginDrag(left);
  EXPECT_FLOAT_EQ(scroller->Destination(), 0) << "the other way while XR shows";
  // XRSettings is global, so it is switched off again before the next variant is tried.
  engine::XRSettings::enabled = false;
  Step(62);
  // The two variants read swipes in opposite directions, so this one is destroyed, and a frame
  // run, before the other is added. Were it still listening, the left swipe below would turn the
  // page forward.
  engine::Destroy(ddm);
  Step();

  auto gvr = o->AddComponent<Varnok::ScrollView::GallerySwipeGvr>();
  gvr->m_pageScroller = scroller;
  Step();
  InputManager::E_Swiped(MoveDirection::Left);  // back, at the start already: nothing
  EXPECT_FALSE(scroller->IsScrolling());
  InputManager::E_Swiped(MoveDirection::Right);
  EXPECT_GT(scroller->Destination(), 0) << "right is forward";
}

}  // namespace
}  // namespace widgetstest
