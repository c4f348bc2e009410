#pragma once
// The headset radial menu.
#include <memory>

namespace engine::render {
class Camera;
}

namespace scenes {
// A ring in the middle of the screen, hidden until opened (the hand poses open it through
// its input manager). Its screenshot command, which the R key also presses, photographs
// what `camera` draws.
void BuildRadialMenu(const std::shared_ptr<engine::render::Camera>& camera);
}  // namespace scenes
