#pragma once
// Which anchor the headset editions' pointer object hangs on: a hand (tracked hands or a
// controller) or the head. The statics are read by the avatar pointer; the anchors are set
// in the scene. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"

namespace Varnok::InputManagement {

class HandInputSelector : public engine::Component {
 public:
  static inline std::weak_ptr<HandInputSelector> instance;
  static std::shared_ptr<HandInputSelector> Instance() {
    auto i = instance.lock();
    return engine::IsAlive(i) ? i : nullptr;
  }

  std::shared_ptr<engine::Object> leftHandAnchor, rightHandAnchor, HeadAnchor;
  // 1 for a controller whose model name contains "oculus", else 0.
  int controllerType = 0;
  bool dominantLeftHand = false;

  // The dominant hand is the right one.
  static inline bool rightHand = true;
  // The pointer hangs on the head.
  static inline bool UseCenter = false;
  // Hands, not controllers, drive the pointer.
  static inline bool UseHands = false;
  static inline bool RadialMenuLock = false;
  static inline std::function<void()> ControllerStateChange;

  void Awake() override;
  // An empty name is ignored.
  void UpdateOpenVRCOntrollerAnchor(const std::string& modelName);
  void ChangeHand();
  // Ignored while the pointer is on the head or on tracked hands.
  void ChangeHandForRadial(bool right);
  std::shared_ptr<engine::Object> GetNonDominantHandAnchor() const;
  bool HandIsPinching() const { return false; }
  bool IsHandTracked() const { return false; }

  static void ResetStatics() {
    instance.reset();
    rightHand = true;
    UseCenter = false;
    UseHands = false;
    RadialMenuLock = false;
    ControllerStateChange = nullptr;
  }

 private:
  void Attach(const std::shared_ptr<engine::Object>& anchor, glm::vec3 position, glm::vec3 eulerDegrees);
};

}  // namespace Varnok::InputManagement
