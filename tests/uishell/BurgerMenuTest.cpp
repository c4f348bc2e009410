// The desktop burger menu: commands, layout, visibility locks, full screen and the exit
// question.
#include <gtest/gtest.h>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/render/EngineBridge.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "support/RenderedEngine.h"
#include "uishell/UiShellState.h"
#include "uishell/menus/BurgerMenuController.h"
#include "ui/widgets/YesNoDialogBox.h"

using namespace Varnok;

namespace {

class BurgerMenu : public ::testing::Test {
 protected:
  void SetUp() override {
    engine::Engine::Get().Reset();
    engine::ResetDisplaySettings();
    ResetUiShellState();
  }
  void TearDown() override {
    engine::Engine::Get().Reset();
    engine::ResetDisplaySettings();
    ResetUiShellState();
  }
  static void Step(int frames = 1) {
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(1.0 / 60);
  }

  struct Menu {
    std::shared_ptr<BurgerMenuController> controller;
    std::shared_ptr<YesNoDialogBox> dialog;
    // Keyed by command, so a test that needs to reach two buttons cannot give them the same one.
    std::map<std::string, std::shared_ptr<BurgerMenuButton>> buttons;
  };
  struct ButtonSpec {
    std::string command;
    int priority;
    bool locked = false;
  };
  // A menu at (300, 500) with buttons of 30x30 pixels and the exit question.
  static Menu Build(const std::vector<ButtonSpec>& specs) {
    Menu m;
    auto dialogObject = engine::Object::Create("CloseAppDialog");
    dialogObject->SetActive(false);
    m.dialog = dialogObject->AddComponent<YesNoDialogBox>();
    m.dialog->yesButton = engine::Object::Create("Yes", dialogObject)->AddComponent<engine::ui::Button>();
    m.dialog->noButton = engine::Object::Create("No", dialogObject)->AddComponent<engine::ui::Button>();

    auto menuObject = engine::Object::Create("BurgerMenu");
    // Kept inactive while the buttons are added, so that commands, priorities and locks are set
    // before the hooks run.
    menuObject->SetActive(false);
    engine::ui::RectTransform::Of(menuObject)->SetRect({300, 500}, {30, 30});
    m.controller = menuObject->AddComponent<BurgerMenuController>();
    m.controller->closeAppDialogBox = m.dialog;
    for (auto& spec : specs) {
      auto o = engine::Object::Create(spec.command.empty() ? "Unnamed" : spec.command, menuObject);
      engine::ui::RectTransform::Of(o)->SetRect({0, 0}, {30, 30});
      auto button = o->AddComponent<BurgerMenuButton>();
      button->SetCommand(spec.command);
      button->Priority = spec.priority;
      button->SetLockedVisibility(spec.locked);
      m.buttons[spec.command] = button;
    }
    menuObject->SetActive(true);
    // One frame for the menu to settle before a test reads its layout.
    Step();
    return m;
  }
  // Shown buttons in stacking order, with their distance up from the menu in steps.
  static std::vector<std::pair<std::string, float>> Shown(const Menu& m) {
    std::vector<std::pair<std::string, float>> out;
    // Relies on Buttons() returning the stacking order. Dividing by 40, the 30 pixels of a button
    // plus a gap of 10, turns offsets into whole steps that are easy to compare.
    for (auto& b : m.controller->Buttons())
      if (b->gameObject()->activeSelf()) out.emplace_back(b->Command(), b->AnchoredPosition().y / 40);
    return out;
  }
  using Layout = std::vector<std::pair<std::string, float>>;
};

TEST_F(BurgerMenu, ClosedShowsOnlyLockedButtonsAndOpenStacksAllByPriority) {
  // Listed out of priority order on purpose, so that the stacking cannot come from the order of
  // adding.
  auto m = Build({{"exit", 3}, {"toggleMenu", 0, true}, {"toggleFullscreen", 1}, {"toggleFloorplan", 2}});
  EXPECT_EQ(Shown(m), (Layout{{"toggleMenu", 0}}));
  engine::ui::ExecuteClick(m.buttons["toggleMenu"]->gameObject());
  EXPECT_TRUE(m.controller->IsOpen());
  EXPECT_EQ(Shown(m), (Layout{{"toggleMenu", 0}, {"toggleFullscreen", 1}, {"toggleFloorplan", 2}, {"exit", 3}}));
  // The offsets move the rects: one step is 40 pixels up the screen.
  auto exitRect = engine::ui::RectTransform::Of(m.buttons["exit"]->gameObject())->ScreenRect();
  auto menuRect = engine::ui::RectTransform::Of(m.controller->gameObject())->ScreenRect();
  // Screen y grows downwards, so the button higher up has the smaller y. Exit is on step 3: 3 * 40
  // = 120.
  EXPECT_FLOAT_EQ(menuRect.y - exitRect.y, 120);

  // Hiding one closes its gap; a locked button keeps its visibility.
  m.controller->SetButtonVisibility("toggleFullscreen", false);
  // Has no effect, as toggleMenu is locked. If it could be hidden, a closed menu would have no
  // button left to open it.
  m.controller->SetButtonVisibility("toggleMenu", false);
  // With toggleFullscreen gone, the two above it move down one step: toggleFloorplan from 2 to 1,
  // exit from 3 to 2.
  EXPECT_EQ(Shown(m), (Layout{{"toggleMenu", 0}, {"toggleFloorplan", 1}, {"exit", 2}}));
  // An unknown command is ignored and the layout stays as it is.
  m.controller->SetButtonVisibility("no such command", false);
  m.controller->ToggleMenu();
  EXPECT_EQ(Shown(m), (Layout{{"toggleMenu", 0}}));
}

TEST_F(BurgerMenu, AButtonWithoutCommandOrMenuIsHiddenAndDoesNothing) {
  auto m = Build({{"", 0}, {"toggleMenu", 1, true}});
  m.controller->ToggleMenu();
  Step();
  EXPECT_FALSE(m.buttons[""]->gameObject()->activeSelf());
  // The button without a command had the lower priority number, yet toggleMenu is on step 0: a
  // hidden button takes up no step.
  EXPECT_EQ(Shown(m), (Layout{{"toggleMenu", 0}}));
  // This button has a command but no menu above it, and that alone is enough to hide it.
  auto loose = engine::Object::Create("Loose");
  auto button = loose->AddComponent<BurgerMenuButton>();
  button->SetCommand("exit");
  Step();
  EXPECT_FALSE(loose->activeSelf());
  EXPECT_FALSE(m.dialog->gameObject()->activeSelf());
}

TEST_F(BurgerMenu, TheMenusOwnCommandWinsAndAddingAKnownCommandChangesNothing) {
  auto m = Build({{"toggleMenu", 0, true}});
  int own = 0, second = 0;
  auto extra = engine::Object::Create("Extra");
  auto button = extra->AddComponent<BurgerMenuButton>();
  button->SetCommand("exit");
  // Adding with an action registers that action under the button's command for this menu and moves
  // the button's object below the menu.
  m.controller->AddButton(button, [&] { ++own; });
  EXPECT_EQ(extra->parent(), m.controller->gameObject());
  auto again = engine::Object::Create("Again")->AddComponent<BurgerMenuButton>();
  again->SetCommand("exit");
  m.controller->AddButton(again, [&] { ++second; });
  // toggleMenu and the first exit. The second exit is refused together with its action, so it
  // cannot replace the first.
  EXPECT_EQ(m.controller->Buttons().size(), 2u);

  // The menu's own actions are looked up before the global commands, which also know "exit".
  m.controller->CallCommand("exit");
  EXPECT_EQ(own, 1);
  EXPECT_EQ(second, 0);
  EXPECT_FALSE(m.dialog->gameObject()->activeSelf()) << "the menu's own exit ran, not the question";

  // Removes the button and its action, so the same command now falls through to the global one and
  // opens the question.
  m.controller->RemoveButton("exit");
  EXPECT_EQ(m.controller->Buttons().size(), 1u);
  m.controller->CallCommand("exit");
  EXPECT_TRUE(m.dialog->gameObject()->activeSelf()) << "now the global one";
  // Known neither to the menu nor globally: the call simply returns.
  m.controller->CallCommand("unknown");
}

TEST_F(BurgerMenu, ExitAsksFirstAndOnlyYesQuits) {
  auto m = Build({{"exit", 0, true}});
  engine::ui::ExecuteClick(m.buttons["exit"]->gameObject());
  ASSERT_TRUE(m.dialog->gameObject()->activeSelf());
  // Declining must leave the application running and the question ready to be asked again, which
  // the second round relies on.
  engine::ui::ExecuteClick(m.dialog->noButton->gameObject());
  EXPECT_FALSE(engine::Application::isQuitting());
  engine::ui::ExecuteClick(m.buttons["exit"]->gameObject());
  engine::ui::ExecuteClick(m.dialog->yesButton->gameObject());
  EXPECT_TRUE(engine::Application::isQuitting());
}

TEST_F(BurgerMenu, TheToggleButtonFlipsItsIconOnEachClick) {
  // Built by hand because Build makes plain buttons, while this test needs the toggle kind with an
  // icon child.
  auto menuObject = engine::Object::Create("BurgerMenu");
  menuObject->SetActive(false);
  menuObject->AddComponent<BurgerMenuController>();
  auto o = engine::Object::Create("Fullscreen", menuObject);
  auto icon = engine::Object::Create("Icon", o)->AddComponent<engine::ui::Image>();
  auto toggle = o->AddComponent<BurgerMenuToggleButton>();
  toggle->SetCommand("toggleFullscreen");
  // The menu stays closed in this test, and a closed menu hides buttons that are not locked.
  toggle->SetLockedVisibility(true);
  // The icon shows what a click will lead to: "windowed" while full screen is on, "fullscreen"
  // while it is off.
  toggle->_enabledIcon = "Icons/windowed";
  toggle->_disabledIcon = "Icons/fullscreen";
  menuObject->SetActive(true);
  Step();
  // The icon is set on start from the current state, before any click.
  EXPECT_EQ(icon->sprite, "Icons/fullscreen");
  engine::ui::ExecuteClick(o);
  EXPECT_EQ(icon->sprite, "Icons/windowed");
  EXPECT_TRUE(BurgerMenuController::IsFullscreen());
  engine::ui::ExecuteClick(o);
  EXPECT_EQ(icon->sprite, "Icons/fullscreen");
  EXPECT_FALSE(BurgerMenuController::IsFullscreen());
}

// Uses the rendered fixture because the test asks the render side whether the real window is full
// screen, not just the engine's setting.
class BurgerMenuWindow : public testsupport::RenderedEngineTest {};

TEST_F(BurgerMenuWindow, FullScreenTogglesTheWindowAtTheLargestResolution) {
  // A small starting size, so that the jump to the largest resolution shows in the width.
  engine::Screen::SetSize(64, 64);
  EXPECT_FALSE(BurgerMenuController::IsFullscreen());
  BurgerMenuController::ToggleFullscreen();
  EXPECT_TRUE(BurgerMenuController::IsFullscreen());
  EXPECT_TRUE(engine::Screen::fullScreen);
  // Takes the last entry of the list as the largest, so the list has to be in ascending order.
  EXPECT_EQ(engine::Screen::width(), engine::Screen::resolutions().back().width);
  EXPECT_FALSE(engine::render::WindowFullScreen()) << "the window follows at the end of the frame";
  // The setting changes at once, the window when the frame ends. Leaving full screen below needs a
  // step for the same reason.
  Step();
  EXPECT_TRUE(engine::render::WindowFullScreen());
  BurgerMenuController::ToggleFullscreen();
  Step();
  EXPECT_FALSE(BurgerMenuController::IsFullscreen());
  EXPECT_FALSE(engine::Screen::fullScreen);
  EXPECT_FALSE(engine::render::WindowFullScreen());
}

}  // namespace
