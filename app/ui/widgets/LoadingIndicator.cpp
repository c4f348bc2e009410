/*
 * Both fades run on one ImageTimedFader: each call sets its direction, delay and speed, then
 * activates it, and the fader's events pass on to the one-shot events. EnsureStarted comes first
 * in every entry point because it finds the fader and the canvas that the rest relies on. Place
 * records each placement in statics, from which the next indicator starts.
 */
#include "ui/widgets/LoadingIndicator.h"

#include <cmath>

#include "foundation/Extensions/ActionExtentions.h"
#include "ui/widgets/Faders.h"

namespace Varnok {

void LoadingIndicator::Start() { EnsureStarted(); }

// The content manager may ask for a fade before the first frame has started the indicator.
void LoadingIndicator::EnsureStarted() {
  if (started_) return;
  // Guards against subscribing twice, as both Start and an early fade come through here.
  started_ = true;
  fader = GetComponent<ImageTimedFader>();
  // The handlers hold a weak reference, so the fader's events do not keep the indicator alive.
  std::weak_ptr<LoadingIndicator> weak = std::static_pointer_cast<LoadingIndicator>(shared_from_this());
  if (fader) {
    fader->OnFadedIn() += [weak] {
      if (auto s = weak.lock(); engine::IsAlive(s)) ActionExtentions::InvokeAndClear(s->E_FadedIn_OneShot, s->E_FadedIn_OneShot);
    };
    fader->OnFadedOut() += [weak] {
      if (auto s = weak.lock(); engine::IsAlive(s)) ActionExtentions::InvokeAndClear(s->E_FadedOut_OneShot, s->E_FadedOut_OneShot);
    };
  }
  canvasTransform = gameObject()->parent();
  if (canvasTransform && s_lastPosition && s_lastRotation) {
    canvasTransform->SetPosition(*s_lastPosition);
    canvasTransform->SetRotation(*s_lastRotation);
  }
}

void LoadingIndicator::Place() {
  if (!headTransform || !canvasTransform) return;
  glm::vec3 forward = headTransform->rotation() * glm::vec3(0, 0, 1);
  forward.y = 0;
  const float length = glm::length(forward);
  // A head looking straight up or down has no horizontal forward; the canvas then sits at the head
  // with yaw 0.
  forward = length > 1e-5f ? forward / length : glm::vec3(0);
  const glm::vec3 position = headTransform->position() + forward * m_headOffsetMagnitude;
  // The head's yaw alone: the indicator stands upright whatever the pitch and roll.
  const float yaw = length > 1e-5f ? std::atan2(forward.x, forward.z) : 0.0f;
  const glm::quat rotation = glm::angleAxis(yaw, glm::vec3(0, 1, 0));
  // A head at (1, 1.6, 0) facing +X, at any pitch short of vertical, puts the canvas at (3, 1.6,
  // 0) with a yaw of 90 degrees.
  canvasTransform->SetPosition(position);
  canvasTransform->SetRotation(rotation);
  s_lastPosition = position;
  s_lastRotation = rotation;
}

void LoadingIndicator::FadeIn() {
  EnsureStarted();
  Place();
  if (!fader) {
    // With no fader to report the end, the event runs at once so that waiting code goes on.
    ActionExtentions::InvokeAndClear(E_FadedIn_OneShot, E_FadedIn_OneShot);
    return;
  }
  fader->FadingType = FadeType::FadeIn;
  // FadeOut leaves a delay of 4 frames on the same fader, so both delay fields are set again here.
  fader->DelayInFrames = false;
  fader->StartDelay = 0;
  fader->FadingSpeed = fadeInSpeed;
  fader->Activate();
}

void LoadingIndicator::FadeOut() {
  EnsureStarted();
  if (!fader) {
    ActionExtentions::InvokeAndClear(E_FadedOut_OneShot, E_FadedOut_OneShot);
    return;
  }
  fader->FadingType = FadeType::FadeOut;
  fader->DelayInFrames = true;
  fader->StartDelay = 4;
  fader->FadingSpeed = fadeOutSpeed;
  fader->Activate();
}

}  // namespace Varnok
