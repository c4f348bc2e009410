#pragma once
// Ties a renderer to the engine's frame loop: in the Render phase the cameras draw the scene
// (RenderScene, Camera.h), then the callbacks registered by drawing modules run in order;
// EndFrame runs in the PostFrame phase, after the frame's deferred destroys. Then the
// window, when there is one, follows Screen::fullScreenMode (a borderless window over the
// whole display for the full-screen modes, the ordinary window otherwise).
#include <functional>

#include "engine/render/Renderer.h"

namespace engine::render {

// Registers the hooks; Detach (or a new Attach) removes them.
void AttachToEngine(Renderer& renderer);
void DetachFromEngine();
// The attached renderer, or none.
Renderer* AttachedRenderer();
// Whether the attached renderer's window was last put in a full-screen mode (also
// headless, where there is no window to change).
bool WindowFullScreen();

// Drawing work of the Render phase, run in registration order.
int AddRenderCallback(std::function<void(Renderer&)> draw);
void RemoveRenderCallback(int id);

}  // namespace engine::render
