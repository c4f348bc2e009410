#pragma once
// The one library instance of each built library (TEXLIB_NAME, TEXLIB_FORMAT are set per
// target) and its render-event callback, shared by the Android and desktop entry points.
#include <cstdint>

#include "TileLibrary.h"

#define TEXLIB_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

texplugin::TileLibrary& Lib() {
  // Lives until the process ends: its threads may still be at work during exit.
  static auto* lib = new texplugin::TileLibrary(TEXLIB_NAME, texplugin::PictureFormat::TEXLIB_FORMAT);
  return *lib;
}

void OnRenderEvent(int eventId) { Lib().OnRenderEvent(eventId); }

using RenderEventFunc = void (*)(int);

}  // namespace
