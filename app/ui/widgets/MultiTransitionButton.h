#pragma once
// A button that passes every selection-state change to each of its graphic transitions
// (only while its object is active in the hierarchy). Priority is its sort key among the
// settings menu's entries; shown or hidden, it asks the settings menu on its parent to
// re-stack. Main thread only.
#include <memory>
#include <vector>

#include "engine/ui/Button.h"
#include "foundation/Utils/Utilities.h"
#include "ui/widgets/GraphicTransition.h"

namespace Varnok {

class MultiTransitionButton : public engine::ui::Button, public ISortable {
 public:
  std::vector<GraphicTransition> m_graphics;
  int _priority = 0;

  std::vector<GraphicTransition>& GraphicTransitions() { return m_graphics; }
  int Priority() const override { return _priority; }
  std::shared_ptr<engine::Object> gameObject() const override { return engine::Component::gameObject(); }

 void OnEnable() override;
  void OnDisable() override;

 protected:
  void DoStateTransition(engine::ui::SelectionState state, bool instant) override;
};

// Carries a transition colour and a graphic transition for the scene; no behaviour.
class MultiTransButtonTest : public engine::Component {
 public:
  TransitionColor tcolor;
  GraphicTransition gtrans;
};

}  // namespace Varnok
