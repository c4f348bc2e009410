#pragma once
// The view of one scene element: a component on a child of its template instance's root
// (tForm). SetTransform places the root on the element's position, scaled by the element's
// scale factor, turned to face the canvas at the sphere's centre; the pointer-catching
// area is scaled back so it keeps its size. Disable plays the removal; when the removal
// ends (the animator enters "Removal", or at once without an animator) OnDisabled raises
// E_OnDisabled and the manager gives the view back to its pool. Main thread only.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Animator.h"
#include "engine/ui/EventSystem.h"
#include "viewer/SceneObject/SceneElementAnimationController.h"

template <class TElement, class TView>
class SceneElementView : public engine::Component,
                         public engine::ui::IPointerEnterHandler,
                         public engine::ui::IPointerExitHandler {
 public:
  engine::Delegate<void(const std::shared_ptr<TView>&)> E_OnDisabled;
  std::shared_ptr<engine::ui::Animator> animator;
  glm::vec3 initialScale{1.0f};
  std::shared_ptr<engine::Object> tForm;
  // The pointer-catching area (its object), set in the template.
  std::shared_ptr<engine::Object> cursorCatcherTransform;
  std::shared_ptr<Varnok::Pano::SceneElementAnimationController> animationController;
  std::shared_ptr<TElement> sceneElement;

  virtual void SetTransform() {
    if (!tForm || !sceneElement) return;
    const float f = sceneElement->GetScaleFactor();
    tForm->localScale = initialScale * f;
    tForm->localPosition = sceneElement->Position();
    if (cursorCatcherTransform && f != 0.0f)
      cursorCatcherTransform->localScale = glm::vec3(1.0f) * (1.0f / f) * sceneElement->RadiusRatio();
    LookAtParent();
  }

  virtual void SetObjectActive(bool active) {
    if (tForm) tForm->SetActive(active);
  }

  virtual void Initialize() {
    auto own = gameObject();
    tForm = own ? own->parent() : nullptr;
    if (tForm) initialScale = tForm->localScale;
    animator = own ? own->template GetComponentInChildren<engine::ui::Animator>(true) : nullptr;
    animationController = std::make_shared<Varnok::Pano::SceneElementAnimationController>(animator);
    if (animator) {
      std::weak_ptr<engine::Component> weak = weak_from_this();
      animator->onStateEntered += [weak](const std::string& state) {
        auto self = std::static_pointer_cast<SceneElementView>(weak.lock());
        if (engine::IsAlive(self) && state == Varnok::Pano::SceneElementAnimationController::removalTrigger)
          self->OnDisabled();
      };
    }
  }

  virtual void Disable() {
    if (!animationController) return;
    animationController->SetAsUninitialized();
    animationController->TriggerRemoval();
    // Without an animation the removal ends at once.
    if (!animator) OnDisabled();
  }

  virtual void Clear() {
    E_OnDisabled.Clear();
    if (tForm) tForm->SetPosition(glm::vec3(0.0f));
  }

  // The end of the removal.
  virtual void OnDisabled() { E_OnDisabled(std::static_pointer_cast<TView>(shared_from_this())); }

 protected:
  void LookAtParent() {
    auto parent = tForm->parent();
    const glm::vec3 target = parent ? parent->position() : glm::vec3(0.0f);
    glm::vec3 dir = target - tForm->position();
    if (glm::dot(dir, dir) < 1e-12f) return;
    dir = glm::normalize(dir);
    // Straight up or down the vertical cannot be the up direction.
    const glm::vec3 up = std::abs(dir.y) > 0.9999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
    tForm->SetRotation(glm::quatLookAtLH(dir, up));
  }
};
