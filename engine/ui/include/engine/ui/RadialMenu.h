#pragma once
// A radial (pie) menu: a ring of buttons around the centre of its object's rect.
//
// Each button has a name, a key and an integer id, and is placed in ring order, the first
// at the top, clockwise. A button is chosen by a click on it, by SelectIndex, or by
// pointing: Point(direction, distance) highlights the button whose sector the direction
// falls in (once the distance, 0 at the centre to 1 at the ring, passes the dead zone), and
// Release selects it. Selecting runs the button's callback when the menu is open and the
// button enabled. Each frame the input manager on the same object (when there is one) may
// rewrite the frame's input before the menu applies it. Main thread only.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace engine::ui {

class Image;

class RadialMenuInputManager : public Component {
 public:
  struct Input {
    bool enableMenu = false;
    bool disableMenu = false;
    glm::vec2 direction{0, 0};  // x right, y up
    float distance = 0;         // 0 at the centre, 1 at the ring
    bool inputDown = false;
    bool inputUp = false;
    int menuIndex = -1;  // a button to select directly, or -1
  };
  // The frame's input as the menu would apply it; an override may change any field.
  virtual void CustomInput(Input& input) { (void)input; }
};

class RadialMenu : public Component {
 public:
  struct Button {
    std::string name, key;
    int id = 0;
    bool enabled = true;
    std::function<void()> onSelect;
    std::shared_ptr<Object> object;
  };

  float radius = 160;       // pixels from the centre to a button's centre
  float buttonSize = 90;    // pixels
  float deadZone = 0.25f;   // share of the radius where pointing highlights nothing

  // position: an index in the ring, -1 (or past the end) for the end.
  std::shared_ptr<Button> AddButton(const std::string& name, const std::string& key, int id, int position,
                                    std::function<void()> onSelect);
  // False when no button has that id.
  bool RemoveButton(int id);
  const std::vector<std::shared_ptr<Button>>& Buttons() const { return buttons_; }
  std::shared_ptr<Button> FindByKey(const std::string& key) const;
  static void SetButtonEnabled(Button& button, bool enabled);

  // Raised with the new state when the menu opens or closes.
  Delegate<void(bool)> onOpenChanged;
  void Open();
  void Close();
  bool IsOpen() const { return open_; }

  // The frame's pointing (see the class comment); the next Update applies it.
  void Point(glm::vec2 direction, float distance);
  void Release() { pendingUp_ = true; }
  int HighlightedIndex() const { return highlighted_; }
  // Runs the button at that ring index when open and enabled; false otherwise.
  bool SelectIndex(int index);

  void Update() override;

 private:
  void Layout();
  std::vector<std::shared_ptr<Button>> buttons_;
  bool open_ = false;
  glm::vec2 pendingDirection_{0, 0};
  float pendingDistance_ = 0;
  bool pendingUp_ = false;
  int highlighted_ = -1;
};

}  // namespace engine::ui
