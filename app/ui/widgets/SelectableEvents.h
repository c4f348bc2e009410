#pragma once
// Relays of engine UI events for components that cannot implement the handlers themselves:
// SelectableEvents re-raises the pointer events of its object; CustomButton reports each
// transition into Disabled (false) and the first one out of it (true); CustomButtonEvents
// re-raises that; RectTransformEvents reports a changed rect size (checked each frame).
// Main thread only.
#include <glm/glm.hpp>
#include <memory>

#include "engine/Delegate.h"
#include "engine/Math.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"

namespace Varnok {

class SelectableEvents : public engine::Component,
                         public engine::ui::IPointerEnterHandler,
                         public engine::ui::IPointerExitHandler,
                         public engine::ui::IPointerDownHandler,
                         public engine::ui::IPointerUpHandler {
 public:
  engine::Delegate<void(engine::ui::PointerEventData&)> E_PointerEnter, E_PointerExit, E_PointerDown, E_PointerUp;

  void OnPointerEnter(engine::ui::PointerEventData& d) override { E_PointerEnter(d); }
  void OnPointerExit(engine::ui::PointerEventData& d) override { E_PointerExit(d); }
  void OnPointerDown(engine::ui::PointerEventData& d) override { E_PointerDown(d); }
  void OnPointerUp(engine::ui::PointerEventData& d) override { E_PointerUp(d); }
};

class CustomButton : public engine::ui::Button {
 public:
  engine::Delegate<void(bool)> E_InteractabilityChanged;
  bool isInteractable() const { return m_isInteractable; }

  void Awake() override;

 protected:
  void DoStateTransition(engine::ui::SelectionState state, bool instant) override;

 private:
  bool m_isInteractable = true;
};

class CustomButtonEvents : public SelectableEvents {
 public:
  engine::Delegate<void(bool)> E_InteractabilityChanged;
  void Awake() override;
};

class RectTransformEvents : public engine::Component {
 public:
  engine::Delegate<void(glm::vec2)> E_DimensionsChanged;
  void Awake() override;
  void LateUpdate() override;

 private:
  std::shared_ptr<engine::ui::RectTransform> m_rectTransform;
  glm::vec2 lastSize_{-1.0f};
};

}  // namespace Varnok
