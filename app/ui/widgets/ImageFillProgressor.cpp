#include "ui/widgets/ImageFillProgressor.h"

#include <algorithm>

#include "engine/Engine.h"

namespace Varnok {

void ImageFillProgressor::SetActive(bool active, bool unsetFill) {
  active_ = active;
  delay_ = 0;
  if (!active) pointerOver_ = false;
  if (unsetFill) {
    filled_ = false;
    fill_ = 0;
  }
  Show();
}

void ImageFillProgressor::ClearProgress() {
  fill_ = 0;
  filled_ = false;
  delay_ = 0;
  Show();
}

void ImageFillProgressor::OnPointerExitBounds() {
  pointerOver_ = false;
  delay_ = 0;
  fill_ = 0;
  Show();
}

void ImageFillProgressor::OnPointerEnter(engine::ui::PointerEventData&) {
  if (!active_) return;
  pointerOver_ = true;
  delay_ = 0;
}

void ImageFillProgressor::Update() {
  if (!active_ || !pointerOver_ || filled_) return;
  if (delay_ < activationDelay) {
    delay_ += engine::Time::deltaTime();
    return;
  }
  fill_ = std::min(1.0f, fill_ + (fillDuration > 0 ? engine::Time::unscaledDeltaTime() / fillDuration : 1.0f));
  Show();
  if (fill_ >= 1.0f) {
    filled_ = true;
    E_OnProgressFilled();
  }
}

void ImageFillProgressor::Show() {
  if (fillImage) fillImage->SetAlpha(fill_ * 0.6f);
}

}  // namespace Varnok
