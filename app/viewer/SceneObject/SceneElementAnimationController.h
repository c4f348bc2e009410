#pragma once
// The animator of a scene-element view as the views drive it: the "Normal" and "Removal"
// triggers and the "IsInitialized" flag. Works without an animator (does nothing then).
#include <memory>
#include <string>

#include "engine/ui/Animator.h"

namespace Varnok::Pano {

class SceneElementAnimationController {
 public:
  static constexpr const char* normalTrigger = "Normal";
  static constexpr const char* removalTrigger = "Removal";
  static constexpr const char* initializationFlag = "IsInitialized";

  explicit SceneElementAnimationController(std::shared_ptr<engine::ui::Animator> animator)
      : animator(std::move(animator)) {}

  void TriggerNormal() {
    if (animator) animator->SetTrigger(normalTrigger);
  }
  void TriggerRemoval() {
    if (animator) animator->SetTrigger(removalTrigger);
  }
  void SetAsInitialized() {
    if (animator) animator->SetBool(initializationFlag, true);
  }
  void SetAsUninitialized() {
    if (animator) animator->SetBool(initializationFlag, false);
  }

  std::shared_ptr<engine::ui::Animator> animator;
};

}  // namespace Varnok::Pano
