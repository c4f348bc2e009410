#pragma once
// A developer view of the rig's state, refreshed every frame while enabled: the player's
// world and the head's and centre eye's local Euler angles (degrees, "(x, y, z)" with two
// decimals), the drag-rotation mode with the gyro setting, and whether each eye's sphere
// and depth-map renderer objects are active ("True"/"False"). Unset labels and objects are
// skipped (an unset object reads as inactive). Toggle() shows or hides its own object, for
// a button. Scene references set in the scene. Main thread only.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "engine/Object.h"

namespace engine::ui {
class Text;
}

namespace Varnok {

class SafeAreaDebug : public engine::Component {
 public:
  std::shared_ptr<engine::Object> Player, Head, CenterEye;
  std::shared_ptr<engine::Object> LeftRndererObject, LeftDepthRndererObject, LeftDepthRndererObject2;
  std::shared_ptr<engine::Object> RightRndererObject, RightDepthRndererObject, RightDepthRndererObject2;
  std::shared_ptr<engine::ui::Text> playerLabel, headLabel, centerEyeLabel, swipeLabel;
  std::shared_ptr<engine::ui::Text> Label_LeftRenderer, Label_LeftDepthRenderer, Label_RightRenderer,
      Label_RightDepthRenderer;

  void Toggle();
  void Update() override;

  static std::string VectorText(const glm::vec3& v);
  // The view's labels in a hidden panel under `canvas`, and a "Debug view" button on
  // `buttonParent` (the developer panel) that toggles it; the rig references are the scene's.
  static std::shared_ptr<SafeAreaDebug> BuildView(const std::shared_ptr<engine::Object>& canvas,
                                                  const std::shared_ptr<engine::Object>& buttonParent);
};

}  // namespace Varnok
