/*
 * Fills tables of C function pointers by looking up each entry point by name, and hands render
 * events to the running renderer. Both Open methods look up every entry before returning, so a
 * caller gets a complete table or an exception. The tables are returned as pointers to const, so
 * their users cannot change the entries.
 */
#include "viewer/TextureLoading/NativeTextureLibrary.h"

#include "engine/Log.h"
#include "engine/NativeLibrary.h"
#include "engine/render/EngineBridge.h"
#include "engine/render/Renderer.h"

namespace Varnok::Pano {

std::shared_ptr<const AndroidTextureLibrary> AndroidTextureLibrary::Open(const std::string& name) {
  auto lib = engine::NativeLibrary::Load(name);
  auto out = std::make_shared<AndroidTextureLibrary>();
  // decltype takes the pointer type from the field, so a signature is written once, in the struct.
  // Nothing checks it against the library: a wrong declaration would still compile and look up,
  // and would only go wrong when called.
  out->GetRenderEventFunc = lib->Function<decltype(out->GetRenderEventFunc)>("GetRenderEventFunc");
  out->setDebugMode = lib->Function<decltype(out->setDebugMode)>("setDebugMode");
  out->setTextureToLoad = lib->Function<decltype(out->setTextureToLoad)>("setTextureToLoad");
  out->isTextureLoaded = lib->Function<decltype(out->isTextureLoaded)>("isTextureLoaded");
  out->getMemoryErrorFlagSet = lib->Function<decltype(out->getMemoryErrorFlagSet)>("getMemoryErrorFlagSet");
  out->getProgress = lib->Function<decltype(out->getProgress)>("getProgress");
  out->isReady = lib->Function<decltype(out->isReady)>("isReady");
  out->getPreparedBitmapTileWidth = lib->Function<decltype(out->getPreparedBitmapTileWidth)>("getPreparedBitmapTileWidth");
  out->getPreparedBitmapTileHeight =
      lib->Function<decltype(out->getPreparedBitmapTileHeight)>("getPreparedBitmapTileHeight");
  out->getTextureHandle = lib->Function<decltype(out->getTextureHandle)>("getTextureHandle");
  out->cleanPreparedBitmap = lib->Function<decltype(out->cleanPreparedBitmap)>("cleanPreparedBitmap");
  out->setTextureToRemove = lib->Function<decltype(out->setTextureToRemove)>("setTextureToRemove");
  out->WasTextureRemoved = lib->Function<decltype(out->WasTextureRemoved)>("WasTextureRemoved");
  return out;
}

std::shared_ptr<const DesktopTextureLibrary> DesktopTextureLibrary::Open(const std::string& name,
                                                                         bool pngTileSizeEntryPoints) {
  auto lib = engine::NativeLibrary::Load(name);
  auto out = std::make_shared<DesktopTextureLibrary>();
  out->GetRenderEventFunc = lib->Function<decltype(out->GetRenderEventFunc)>("GetRenderEventFunc");
  out->PrepareTexture = lib->Function<decltype(out->PrepareTexture)>("PrepareTexture");
  out->CheckPNG = lib->Function<decltype(out->CheckPNG)>("CheckPNG");
  out->CheckGPU = lib->Function<decltype(out->CheckGPU)>("CheckGPU");
  // Only the looked-up name differs between the two libraries; the field is the same, so callers
  // need not know which one is open. With the flag true, TileWidth points to
  // "getPreparedBitmapTileWidth", otherwise to "GetTileWidth".
  out->TileWidth = lib->Function<decltype(out->TileWidth)>(pngTileSizeEntryPoints ? "getPreparedBitmapTileWidth"
                                                                                   : "GetTileWidth");
  out->TileHeight = lib->Function<decltype(out->TileHeight)>(pngTileSizeEntryPoints ? "getPreparedBitmapTileHeight"
                                                                                     : "GetTileHeight");
  // Desktop handles are pointer-sized, unlike the 32-bit ones in the Android table, so the two
  // declarations are not interchangeable.
  out->GetTextureHandle = lib->Function<decltype(out->GetTextureHandle)>("GetTextureHandle");
  out->SetTextureToRemove = lib->Function<decltype(out->SetTextureToRemove)>("SetTextureToRemove");
  out->CheckClear = lib->Function<decltype(out->CheckClear)>("CheckClear");
  return out;
}

void IssuePluginEvent(engine::render::PluginEventFn fn, int eventId) {
  engine::render::Renderer* renderer = engine::render::AttachedRenderer();
  // The attached renderer takes precedence; the current one is asked only when none is attached.
  if (!renderer) renderer = engine::render::Renderer::Current();
  // A null fn is dropped here too, under the same log text. The caller gets no result, so it
  // cannot tell that the event was lost.
  if (!renderer || !fn) {
    engine::Log::Error("Render event " + std::to_string(eventId) + " dropped: no renderer");
    return;
  }
  renderer->IssuePluginEvent(fn, eventId);
}

}  // namespace Varnok::Pano
