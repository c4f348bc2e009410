/*
 * Rehangs the pointer object on a hand or head anchor whenever the mode or hand changes. The
 * callers set the flags first and ChangeHand then reads them, so a changed flag has no effect
 * until ChangeHand runs.
 */
#include "input/InputManagement/HandInputSelector.h"

#include "engine/Rotation.h"

namespace Varnok::InputManagement {

void HandInputSelector::Awake() { instance = std::static_pointer_cast<HandInputSelector>(shared_from_this()); }

void HandInputSelector::UpdateOpenVRCOntrollerAnchor(const std::string& modelName) {
  if (modelName.empty()) return;
  controllerType = modelName.find("oculus") != std::string::npos ? 1 : 0;
  ChangeHand();
}

void HandInputSelector::Attach(const std::shared_ptr<engine::Object>& anchor, glm::vec3 position, glm::vec3 eulerDegrees) {
  auto self = gameObject();
  if (!self) return;
  // The parent is set first because the position and rotation that follow are relative to the
  // anchor.
  self->SetParent(anchor);
  self->localPosition = position;
  self->localRotation = engine::Euler(eulerDegrees);
}

void HandInputSelector::ChangeHand() {
  // Tracked hands win over the head when both flags are set. Hands pick their side by
  // dominantLeftHand, controllers by rightHand.
  if (UseHands) {
    Attach(dominantLeftHand ? leftHandAnchor : rightHandAnchor, glm::vec3(0), {30, dominantLeftHand ? 90 : -90, 0});
  } else if (UseCenter) {
    Attach(HeadAnchor, glm::vec3(0), glm::vec3(0));
  } else {
    Attach(rightHand ? rightHandAnchor : leftHandAnchor, {rightHand ? 0.024f : -0.024f, -0.025f, 0.045f}, glm::vec3(0));
  }
}

void HandInputSelector::ChangeHandForRadial(bool right) {
  if (UseCenter || UseHands) return;
  rightHand = right;
  ChangeHand();
}

std::shared_ptr<engine::Object> HandInputSelector::GetNonDominantHandAnchor() const {
  return dominantLeftHand ? rightHandAnchor : leftHandAnchor;
}

}  // namespace Varnok::InputManagement
