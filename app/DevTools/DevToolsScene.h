#pragma once
// Scene content of the developer tools in the viewer scene: the debug overlay (connection
// light, gateway label, developer-user icon), the hidden unlock control in the top right
// corner, the developer panel with its warning screen, value panels, toggles and FPS box,
// and, in a developer build, the rotation-injection listener turning `cameraTarget`.
#include <memory>

#include "engine/Object.h"

namespace Varnok {

class DevModeController;
class DebugInfoDisplayController;

struct DevToolsScene {
  std::shared_ptr<DevModeController> controller;
  std::shared_ptr<DebugInfoDisplayController> overlay;
  std::shared_ptr<engine::Object> activationButton;

  static DevToolsScene Build(const std::shared_ptr<engine::Object>& cameraTarget);
};

}  // namespace Varnok
