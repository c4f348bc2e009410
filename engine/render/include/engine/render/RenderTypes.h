#pragma once
// Small value types shared by the renderer's public headers.
#include <cstdint>

namespace engine::render {

// Bytes per pixel = the enumerator's value.
enum class TextureFormat { RGB24 = 3, RGBA32 = 4 };

// The numbers are the ones native texture libraries receive (0 point, 1 bilinear, 2 trilinear).
enum class FilterMode { Point = 0, Bilinear = 1, Trilinear = 2 };

enum class TextureWrapMode { Repeat = 0, Clamp = 1, MirrorOnce = 3 };

// Native plug-in render-event callback: called on the render thread with the event id.
using PluginEventFn = void (*)(int);

inline int BytesPerPixel(TextureFormat format) { return static_cast<int>(format); }

}  // namespace engine::render
