#pragma once
// The room properties a player's pointer writes; the Oculus-family session controllers
// name them too.

namespace Networking {

struct AvatarPointerKeys {
  static constexpr const char* DRAWING_RAY_VISIBLE_KEY = "DrawingRayVisible";
  static constexpr const char* IS_DRAWING_KEY = "IsDrawing";
  static constexpr const char* DRAWING_COLOR_INDEX_KEY = "DrawingColorIndex";
  static constexpr const char* POINTER_POSITION_OFFSET = "AvatarPointerPosition";
  static constexpr const char* POINTER_ROTATION_OFFSET = "AvatarPointerRotation";
};

}  // namespace Networking
