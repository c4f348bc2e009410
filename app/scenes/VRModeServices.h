#pragma once
// What the phone VR-mode switcher drives in the viewer scene: the input flags and modules,
// the laser pointer, the scene-element canvas raycasters, the viewers and the HUD.
namespace scenes {
void ConnectVRModeServices();
}  // namespace scenes
