#pragma once
// The in-world indicator shown under the cover while a pano loads. It sits on an object
// whose parent is its canvas, and fades with the ImageTimedFader on its own object.
//
// FadeIn places the canvas m_headOffsetMagnitude ahead of the head on the horizontal
// plane, turned by the head's yaw only (where it is when there is no head), then fades in
// at fadeInSpeed and holds for the fader's duration. FadeOut waits 4 frames, holds for the
// fader's duration and fades out at fadeOutSpeed. Each one-shot event runs once and is
// cleared when the fader reports that direction. The last placement of any indicator is
// remembered across scenes, and a new indicator starts there. Main thread only.
#include <memory>
#include <optional>

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace Varnok {

class ImageTimedFader;

class LoadingIndicator : public engine::Component {
 public:
  engine::Delegate<void()> E_FadedIn_OneShot;
  engine::Delegate<void()> E_FadedOut_OneShot;
  static inline std::optional<glm::vec3> s_lastPosition;
  static inline std::optional<glm::quat> s_lastRotation;

  float m_headOffsetMagnitude = 2;
  std::shared_ptr<engine::Object> headTransform;  // set in the scene; may be unset
  float fadeInSpeed = 3;
  float fadeOutSpeed = 1;

  void FadeIn();
  void FadeOut();
  void Start() override;

  static void Reset() {
    s_lastPosition.reset();
    s_lastRotation.reset();
  }

 private:
  void EnsureStarted();
  void Place();
  std::shared_ptr<engine::Object> canvasTransform;
  std::shared_ptr<ImageTimedFader> fader;
  bool started_ = false;
};

}  // namespace Varnok
