#pragma once
// The notice shown in phone VR mode before the photo picker opens (the picker is a flat
// screen): a window opened and closed by its animator's "Open" and "Close" triggers. Placed
// while flat mode is on, it hides itself when it starts. Main thread only.
#include <memory>

#include "engine/Object.h"

namespace engine::ui {
class Animator;
}

namespace Varnok {

class CardboardOffWindow : public engine::Component {
 public:
  static constexpr const char* windowOpenTrigger = "Open";
  static constexpr const char* windowCloseTrigger = "Close";

  void Start() override;
  // Activates the window's object and plays its opening.
  void Open();
  // Plays its closing, which hides it; the object stays active.
  void Close();

 private:
  std::shared_ptr<engine::ui::Animator> windowAnimator;
};

}  // namespace Varnok
