#pragma once
// Device queries. Both can be overridden, by the setters (tests) or by the environment
// (VIEWER_MAX_TEXTURE_SIZE, VIEWER_SYSTEM_MEMORY_MB); an override answers without GL.
// Thread-safe.

namespace engine::render {

// Largest texture side in pixels: the override, else Renderer::Current()'s GL limit
// (starting it). With neither, 2048 (the least any OpenGL ES 3 device offers) and an error.
int MaxTextureSize();
// 0 removes the override.
void SetMaxTextureSizeOverride(int pixels);
// The override, 0 when none.
int MaxTextureSizeOverride();

// Physical memory in megabytes (MiB).
int SystemMemorySize();
void SetSystemMemorySizeOverride(int megabytes);

}  // namespace engine::render
