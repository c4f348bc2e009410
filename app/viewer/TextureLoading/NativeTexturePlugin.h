#pragma once
// What the Android and desktop native texture drivers share: loads are queued and served
// one at a time by the driver's load chain, removals are queued by native texture name,
// render events reach the library after the end of the frame, and the GPU tiles the library
// made are wrapped (not copied) into engine textures. Main thread only; objects must be held
// by shared_ptr (a running routine keeps its plug-in alive).
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/render/RenderTypes.h"
#include "engine/render/Texture.h"
#include "texplugin/RenderEvents.h"
#include "viewer/TextureLoading/ITexturePlugin.h"
#include "viewer/TextureLoading/NativeTextureLibrary.h"

namespace Varnok::Pano {

class NativeTexturePlugin : public ITexturePlugin, public std::enable_shared_from_this<NativeTexturePlugin> {
 public:
  bool SupportTilledTextures() override { return true; }
  // One tile through LoadTextures.
  void LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                   engine::render::FilterMode filterMode, int32_t anisoLevel, TextureCallback e_onTextureLoaded) override;
  // Queued; served when the queue moves.
  void LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                    TexturesCallback onTexturesLoaded) override;
  // Queues the texture's native name for removal by the library.
  void RemoveTexFromGPU(const TextureRef& texture, const std::string& mime) override;

  // Routine: after the end of the current frame issues the event, then waits one frame when
  // the driver does so after its events.
  engine::Routine CallPluginRenderEvent(int eventID);

 protected:
  // The library's render-event entry point.
  virtual engine::render::PluginEventFn RenderEventFunc() = 0;
  // Hands the next queued load to the library when it can take one.
  virtual void MoveLoadQueue() = 0;
  // Whether CallPluginRenderEvent waits one frame after the event.
  virtual bool FrameAfterEvent() const { return true; }

  void RunOnHost(engine::Routine routine);
  // The tiles of a prepared picture (columns x rows of the task's settings), each the
  // library's GPU texture `nameOf(i)` wrapped with the task's mip-map and anisotropy
  // settings and `wrap`; one error texture per tile instead when a tile is larger than the
  // device allows or `failed` holds. `made` sees each wrapped tile with its library handle.
  static TextureArray WrapTiles(const TextureLoadSettings& settings, int width, int height, bool failed,
                                const std::function<intptr_t(int32_t)>& nameOf, engine::render::TextureWrapMode wrap,
                                const std::function<void(engine::render::Texture2D&, intptr_t)>& made = nullptr);

  std::deque<std::shared_ptr<LoadTextureTask>> _loadQueue;
  std::shared_ptr<LoadTextureTask> _currenLoadTextureTask;
  std::deque<intptr_t> _unloadQueue;  // native texture names
};

}  // namespace Varnok::Pano
