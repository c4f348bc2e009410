#pragma once
// Ties a renderer to the engine's frame loop: in the Render phase the cameras draw the scene
// (RenderScene, Camera.h), then the callbacks registered by drawing modules run in order;
// EndFrame runs in the PostFrame phase, after the frame's deferred destroys. Then the
// window, when there is one, follows Screen::fullScreenMode (a borderless window over the
// whole display for the full-screen modes, the ordinary window otherwise). Either way the
// frame keeps its own size and aspect: the window shows it fitted (engine/FrameFit.h), and
// WindowToFrame maps the window's pointer through the same fit.
//
// With turnsWithOrientation (the phone's screen, as the desktop runner has it) the frame also
// follows Screen::orientation() in the PostFrame phase: a landscape orientation on a portrait
// frame (or the reverse) swaps the Screen's and the frame's width and height, turns the safe
// area with the screen, and turns an ordinary window (its width and height swapped).
#include <functional>
#include <glm/glm.hpp>

#include "engine/FrameFit.h"
#include "engine/render/Renderer.h"

namespace engine::render {

// Registers the hooks; Detach (or a new Attach) removes them.
void AttachToEngine(Renderer& renderer, bool turnsWithOrientation = false);
void DetachFromEngine();
// The attached renderer, or none.
Renderer* AttachedRenderer();
// Whether the attached renderer's window was last put in a full-screen mode (also
// headless, where there is no window to change).
bool WindowFullScreen();

// Where the frame is drawn in the attached renderer's window (window coordinates, as the
// window's mouse events have them); an empty fit without a window.
FrameFit WindowFit();
// A window point (window coordinates) in frame pixels, top-left origin; outside the frame
// for points on the bars.
glm::vec2 WindowToFrame(glm::vec2 windowPoint);

// Drawing work of the Render phase, run in registration order.
int AddRenderCallback(std::function<void(Renderer&)> draw);
void RemoveRenderCallback(int id);

}  // namespace engine::render
