#pragma once
// The seams the viewer scene's own objects fill: what the shared sessions read of it and
// what its pointers answer. The process-wide ones are ConnectSeams (scenes/Scenes.h).
#include <memory>

namespace engine {
class Object;
namespace render {
class Camera;
}
}  // namespace engine
namespace Varnok {
class CameraController;
class HUDController;
struct PointerScene;
namespace InputManagement {
class LaserPointer;
}
namespace Pano {
class ContentManager;
}
}  // namespace Varnok

namespace scenes {
// What the shared sessions read of and ask of the viewer scene.
void ConnectSessionContent(const std::shared_ptr<Varnok::Pano::ContentManager>& manager,
                           const std::shared_ptr<Varnok::CameraController>& camera,
                           const std::shared_ptr<Varnok::HUDController>& hud, const std::shared_ptr<engine::Object>& head,
                           const std::shared_ptr<engine::render::Camera>& eye);
// The seams the viewer scene's pointers answer: the HUD hiding whichever pointer shows as it
// closes, and the heatmap pausing while the gaze-dwell ring fills.
void ConnectPointerAndDwellSeams(const Varnok::PointerScene& pointers,
                                 const std::shared_ptr<Varnok::InputManagement::LaserPointer>& laser);
}  // namespace scenes
