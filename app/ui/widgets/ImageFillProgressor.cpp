/*
 * Pointer events only set flags; Update turns those flags into dwell time each frame and derives
 * the ring's fill from it. The fill is read back from progressImage to decide completion, so a
 * progressor without an image never completes. The static _lastFocused names the progressor
 * pointed at last, and each one clears it only while it still holds it. SetActive and
 * ClearProgress re-arm a completed ring.
 */
#include "ui/widgets/ImageFillProgressor.h"

#include <algorithm>

#include "DevMode/GyroTrackingSetupForTesting.h"
#include "engine/Engine.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LaserPointer.h"
#include "ui/cursors/CenterCursor.h"

namespace Varnok {

void ImageFillProgressor::SetFill(float amount) {
  if (!progressImage) return;
  progressImage->fillAmount = amount;
  // The renderer draws no partial rings, so the fill also shows as the ring's opacity.
  progressImage->SetAlpha(amount * 0.6f);
}

void ImageFillProgressor::Drain() {
  if (progress_ <= 0) return;
  progress_ -= engine::Time::deltaTime() * unloadingFactor;
  // The last step may take progress_ slightly below 0; the clamp keeps the fill at 0.
  SetFill(std::clamp((progress_ - loadingDelay) / loadingTime, 0.0f, 1.0f));
}

void ImageFillProgressor::Update() {
  const float dt = engine::Time::deltaTime();
  if (isActive_) activationCounter_ += dt;
  if (followPointer_ && _pointer && progressImage)
    if (auto o = progressImage->gameObject()) o->SetPosition(_pointer->position());
  // While the pointer rests here during the activation delay or in test mode, neither branch runs,
  // so the dwell is held, not drained.
  if (isPointerOver_ && isActive_ && activationCounter_ >= activationDelay && !isFilled_ &&
      !GyroTrackingSetupForTesting::TestMode) {
    if (fillAmount() >= 1.0f) {
      // Set before the event, so a handler that calls ClearProgress or SetActive can re-arm the
      // ring without it being marked filled afterwards.
      isFilled_ = true;
      E_OnProgressFilled();
    } else {
      progress_ += dt;
      // With the default times, 1.05 s of dwell gives (1.05 - 0.8) / 0.5 = 0.5, and 1.3 s gives a
      // full ring.
      SetFill(std::clamp((progress_ - loadingDelay) / loadingTime, 0.0f, 1.0f));
    }
  } else if (!(isPointerOver_ && isActive_) && !isFilled_) {
    Drain();
  }
}

void ImageFillProgressor::OnPointerEnter(engine::ui::PointerEventData&) {
  isPointerOver_ = true;
  _lastFocused = std::static_pointer_cast<ImageFillProgressor>(shared_from_this());
}

void ImageFillProgressor::OnPointerExit(engine::ui::PointerEventData&) {
  isPointerOver_ = false;
  // Another progressor may have been entered before this exit arrives; its claim must stay.
  if (_lastFocused.lock().get() == this) _lastFocused.reset();
}

void ImageFillProgressor::OnPointerEnterBounds() {
  const bool vr = InputManagement::InputManager::CBD_VRMode;
  if (!vr) {
    auto cursor = engine::FindObjectOfType<NonVRCenterCursor>();
    _pointer = cursor ? cursor->gameObject() : nullptr;
  } else if (!_pointer) {
    if (auto reticle = engine::FindObjectOfType<InputManagement::LaserRectile>()) _pointer = reticle->gameObject();
  }
  followPointer_ = _pointer != nullptr;
  if (!vr && _pointer && progressImage)
    if (auto o = progressImage->gameObject()) o->localScale = glm::vec3(0.02f);
  isPointerOver_ = true;
  _lastFocused = std::static_pointer_cast<ImageFillProgressor>(shared_from_this());
}

void ImageFillProgressor::OnPointerExitBounds() {
  followPointer_ = false;
  isPointerOver_ = false;
  if (_lastFocused.lock().get() == this) _lastFocused.reset();
}

void ImageFillProgressor::SetActive(bool active, bool unsetFill) {
  // Every call restarts the activation delay, even when the ring was already active.
  activationCounter_ = 0;
  isActive_ = active;
  if (!active) isPointerOver_ = false;
  if (unsetFill) {
    isFilled_ = false;
    // This takes one frame's step off the dwell; ClearProgress is the call that empties it at
    // once.
    Drain();
  }
}

void ImageFillProgressor::ClearProgress() {
  progress_ = 0;
  isFilled_ = false;
  isPointerOver_ = false;
  SetFill(0);
}

void ImageFillProgressor::OnDestroy() {
  if (_lastFocused.lock().get() == this) _lastFocused.reset();
}

}  // namespace Varnok
