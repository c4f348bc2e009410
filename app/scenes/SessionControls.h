#pragma once
// The shared sessions' controls: the HUD bar's microphone and takeover buttons, the
// temporary-takeover button over the pano, and the session objects that drive them.
#include <memory>

#include "Networking/SessionSceneObjects.h"
#include "scenes/SceneParts.h"

namespace Varnok {
class MultiTransitionButton;
}

namespace scenes {
struct SessionControls {
  Networking::SessionControlObjects objects;
  std::shared_ptr<ui::Image> voipIcon, tempTakeoverIcon;
  std::shared_ptr<Varnok::MultiTransitionButton> takeoverClick;
};
// The microphone button (shown in a room) and the session panel with the takeover button
// (seen in a room by a signed-in user), on the HUD's bar.
void AddHudSessionControls(const std::shared_ptr<Object>& hud, const std::shared_ptr<Object>& barButtons,
                           SessionControls& controls);
// The phone's temporary-takeover button over the pano, below the watermark (a follower's
// one pano lead; shown by its own rule).
void AddTempTakeoverButton(const std::shared_ptr<Object>& burgerRoot, SessionControls& controls);
// The session objects, and the controls' icons and clicks handed to them.
void ConnectSessionControls(SessionControls& controls);
}  // namespace scenes
