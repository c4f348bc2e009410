// Canvas scaling and the safe area at different screens, the burger menu's reference size
// after a turn, the world raycaster's order against an overlay on the pointer path, the
// dropdown switching tabs, and the scroll bar and slider bound to a scroll view.
#include <gtest/gtest.h>

#include "WidgetsFixture.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Dropdown.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/HUDTabPicker.h"
#include "ui/menus/SafeAreaCanvas.h"
#include "ui/menus/WorldRaycaster.h"
#include "ui/widgets/SliderScrollRectController.h"

using namespace Varnok;
namespace ui = engine::ui;

namespace {

// Rectangles in these tests are screen pixels with y running down from the top, and the screen is
// 540 x 960 until a test sets another size.
class InterfaceLayout : public widgetstest::WidgetsTest {
 protected:
  // Allows 0.01 on each number, because factors such as 540/520 have no exact float value.
  static void ExpectRect(const engine::Rect& r, engine::Rect want, const std::string& what) {
    EXPECT_NEAR(r.x, want.x, 1e-2) << what;
    EXPECT_NEAR(r.y, want.y, 1e-2) << what;
    EXPECT_NEAR(r.width, want.width, 1e-2) << what;
    EXPECT_NEAR(r.height, want.height, 1e-2) << what;
  }
  // A screen-space canvas scaled against `reference`, with a 100 x 50 box 20 units in from
  // the top-left corner of a root that keeps to the safe area.
  struct Scaled {
    std::shared_ptr<engine::Object> canvas, root, box;
    std::shared_ptr<ui::CanvasScaler> scaler;
  };
  // The tree is put together under an inactive canvas and switched on last, so the scaler has its
  // mode and reference and the root its safe-area component before the first frame.
  static Scaled MakeScaled(glm::vec2 reference) {
    Scaled s;
    s.canvas = Inactive("Canvas");
    s.canvas->AddComponent<ui::Canvas>();
    ui::RectTransform::Of(s.canvas)->Stretch();
    s.scaler = s.canvas->AddComponent<ui::CanvasScaler>();
    s.scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    s.scaler->referenceResolution = reference;
    s.root = engine::Object::Create("Root", s.canvas);
    ui::RectTransform::Of(s.root)->Stretch();
    s.root->AddComponent<SafeAreaCanvas>();
    s.box = engine::Object::Create("Box", s.root);
    ui::RectTransform::Of(s.box)->SetRect({20, 20}, {100, 50});
    s.canvas->SetActive(true);
    return s;
  }
};

// Each factor follows from two ratios, screen width to 520 and screen height to 960. A match of 0
// counts the width alone (1080/520), a match of 1 the height alone (960/960 = 1). At 1040 x 480
// the ratios are 2 and 0.5: Expand takes the smaller and Shrink the larger.
TEST_F(InterfaceLayout, ScreenMatchModesScaleTheUnitsOfACanvas) {
  struct Case {
    int w, h;
    ui::CanvasScaler::ScreenMatchMode mode;
    float match, factor;
  } cases[] = {
      {540, 960, ui::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 540.0f / 520},
      {1080, 1920, ui::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0, 1080.0f / 520},
      {1080, 960, ui::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 1, 1},
      // Twice as wide, as high: half-way between the logarithms is the square root of 2.
      {1040, 960, ui::CanvasScaler::ScreenMatchMode::MatchWidthOrHeight, 0.5f, std::sqrt(2.0f)},
      {1040, 480, ui::CanvasScaler::ScreenMatchMode::Expand, 0, 0.5f},
      {1040, 480, ui::CanvasScaler::ScreenMatchMode::Shrink, 0, 2},
  };
  auto s = MakeScaled({520, 960});
  for (const auto& c : cases) {
    engine::Screen::SetSize(c.w, c.h);
    s.scaler->screenMatchMode = c.mode;
    s.scaler->matchWidthOrHeight = c.match;
    Step();
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    EXPECT_NEAR(s.scaler->ScaleFactor(), c.factor, 1e-4) << what;
    ExpectRect(ui::RectTransform::Of(s.box)->ScreenRect(), {20 * c.factor, 20 * c.factor, 100 * c.factor, 50 * c.factor},
               what);
    EXPECT_NEAR(ui::RectTransform::Of(s.box)->Size().x, 100, 1e-3) << what << ": sizes stay in canvas units";
  }
  // Without a scaler, or on a world-space canvas, a unit is a pixel.
  s.scaler->SetEnabled(false);
  // The screen is still 1040 x 480 in Shrink mode from the last row, so a factor that lingered
  // would give {40, 40, 200, 100} here. No frame runs in between.
  ExpectRect(ui::RectTransform::Of(s.box)->ScreenRect(), {20, 20, 100, 50}, "scaler off");
}

// The inset is in raw pixels and is not scaled, while the box's 20 units inside it are. With a
// factor of 2 and the first row's notch, the box starts at {40, 130} and measures 200 x 100.
TEST_F(InterfaceLayout, TheSafeAreaRootKeepsClearOfANotchAtEveryScreenSize) {
  auto s = MakeScaled({520, 960});
  // A phone with a 90 px notch at the top and a 40 px gesture bar at the bottom, then the
  // same phone turned (notch on the left); then a desktop window (the whole screen).
  struct Case {
    int w, h;
    // Left, top, width and height in pixels: in the first row 1920 - 90 - 40 leaves a height of
    // 1790. The empty rectangle clears the insets of the row before it.
    engine::Rect safe;
  } cases[] = {
      {1040, 1920, {0, 90, 1040, 1790}},
      {1920, 1040, {90, 0, 1790, 1000}},
      {540, 960, {}},
  };
  for (const auto& c : cases) {
    engine::Screen::SetSize(c.w, c.h);
    engine::Screen::SetSafeArea(c.safe);
    Step();  // the root notices the change
    // Read back rather than taken from the row, because for an empty rectangle the screen answers
    // with its full size.
    const engine::Rect safe = engine::Screen::safeArea();
    const std::string what = std::to_string(c.w) + "x" + std::to_string(c.h);
    ExpectRect(ui::RectTransform::Of(s.root)->ScreenRect(), safe, what + " root");
    const float f = s.scaler->ScaleFactor();
    ExpectRect(ui::RectTransform::Of(s.box)->ScreenRect(), {safe.x + 20 * f, safe.y + 20 * f, 100 * f, 50 * f},
               what + " box");
    EXPECT_EQ(s.root->GetComponent<SafeAreaCanvas>()->lastSafeArea, safe) << what;
  }
  EXPECT_EQ(engine::Screen::safeArea(), (engine::Rect{0, 0, 540, 960})) << "no insets: the whole screen";
}

// The area is cut edge by edge: the left moves from -10 to 0, the right from 590 to 540 and the
// bottom from 2050 to 960, while the top stays at 50. That leaves 540 x 910.
TEST_F(InterfaceLayout, ASafeAreaLargerThanTheScreenIsKeptInsideIt) {
  engine::Screen::SetSafeArea({-10, 50, 600, 2000});
  EXPECT_EQ(engine::Screen::safeArea(), (engine::Rect{0, 50, 540, 910}));
}

TEST_F(InterfaceLayout, TheBurgerMenuTakesTheLandscapeReferenceWhenThePhoneTurns) {
  auto canvas = Inactive("BurgerMenuCanvas");
  canvas->AddComponent<ui::Canvas>();
  auto scaler = canvas->AddComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  auto root = engine::Object::Create("BurgerMenu", canvas);
  ui::RectTransform::Of(root)->Stretch();
  auto toggle = engine::Object::Create("Burger_menutoggle", root);
  auto rect = ui::RectTransform::Of(toggle);
  // Both anchors sit on the bottom right corner, so the offsets count from there: -80 to -20 on
  // each axis gives a 60 x 60 box, 20 units short of both edges.
  rect->anchorMin = rect->anchorMax = {1, 1};
  rect->offsetMin = {-80, -80};
  rect->offsetMax = {-20, -20};
  auto menu = root->AddComponent<BurgerMenuCBD>();
  menu->_canvasScaler = scaler;
  canvas->SetActive(true);
  menu->Enable();
  Step();
  EXPECT_EQ(scaler->referenceResolution, glm::vec2(520, 960));
  ExpectRect(rect->ScreenRect(), {540 - 80 * 540.0f / 520, 960 - 80 * 540.0f / 520, 60 * 540.0f / 520, 60 * 540.0f / 520},
             "portrait");

  engine::Screen::SetSize(1920, 1040);
  engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
  EXPECT_EQ(scaler->referenceResolution, glm::vec2(520, 960)) << "checked once a frame";
  Step();
  EXPECT_EQ(scaler->referenceResolution, glm::vec2(960, 520));
  // The width ratio is now 1920/960 = 2; against the portrait reference it would have been
  // 1920/520, about 3.7.
  ExpectRect(rect->ScreenRect(), {1920 - 160, 1040 - 160, 120, 120}, "landscape, twice the reference");
  // The screen stays 1920 x 1040 here, so the reference follows the reported orientation and not
  // the shape of the screen. Upside down counts as portrait.
  engine::Screen::SetOrientation(engine::ScreenOrientation::PortraitUpsideDown);
  Step();
  EXPECT_EQ(scaler->referenceResolution, glm::vec2(520, 960));
}

// A world-space canvas's button and an overlay's button under the same pixel, clicked by
// the event system's pointer: the world raycaster's SortOrder against the overlay's order.
TEST_F(InterfaceLayout, TheWorldRaycastersSortOrderDecidesWhoGetsTheClickOverAnOverlay) {
  auto cameraObject = engine::Object::Create("MainCamera");
  cameraObject->tag = "MainCamera";
  cameraObject->AddComponent<engine::render::Camera>();
  auto es = engine::Object::Create("EventSystem");
  es->AddComponent<ui::EventSystem>();
  es->AddComponent<ui::StandaloneInputModule>();

  auto world = engine::Object::Create("WorldCanvas");
  // 1000 canvas units make one world unit, so the 400-unit button is 0.4 wide at a distance of 2.
  // Its rectangle runs from -200 to 200 on both axes, which centres it on the camera's line of
  // sight.
  world->localScale = glm::vec3(0.001f);
  world->localPosition = {0, 0, 2};
  world->AddComponent<ui::Canvas>()->renderMode = ui::RenderMode::WorldSpace;
  auto worldRaycaster = world->AddComponent<WorldRaycaster>();
  auto worldButton = engine::Object::Create("WorldButton", world);
  worldButton->localRotation = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));  // facing the camera
  ui::RectTransform::Of(worldButton)->SetRect({-200, -200}, {400, 400});
  worldButton->AddComponent<ui::Image>();
  int worldClicks = 0;
  worldButton->AddComponent<ui::Button>()->onClick += [&] { ++worldClicks; };

  auto overlay = engine::Object::Create("Overlay");
  ui::RectTransform::Of(overlay)->Stretch();
  // The overlay has no scaler, so its units are pixels and its button, 220 to 320 across and 430
  // to 530 down, is centred on the click point.
  overlay->AddComponent<ui::Canvas>()->sortingOrder = 20;
  overlay->AddComponent<ui::GraphicRaycaster>();
  auto overlayButton = engine::Object::Create("OverlayButton", overlay);
  ui::RectTransform::Of(overlayButton)->SetRect({220, 430}, {100, 100});
  overlayButton->AddComponent<ui::Image>();
  int overlayClicks = 0;
  overlayButton->AddComponent<ui::Button>()->onClick += [&] { ++overlayClicks; };

  const glm::vec2 centre{270, 480};
  struct Case {
    int sortOrder;
    bool worldWins;
  } cases[] = {{0, false}, {19, false}, {21, true}, {100, true}};
  for (const auto& c : cases) {
    worldRaycaster->SortOrder = c.sortOrder;
    worldClicks = overlayClicks = 0;
    // A click takes two dispatches at the same point, the press and then the release.
    ui::EventSystem::Dispatch({centre, true, false, true});
    ui::EventSystem::Dispatch({centre, false, true, false});
    EXPECT_EQ(worldClicks, c.worldWins ? 1 : 0) << "SortOrder " << c.sortOrder;
    EXPECT_EQ(overlayClicks, c.worldWins ? 0 : 1) << "SortOrder " << c.sortOrder;
  }
  // Away from the overlay's button only the world canvas is there, whatever its order.
  worldRaycaster->SortOrder = 0;
  worldClicks = 0;
  // This point is 15 pixels above the overlay button's top edge but still on the world button. The
  // overlay's stretched root covers it too, yet must not catch the pointer.
  ui::EventSystem::Dispatch({{270, 415}, true, false, true});
  ui::EventSystem::Dispatch({{270, 415}, false, true, false});
  EXPECT_EQ(worldClicks, 1);
}

// A click on a row sets the dropdown's value, its handler calls SetActiveView without an argument,
// and the picker takes the tab from the dropdown. Options and views must therefore keep the same
// order: option 2, Settings, belongs to views[2].
TEST_F(InterfaceLayout, PickingATabFromTheDropdownShowsOnlyThatView) {
  auto hud = Inactive("HUD");
  ui::RectTransform::Of(hud)->Stretch();
  hud->AddComponent<ui::Canvas>();
  std::shared_ptr<engine::Object> views[4];
  const char* names[] = {"TourView", "AddTourView", "SettingsView", "VRAskView"};
  for (int i = 0; i < 4; ++i) views[i] = engine::Object::Create(names[i], hud);
  auto dropdownObject = engine::Object::Create("TabDropdown", hud);
  ui::RectTransform::Of(dropdownObject)->SetRect({10, 10}, {200, 40});
  dropdownObject->AddComponent<ui::Image>();
  auto list = engine::Object::Create("TabList", dropdownObject);
  ui::RectTransform::Of(list)->SetRect({0, 40}, {200, 160});
  auto captionObject = engine::Object::Create("Caption", dropdownObject);
  auto dropdown = dropdownObject->AddComponent<ui::Dropdown>();
  dropdown->options = {{"Tours"}, {"Add a tour"}, {"Settings"}, {"VR"}};
  dropdown->listTemplate = list;
  dropdown->captionText = captionObject->AddComponent<ui::Text>();
  auto picker = hud->AddComponent<HUDTabPicker>();
  picker->TourView = views[0];
  picker->AddTourView = views[1];
  picker->SettingsView = views[2];
  picker->VRAskView = views[3];
  picker->_dropdown = dropdown;
  dropdown->onValueChanged += [picker](int) { picker->SetActiveView(); };
  // Everything is connected before the HUD goes live, because switching it on already sets the
  // first tab, the caption and the closed list checked below.
  hud->SetActive(true);

  auto shown = [&] {
    std::string s;
    for (auto& v : views) s += v->activeSelf() ? "1" : "0";
    return s;
  };
  EXPECT_EQ(shown(), "1001") << "the tour browser on, add-tour and settings off; the VR question as the scene left it";
  EXPECT_EQ(dropdown->captionText->text, "Tours");
  EXPECT_FALSE(list->activeSelf());

  ASSERT_TRUE(ui::ExecuteClick(dropdownObject));
  EXPECT_TRUE(list->activeSelf());
  auto item = engine::FindObject("TabDropdownItem2", false);
  ASSERT_TRUE(item);
  // The dropdown's top at 10, its height of 40 down to the list, then rows 0 and 1 above this one.
  EXPECT_NEAR(ui::RectTransform::Of(item)->ScreenRect().y, 10 + 40 + 2 * dropdown->itemHeight, 1e-3);
  ASSERT_TRUE(ui::ExecuteClick(item));
  EXPECT_EQ(dropdown->value(), 2);
  EXPECT_EQ(shown(), "0010");
  EXPECT_EQ(dropdown->captionText->text, "Settings");
  EXPECT_FALSE(list->activeSelf()) << "picking closes the list";
  Step();
  EXPECT_FALSE(engine::FindObject("TabDropdownItem2", true)) << "its rows are gone";

  // Reopening and picking the same tab changes nothing; values outside the tabs do nothing.
  ui::ExecuteClick(dropdownObject);
  ui::ExecuteClick(engine::FindObject("TabDropdownItem2", false));
  EXPECT_EQ(shown(), "0010");
  // Valid tabs are 0 to 3, so these two lie just past either end.
  picker->SetActiveView(4);
  picker->SetActiveView(-1);
  EXPECT_EQ(shown(), "0010");
  picker->SetActiveView(3);
  EXPECT_EQ(shown(), "0001");
  dropdown->SetValue(9);
  EXPECT_EQ(dropdown->value(), 3) << "clamped to the options";
}

// A horizontal scroll view over content three times its width, with a scroll bar and a
// slider bound to it.
class ScrollBinding : public InterfaceLayout {
 protected:
  std::shared_ptr<engine::Object> canvas, viewport;
  std::shared_ptr<ui::ScrollRect> scroll;
  std::shared_ptr<ui::Scrollbar> bar;
  std::shared_ptr<ui::Slider> slider;

  // The canvas stays inactive here, so a test can put the view into its starting state before Bind
  // switches it on. With 1500 units of content in a 500-unit viewport the content can travel 1000
  // units. No scaler is used, so units are pixels.
  void SetUp() override {
    InterfaceLayout::SetUp();
    canvas = Inactive("Canvas");
    canvas->AddComponent<ui::Canvas>();
    ui::RectTransform::Of(canvas)->Stretch();
    viewport = engine::Object::Create("Viewport", canvas);
    ui::RectTransform::Of(viewport)->SetRect({20, 100}, {500, 300});
    scroll = viewport->AddComponent<ui::ScrollRect>();
    scroll->horizontal = true;
    scroll->vertical = false;
    scroll->content = engine::Object::Create("Content", viewport);
    scroll->SetContentSize({1500, 300});
    auto barObject = engine::Object::Create("Bar", canvas);
    ui::RectTransform::Of(barObject)->SetRect({20, 400}, {500, 10});
    auto handle = engine::Object::Create("Handle", barObject);
    bar = barObject->AddComponent<ui::Scrollbar>();
    bar->handleRect = ui::RectTransform::Of(handle);
    auto sliderObject = engine::Object::Create("Slider", canvas);
    ui::RectTransform::Of(sliderObject)->SetRect({20, 420}, {500, 20});
    slider = sliderObject->AddComponent<ui::Slider>();
    scroll->SetHorizontalScrollbar(bar);
  }
  // A navigation of 1 ties the slider to the horizontal position, 0 to the vertical one. The
  // canvas is activated last, so the controller starts with its slider and axis set and takes over
  // the position the view has by then.
  void Bind(int navigation) {
    auto c = viewport->AddComponent<SliderScrollRectController>();
    c->Navigation = navigation;
    c->slider = slider;
    canvas->SetActive(true);
  }
  // The content's left edge: 20, the viewport's own edge, at position 0 and 20 - 1000 = -980 at
  // position 1.
  float ContentX() const { return ui::RectTransform::Of(scroll->content)->ScreenRect().x; }
};

TEST_F(ScrollBinding, TheScrollBarFollowsTheViewAndMovesIt) {
  Bind(1);
  EXPECT_NEAR(bar->size(), 1.0f / 3, 1e-5) << "the visible share";
  scroll->SetHorizontalNormalizedPosition(0.5f);
  EXPECT_FLOAT_EQ(bar->value(), 0.5f);
  // The handle covers a third of the bar, in the middle.
  ExpectRect(bar->handleRect->ScreenRect(), {20 + 500.0f / 3, 400, 500.0f / 3, 10}, "handle");
  // Dragging the bar: its handle's centre goes to the pointer, the content follows.
  auto data = std::make_shared<ui::PointerEventData>();
  // The bar ends at 520 and half of the 500/3 handle is 83.3, so a handle resting at the end has
  // its centre at 436.7.
  data->position = {20 + 500 - 250.0f / 3, 405};  // the handle's centre at the right end
  bar->OnDrag(*data);
  EXPECT_FLOAT_EQ(bar->value(), 1);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 1);
  EXPECT_NEAR(ContentX(), 20 - 1000, 1e-3);
}

TEST_F(ScrollBinding, TheSliderFollowsTheViewAndDrivesIt) {
  scroll->SetHorizontalNormalizedPosition(0.25f);
  Bind(1);
  EXPECT_FLOAT_EQ(slider->value(), 0.25f) << "taken from the view at creation";
  scroll->SetHorizontalNormalizedPosition(0.75f);
  EXPECT_FLOAT_EQ(slider->value(), 0.75f);
  int moves = 0;
  // Added after the earlier moves, so it counts what SetValue alone causes. The slider moves the
  // view, the view reports back to the slider, and that answer must not start a second round.
  scroll->onValueChanged += [&](glm::vec2) { ++moves; };
  slider->SetValue(0.4f);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.4f);
  EXPECT_NEAR(ContentX(), 20 - 400, 1e-3);
  EXPECT_EQ(moves, 1) << "the view moves once; the slider's follow-up raises nothing";
  EXPECT_FLOAT_EQ(bar->value(), 0.4f) << "the scroll bar follows the slider's move too";

  // Content that fits the view: the slider rests at 1 whatever the view does.
  scroll->SetContentSize({505, 300});
  // The content is 5 units wider than the viewport, so the binding treats such a small overhang as
  // fitting. The view keeps a position of its own, which writing the slider's 1 back would
  // overwrite.
  scroll->SetHorizontalNormalizedPosition(0.2f);
  EXPECT_FLOAT_EQ(slider->value(), 1);
  EXPECT_FLOAT_EQ(scroll->horizontalNormalizedPosition(), 0.2f) << "the slider's rest does not move the view";
}

TEST_F(ScrollBinding, AVerticalBindingUsesTheVerticalPosition) {
  scroll->horizontal = false;
  scroll->vertical = true;
  scroll->SetContentSize({500, 900});
  scroll->SetVerticalNormalizedPosition(0.3f);
  Bind(0);
  EXPECT_FLOAT_EQ(slider->value(), 0.3f);
  // Vertical positions count from the bottom, so 1 shows the start of the content, with its top
  // edge on the viewport's top at y = 100.
  slider->SetValue(1);
  EXPECT_FLOAT_EQ(scroll->verticalNormalizedPosition(), 1);
  EXPECT_NEAR(ui::RectTransform::Of(scroll->content)->ScreenRect().y, 100, 1e-3) << "the content's top at the top";
}

}  // namespace
