#pragma once
// Keeps its rect inside the screen's safe area (engine::Screen::safeArea): ApplySafeArea
// stretches the rect over its parent and insets it by the parts of the screen outside the
// safe area, converted from pixels to the parent's units (s = parent width / screen width).
// It applies at start and again whenever the safe area differs from lastSafeArea (a phone
// turned, a window resized); scene controls may call ApplySafeArea too. The rect's parent
// is expected to fill the screen (a canvas root). Main thread only.
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class RectTransform;
}

namespace Varnok {

class SafeAreaCanvas : public engine::Component {
 public:
  // The parent's rect; found at creation when the scene did not set it.
  std::shared_ptr<engine::ui::RectTransform> parentRectTransform;
  engine::Rect lastSafeArea;

  void ApplySafeArea();

  void Awake() override;
  void Start() override { ApplySafeArea(); }
  void Update() override;

 private:
  int m_width = 0, m_height = 0;  // the screen size lastSafeArea was applied at
};

}  // namespace Varnok
