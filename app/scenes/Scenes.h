#pragma once
// The headset edition's splash, BuildRftSplash, is declared with the phone's.
#include "scenes/SplashScene.h"

namespace engine::render {
class Renderer;
}

namespace scenes {
constexpr int kSplash = 0;
constexpr int kViewer = 1;
// Registers the splash scene (build index 0) and the viewer scene (1), after ConnectSeams.
void RegisterScenes();
// Fills every seam through which a lower library reaches a higher one (the user's cache
// folder, the HUD's state, the developer gateway, the analytics identifiers). Idempotent.
void ConnectSeams();
// Every app library's process-wide state back at its start-up values, the seams unfilled.
void ResetAppState();
// The app's end while the renderer still runs: the scenes' objects and the app's static
// state go (ResetAppState), and their texture and mesh releases, and the texture plug-ins'
// removals, run with one more frame of the renderer, before it stops.
void EndApp(engine::render::Renderer& renderer);
}  // namespace scenes
