#include "ui/widgets/Toast.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/quaternion.hpp>

#include "engine/Screen.h"
#include "engine/Utf8.h"
#include "foundation/startup/Temp.h"

namespace Varnok {
namespace toastdetail {

size_t Utf16Length(const std::string& text) {
  size_t n = 0;
  for (char32_t c : engine::DecodeUtf8(text)) n += c >= 0x10000 ? 2 : 1;
  return n;
}

void SetWidthKeepingAnchors(engine::ui::RectTransform& rect, float width) {
  const float current = rect.ScreenRect().width / std::max(rect.ScaleFactor(), 1e-6f);
  const float grow = width - current;
  rect.offsetMin.x -= grow / 2;
  rect.offsetMax.x += grow / 2;
}

void FitToText(engine::ui::RectTransform& rect, const engine::ui::Text& text, float baseHeight) {
  // In the canvas's units: the offsets are, and the text's font size is.
  const float scale = std::max(rect.ScaleFactor(), 1e-6f);
  float width = engine::ui::PreferredSize(text).x + 100;
  auto o = rect.gameObject();
  auto parent = o && o->parent() ? o->parent()->GetComponent<engine::ui::RectTransform>() : nullptr;
  const float room = (parent ? parent->ScreenRect().width : static_cast<float>(engine::Screen::width())) / scale;
  if (room > 0) width = std::min(width, room);
  SetWidthKeepingAnchors(rect, width);
  // The text's box is the toast less the margin its template gives it.
  const engine::Rect toast = rect.ScreenRect();
  auto textRect = text.gameObject()->GetComponent<engine::ui::RectTransform>();
  const float margin = textRect ? (toast.width - textRect->ScreenRect().width) / scale : 0;
  const float height = std::max(baseHeight, engine::ui::WrappedSize(text, toast.width / scale - margin).y + 24);
  const float grow = height - toast.height / scale;
  rect.offsetMin.y -= grow / 2;
  rect.offsetMax.y += grow / 2;
}

engine::Routine FadeGroup(std::weak_ptr<engine::ui::CanvasGroup> weak, float target, float duration) {
  float from = 0, elapsed = 0;
  if (auto g = weak.lock()) from = g->alpha;
  for (;;) {
    auto g = weak.lock();
    if (!engine::IsAlive(g)) {
      // No group to fade: keep the timing of the message all the same.
      if (elapsed >= duration) co_return;
    } else {
      const float t = duration > 0 ? std::min(elapsed / duration, 1.0f) : 1.0f;
      const float eased = t * (2 - t);  // out-quad, the tweening default
      g->alpha = from + (target - from) * eased;
      if (t >= 1.0f) co_return;
    }
    g.reset();
    co_await engine::NextFrame{};
    elapsed += engine::Time::deltaTime();
  }
}

}  // namespace toastdetail

void VrToast::SetToastTransform() {
  auto o = gameObject();
  if (o && m_headTransform) {
    glm::vec3 forward = m_headTransform->rotation() * glm::vec3(0, 0, 1);
    forward.y = 0;
    const float length = glm::length(forward);
    forward = length > 1e-5f ? forward / length : glm::vec3(0);
    const glm::vec3 position = 2.0f * forward + glm::vec3(0, -0.8f, 0);
    o->SetPosition(position);
    const glm::vec3 look = position - m_headTransform->position();
    if (glm::length(look) > 1e-6f) {
      const glm::vec3 dir = glm::normalize(look);
      // Looking straight down at the toast: any up across the line of sight will do.
      const glm::vec3 up = std::abs(dir.y) > 0.9999f ? glm::vec3(0, 0, 1) : glm::vec3(0, 1, 0);
      o->SetRotation(glm::quatLookAtLH(dir, up));
    }
  }
  Toast<VrToast>::SetToastTransform();
}

void GlobalToastPoster::Post(const std::string& message, float displayTime) {
  // The phone sets its VR flag together with the camera rig's.
  if (Temp::_VRMode)
    Toast<VrToast>::Post(message, displayTime);
  else
    Toast<FlatToast>::Post(message, displayTime);
}

void GlobalToastPoster::PostAnyLength(const std::string& message, float displayTime) {
  if (Temp::_VRMode)
    Toast<VrToast>::PostAnyLength(message, displayTime);
  else
    Toast<FlatToast>::PostAnyLength(message, displayTime);
}

void GlobalToastPoster::Start() {
  auto& source = Temp::_VRMode ? Toast<VrToast>::E_QueueEmptied : Toast<FlatToast>::E_QueueEmptied;
  source -= &GlobalToastPoster::Relay;  // one relay, however many scenes started one
  source += &GlobalToastPoster::Relay;
}

}  // namespace Varnok
