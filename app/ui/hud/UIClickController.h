#pragma once
// The click handler of a scene element that toggles the HUD on a double click: a second
// click within 1 s of the first calls ToggleHUD on the scene's HUD controller. It applies
// in every mode (the HUD's own double tap is ignored in phone VR mode). The HUD controller
// is looked up on first use and kept for all instances. Main thread only.
#include <memory>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"

namespace Varnok {

class HUDController;

class UIClickController : public engine::Component, public engine::ui::IPointerClickHandler {
 public:
  static constexpr float kDoubleClickSeconds = 1.0f;

  void OnPointerClick() override;
  bool Tapped() const { return tapped; }

  static void ResetStatics() { s_hud.reset(); }

 private:
  engine::Routine ClearTap();
  bool tapped = false;
  engine::Coroutine m_timer;
  static inline std::weak_ptr<HUDController> s_hud;
};

}  // namespace Varnok
