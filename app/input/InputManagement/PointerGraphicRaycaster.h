#pragma once
// The graphic raycaster that lets the laser pointer hit UI in phone VR mode. It adds hits
// only while the laser pointer reports one (LaserHit, written by the laser pointer each
// physics step): on the scene-element canvas and the analytics screen any laser hit
// counts, elsewhere the hit object must carry this raycaster's canvas. It then updates the
// selection from the hovered objects and runs the standard graphic raycast at the laser
// tip's screen point. Main thread only.
#include <memory>
#include <vector>

#include "engine/ui/EventSystem.h"

namespace engine::ui {
class Canvas;
}

namespace Varnok {

// What the laser pointer hits now.
struct LaserHitState {
  bool IsOverObject = false;
  std::weak_ptr<engine::Object> Object;
};

class PointerGraphicRaycaster : public engine::ui::GraphicRaycaster {
 public:
  static inline LaserHitState LaserHit;

  std::shared_ptr<engine::ui::Canvas> myCanvas;
  std::vector<std::shared_ptr<engine::Object>> objectsUnderPointer;
  bool isSceneElementCanvas = false;
  bool isAnalyticsScreen = false;
  bool pointingAtCanvas() const { return pointingAtCanvas_; }

  void Awake() override;
  void Update() override { pointingAtCanvas_ = false; }
  void Raycast(const engine::ui::PointerEventData& eventData, std::vector<engine::ui::RaycastResult>& results) override;

  static void ResetStatics() { LaserHit = {}; }

 private:
  bool pointingAtCanvas_ = false;
};

}  // namespace Varnok
