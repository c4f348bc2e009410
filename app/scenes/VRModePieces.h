#pragma once
// The phone's VR-mode pieces: the switch between one view and two eyes, and the loading
// spinner placed in the world in front of the head.
#include <memory>

#include "input/camera/CameraRig.h"
#include "scenes/SceneParts.h"
#include "ui/cursors/PointerScene.h"

namespace Varnok {
class HUDController;
class LoadingIndicator;
}  // namespace Varnok

namespace scenes {
// The eyes in VR mode; in flat mode the left eye draws the one view (the rig's centre eye
// only projects, for the pointers and the covers).
void BuildVRSwitch(const Varnok::CameraRig& cameraRig, const Varnok::PointerScene& pointers,
                   const std::shared_ptr<Varnok::HUDController>& hudController);
// A spinner in the world, put in front of `head` while a pano loads under the cover.
std::shared_ptr<Varnok::LoadingIndicator> BuildLoadingIndicator(const std::shared_ptr<Object>& head);
}  // namespace scenes
