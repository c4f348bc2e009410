#pragma once
// A button that passes every selection-state change to each of its graphic transitions
// (only while its object is active in the hierarchy). Priority is its sort key among the
// settings menu's entries; shown or hidden, it asks the settings menu on its parent to
// re-stack. Its own transition, besides the graphics', is one of: a colour tint of
// targetGraphic (tweened over fadeDuration, at once when instant), a sprite swap (which
// only clears its image's override sprite), or an animator trigger per state. Main thread
// only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/ui/Button.h"
#include "foundation/Utils/Utilities.h"
#include "ui/widgets/GraphicTransition.h"

namespace Varnok {

class MultiTransitionButton : public engine::ui::Button, public ISortable {
 public:
  enum class Transition { None, ColorTint, SpriteSwap, Animation };

  std::vector<GraphicTransition> m_graphics;
  int _priority = 0;
  Transition transition = Transition::None;
  std::shared_ptr<engine::ui::Graphic> targetGraphic;
  // Per selection state (Normal .. Disabled).
  std::array<engine::Color, 5> colors{engine::Color{1, 1, 1, 1}, engine::Color{0.96f, 0.96f, 0.96f, 1},
                                      engine::Color{0.78f, 0.78f, 0.78f, 1}, engine::Color{0.96f, 0.96f, 0.96f, 1},
                                      engine::Color{0.78f, 0.78f, 0.78f, 0.5f}};
  float fadeDuration = 0.1f;
  std::array<std::string, 5> animationTriggers{"Normal", "Highlighted", "Pressed", "Selected", "Disabled"};
  std::shared_ptr<engine::ui::Animator> animator;

  std::vector<GraphicTransition>& GraphicTransitions() { return m_graphics; }
  int Priority() const override { return _priority; }
  std::shared_ptr<engine::Object> gameObject() const override { return engine::Component::gameObject(); }

 void OnEnable() override;
  void OnDisable() override;

 protected:
  void DoStateTransition(engine::ui::SelectionState state, bool instant) override;

 private:
  std::shared_ptr<engine::ui::Tween> m_tintTween;
};

// Carries a transition colour and a graphic transition for the scene; no behaviour.
class MultiTransButtonTest : public engine::Component {
 public:
  TransitionColor tcolor;
  GraphicTransition gtrans;
};

}  // namespace Varnok
