#pragma once
// The desktop edition's burger menu: a column of command buttons behind a burger button.
//
// Each BurgerMenuButton below the menu names a command; a click runs the menu's own command
// of that name, else the global one, else nothing. The menu has "toggleMenu" (open or
// close); the global commands are "toggleFullscreen", "toggleFloorplan" and "exit" (the
// yes/no question, whose yes quits). Layout: buttons in ascending Priority, the shown ones
// (visible, and the menu open or the button locked) stacked from the menu along _direction
// every _buttonOffset pixels; the others deactivated. The floor-plan button shows only
// while a floor plan is set. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/ui/Button.h"

namespace Varnok {

class YesNoDialogBox;
class BurgerMenuController;

class BurgerMenuButton : public engine::ui::Button {
 public:
  int Priority = 0;

  const std::string& Command() const { return _command; }
  void SetCommand(std::string command) { _command = std::move(command); }
  bool Visible() const { return _visible; }
  // Ignored while the visibility is locked.
  void SetVisible(bool visible) {
    if (!_lockedVisibility) _visible = visible;
  }
  bool LockedVisibility() const { return _lockedVisibility; }
  void SetLockedVisibility(bool locked) { _lockedVisibility = locked; }
  // Where the layout put the button, relative to where the scene placed it (y up).
  glm::vec2 AnchoredPosition() const { return _anchoredPosition; }
  void SetAnchoredPosition(glm::vec2 position);

  // 0 for the same button, 1 when other is missing, else the comparison of priorities.
  int CompareTo(const BurgerMenuButton* other) const;

  void Start() override;

 protected:
  std::string _command;
  std::weak_ptr<BurgerMenuController> _menu;
  bool _visible = true;
  bool _lockedVisibility = false;

 private:
  void RememberBase();
  glm::vec2 _anchoredPosition{0, 0};
  bool _hasBase = false;
  glm::vec2 _baseMin{0, 0}, _baseMax{0, 0};
};

// A button with two icons that flips on each click.
class BurgerMenuToggleButton : public BurgerMenuButton {
 public:
  std::string _enabledIcon, _disabledIcon;
  bool State() const { return _state; }
  void ToggleState();
  void RefreshIcon();
  void Start() override;

 private:
  std::shared_ptr<engine::ui::Image> _icon;
  bool _state = false;
};

class BurgerMenuController : public engine::Component {
 public:
  glm::vec2 _direction{0, 1};
  float _buttonOffset = 40;
  std::shared_ptr<YesNoDialogBox> closeAppDialogBox;  // scene setting

  static inline std::shared_ptr<YesNoDialogBox> CloseAppDialog;

  void CallCommand(const std::string& command);
  void AddButton(const std::shared_ptr<BurgerMenuButton>& button, std::function<void()> onClick);
  void RemoveButton(const std::string& command);
  void SetButtonVisibility(const std::string& command, bool visible);
  void ToggleMenu();
  bool IsOpen() const { return _isOpen; }
  const std::vector<std::shared_ptr<BurgerMenuButton>>& Buttons() const { return _buttons; }

  static void DisplayExitDialog();
  static bool IsFullscreen();
  static void ToggleFullscreen();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void Reset();

 private:
  void Repaint();

  std::vector<std::shared_ptr<BurgerMenuButton>> _buttons;
  bool _isOpen = false;
  std::map<std::string, std::function<void()>> _commands;
  static const std::map<std::string, std::function<void()>>& GlobalCommands();
  engine::CallbackKey _floorplanKey, _yesKey;
};

}  // namespace Varnok
