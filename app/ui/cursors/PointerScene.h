#pragma once
// Scene data of the viewer scene's cursors: the flat-mode centre cursor in front of the
// centre eye (its ray sees the UI and scene-element layers), the pano reticle under the
// head, and the shared gaze-dwell ring one unit ahead of the head. `dwellControls` get a
// gaze dwell that clicks them in phone VR mode.
#include <memory>
#include <vector>

#include "engine/Object.h"

namespace engine::render {
class Camera;
}

namespace Varnok {

class NonVRCenterCursor;
class GazeLoadingCursor;
namespace Pano {
class Pointer;
}

struct PointerScene {
  std::shared_ptr<NonVRCenterCursor> centerCursor;
  std::shared_ptr<Pano::Pointer> reticle;
  std::shared_ptr<GazeLoadingCursor> loadingCursor;

  static PointerScene Build(const std::shared_ptr<engine::render::Camera>& centerEye,
                            const std::shared_ptr<engine::Object>& head,
                            const std::vector<std::shared_ptr<engine::Object>>& dwellControls);
};

}  // namespace Varnok
