/*
 * Gathers the command buttons below a menu object, stacks the ones to show and routes each click
 * to a function found by name. A button's Start looks for the menu on its direct parent and hooks
 * its click to CallCommand. Changes to the menu's list, its open state or a button's visibility
 * made through the controller end in Repaint, which sorts, places and activates the buttons. The
 * callbacks hold weak pointers, since a button or the menu may be gone when one fires.
 */
#include "uishell/menus/BurgerMenuController.h"

#include <algorithm>

#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Utils/Utilities.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "ui/widgets/YesNoDialogBox.h"

namespace Varnok {

// ---- BurgerMenuButton ----

int BurgerMenuButton::CompareTo(const BurgerMenuButton* other) const {
  if (other == this) return 0;
  if (!other) return 1;
  // Compared rather than subtracted, so extreme priorities cannot overflow.
  return Priority < other->Priority ? -1 : Priority > other->Priority ? 1 : 0;
}

// Runs before the first shift, whether Start or a layout comes first. The guard matters: a second
// reading would take a shifted rect for the base, and the button would drift with each layout.
void BurgerMenuButton::RememberBase() {
  if (_hasBase) return;
  _hasBase = true;
  if (auto rect = gameObject()->GetComponent<engine::ui::RectTransform>()) {
    _baseMin = rect->offsetMin;
    _baseMax = rect->offsetMax;
  }
}

void BurgerMenuButton::SetAnchoredPosition(glm::vec2 position) {
  RememberBase();
  _anchoredPosition = position;
  if (auto rect = gameObject()->GetComponent<engine::ui::RectTransform>()) {
    // The rect's offsets run with y down.
    const glm::vec2 shift{position.x, -position.y};
    // Always counted from the base, so setting the same position twice changes nothing. A position
    // of (0, 40) takes 40 from both y offsets, which moves the button up and keeps its size.
    rect->offsetMin = _baseMin + shift;
    rect->offsetMax = _baseMax + shift;
  }
}

void BurgerMenuButton::Start() {
  RememberBase();
  auto parent = gameObject()->parent();
  auto menu = parent ? parent->GetComponent<BurgerMenuController>() : nullptr;
  if (!menu || _command.empty()) {
    // Deactivating alone would not last, because Repaint activates by this flag. The field is
    // written directly, since SetVisible does nothing under a lock.
    _visible = false;
    gameObject()->SetActive(false);
    return;
  }
  _menu = menu;
  // A shared pointer inside the button's own click handler would be a cycle that keeps the button
  // alive.
  auto self = std::weak_ptr<BurgerMenuButton>(std::static_pointer_cast<BurgerMenuButton>(shared_from_this()));
  onClick += [self] {
    auto s = self.lock();
    if (!engine::IsAlive(s)) return;
    if (auto m = s->_menu.lock(); engine::IsAlive(m)) m->CallCommand(s->Command());
  };
}

// ---- BurgerMenuToggleButton ----

void BurgerMenuToggleButton::Start() {
  BurgerMenuButton::Start();
  // The base start switches off a button without a menu or command, and such a button needs no
  // icon or second handler.
  if (!gameObject()->activeSelf()) return;
  _icon = gameObject()->GetComponent<engine::ui::Image>();
  if (!_icon) _icon = gameObject()->GetComponentInChildren<engine::ui::Image>(true);
  if (!_icon) {
    gameObject()->SetActive(false);
    return;
  }
  RefreshIcon();
  auto self = std::weak_ptr<BurgerMenuToggleButton>(std::static_pointer_cast<BurgerMenuToggleButton>(shared_from_this()));
  // Added beside the base class's handler, so one click runs the command and flips the icon. The
  // icon follows the clicks, not the outcome of the command.
  onClick += [self] {
    if (auto s = self.lock(); engine::IsAlive(s)) s->ToggleState();
  };
}

void BurgerMenuToggleButton::ToggleState() {
  _state = !_state;
  RefreshIcon();
}

void BurgerMenuToggleButton::RefreshIcon() {
  if (_icon) _icon->sprite = _state ? _enabledIcon : _disabledIcon;
}

// ---- BurgerMenuController ----

const std::map<std::string, std::function<void()>>& BurgerMenuController::GlobalCommands() {
  // Built on the first call and shared by all menus, so these functions can use only static or
  // global state.
  static const std::map<std::string, std::function<void()>> commands = {
      {"toggleFullscreen", [] { ToggleFullscreen(); }},
      {"toggleFloorplan",
       [] {
         if (Pano::FloorPlanViewer::HasInstance()) Pano::FloorPlanViewer::Instance()->Toggle();
       }},
      {"exit", [] { DisplayExitDialog(); }},
  };
  return commands;
}

void BurgerMenuController::Awake() {
  auto self = std::weak_ptr<BurgerMenuController>(std::static_pointer_cast<BurgerMenuController>(shared_from_this()));
  // Holding the name from Awake on also makes AddButton refuse another "toggleMenu".
  _commands["toggleMenu"] = [self] {
    if (auto s = self.lock(); engine::IsAlive(s)) s->ToggleMenu();
  };
  // The last menu to wake supplies the dialog for "exit", even if its own setting is null.
  CloseAppDialog = closeAppDialogBox;
}

void BurgerMenuController::Start() {
  _buttons = RecursiveComponentFinder<BurgerMenuButton>(gameObject(), false).GetResults();
  auto self = std::weak_ptr<BurgerMenuController>(std::static_pointer_cast<BurgerMenuController>(shared_from_this()));
  if (Pano::FloorPlanViewer::HasInstance())
    _floorplanKey = Pano::FloorPlanViewer::Instance()->E_OnFloorplanSet.Add([self](bool set) {
      if (auto s = self.lock(); engine::IsAlive(s)) s->SetButtonVisibility("toggleFloorplan", set);
    });
  if (closeAppDialogBox)
    _yesKey = closeAppDialogBox->OnYesButtonClicked.Add([] {
      if (!engine::Application::isEditor()) engine::Application::Quit();
    });
  // The menu starts closed, so this first layout leaves only buttons that are both visible and
  // locked.
  Repaint();
}

void BurgerMenuController::OnDestroy() {
  if (Pano::FloorPlanViewer::HasInstance()) Pano::FloorPlanViewer::Instance()->E_OnFloorplanSet.Remove(_floorplanKey);
  if (engine::IsAlive(closeAppDialogBox)) closeAppDialogBox->OnYesButtonClicked.Remove(_yesKey);
}

void BurgerMenuController::CallCommand(const std::string& command) {
  if (auto it = _commands.find(command); it != _commands.end()) {
    it->second();
    return;
  }
  if (auto it = GlobalCommands().find(command); it != GlobalCommands().end()) it->second();
}

void BurgerMenuController::AddButton(const std::shared_ptr<BurgerMenuButton>& button, std::function<void()> onClick) {
  // A name already taken refuses the button before anything is changed. Only the menu's own
  // commands are checked, so a button added as "exit" replaces the global command within this
  // menu.
  if (!button || _commands.count(button->Command())) return;
  _commands[button->Command()] = std::move(onClick);
  button->gameObject()->SetParent(gameObject());
  _buttons.push_back(button);
  Repaint();
}

void BurgerMenuController::RemoveButton(const std::string& command) {
  auto it = std::find_if(_buttons.begin(), _buttons.end(),
                         [&](const auto& b) { return b && b->Command() == command; });
  if (it != _buttons.end()) _buttons.erase(it);
  _commands.erase(command);
  Repaint();
}

void BurgerMenuController::SetButtonVisibility(const std::string& command, bool visible) {
  auto it = std::find_if(_buttons.begin(), _buttons.end(),
                         [&](const auto& b) { return b && b->Command() == command; });
  if (it == _buttons.end()) return;
  (*it)->SetVisible(visible);
  Repaint();
}

void BurgerMenuController::ToggleMenu() {
  _isOpen = !_isOpen;
  Repaint();
}

void BurgerMenuController::Repaint() {
  // A stable sort keeps buttons of equal priority in their order from one repaint to the next.
  std::stable_sort(_buttons.begin(), _buttons.end(), [](const auto& a, const auto& b) {
    return a && b && a->CompareTo(b.get()) < 0;
  });
  int k = 0;
  for (auto& button : _buttons) {
    // A button without a command never works, even before its own start hid it.
    const bool shown = engine::IsAlive(button) && !button->Command().empty() && button->Visible() &&
                       (_isOpen || button->LockedVisibility());
    if (!engine::IsAlive(button)) continue;
    // Only shown buttons advance k, so hidden ones leave no gap. With the default direction and
    // offset, three buttons with the second hidden sit at (0, 0) and (0, 40).
    if (shown) button->SetAnchoredPosition(_direction * _buttonOffset * static_cast<float>(k++));
    button->gameObject()->SetActive(shown);
  }
}

void BurgerMenuController::DisplayExitDialog() {
  if (engine::IsAlive(CloseAppDialog)) CloseAppDialog->ShowWindow();
}

bool BurgerMenuController::IsFullscreen() { return engine::Screen::fullScreenMode == engine::FullScreenMode::FullScreenWindow; }

void BurgerMenuController::ToggleFullscreen() {
  if (IsFullscreen()) {
    // IsFullscreen looks at the mode alone, so both branches have to set it for the next toggle to
    // go the other way.
    engine::Screen::fullScreenMode = engine::FullScreenMode::Windowed;
    engine::Screen::fullScreen = false;
    return;
  }
  engine::Screen::fullScreenMode = engine::FullScreenMode::FullScreenWindow;
  const auto resolutions = engine::Screen::resolutions();
  // Takes the last resolution listed; with an empty list only the mode changes.
  if (!resolutions.empty()) engine::Screen::SetResolution(resolutions.back().width, resolutions.back().height, true);
}

// Lets go of the static's share in the dialog, which would otherwise keep it in memory after its
// scene.
void BurgerMenuController::Reset() { CloseAppDialog = nullptr; }

}  // namespace Varnok
