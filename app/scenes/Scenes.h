#pragma once
// The headset edition's splash, BuildRftSplash, is declared with the phone's.
#include "scenes/SplashScene.h"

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
}  // namespace scenes
