#pragma once
// The viewer scene: the pano viewer and its camera rig, with every screen over it (the HUD,
// the burger menu, toasts, the floor plan, the tutorial, the VR-mode pieces) composed from
// the builders of scenes/.
namespace scenes {
void BuildViewer();
}  // namespace scenes
