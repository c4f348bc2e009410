#pragma once
// Shows AlternativeColor on its object's graphic while highlighted or pressed (and not
// disabled), else the graphic's colour at creation; the change is immediate. It follows the
// pointer events of m_selectableEvents. A press dragged onto a control that is not the
// pressed one, its parent or a sibling does not highlight it (one press at a time across all
// changers). ButtonElementColorChanger also follows the button's interactability. Main thread.
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "ui/widgets/SelectableEvents.h"

namespace Varnok {

class UIColorChanger : public engine::Component {
 public:
  enum States : int { None = 0, Highlighted = 1, Pressed = 2, Disabled = 4 };

  std::shared_ptr<SelectableEvents> m_selectableEvents;
  engine::Color AlternativeColor{0.8f, 0.8f, 0.8f, 1};

  void SetState(int states);
  void UnsetState(int states);
  int currentStates() const { return m_currentStates; }
  static void Reset() { m_pressedObject.reset(); }

  void Awake() override;

 protected:
  std::shared_ptr<engine::ui::Graphic> m_graphic;
  engine::Color m_initialColor{1, 1, 1, 1};
  int m_currentStates = None;

 private:
  void UpdateColor();
  static inline std::weak_ptr<engine::Object> m_pressedObject;
};

class ButtonElementColorChanger : public UIColorChanger {
 public:
  void Awake() override;
};

}  // namespace Varnok
