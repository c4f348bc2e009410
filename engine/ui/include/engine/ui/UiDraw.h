#pragma once
// Draws the screen-space UI over the frame: canvases by sortingOrder, each tree in
// hierarchy order; images as their colour (with the sprite asset when one is set and
// found), texts rasterised with the default font, centred in their rects and wrapped to
// their width unless Text::wrap is off. Runs as a render callback after the scene cameras.
#include "engine/render/Renderer.h"

namespace engine::ui {

// Registers the draw pass with the renderer attached to the engine.
void InstallUiDrawing();
// Releases the textures the pass made; call before the renderer shuts down.
void ShutdownUiDrawing();

}  // namespace engine::ui
