#pragma once
// What every platform texture plug-in offers. All calls on the main thread; results are
// delivered on the main thread (by the native-library plug-ins always in a later frame).
#include <cstdint>
#include <stdexcept>
#include <string>

#include "engine/render/RenderTypes.h"
#include "viewer/TextureLoading/TextureCallbacks.h"
#include "viewer/TextureLoading/TextureLoadSettings.h"

namespace Varnok::Pano {

class NotImplementedError : public std::logic_error {
 public:
  NotImplementedError() : std::logic_error("The method or operation is not implemented.") {}
};

class ITexturePlugin {
 public:
  virtual ~ITexturePlugin() = default;

  // True when LoadTextures gives one texture per tile (the cube-strip viewer then puts
  // tile i on face i; otherwise it cuts one texture by offsets).
  virtual bool SupportTilledTextures() = 0;
  // One texture for the whole file, or none.
  virtual void LoadTexture(const std::string& texturePath, const std::string& mime, bool useMipmaps,
                           engine::render::FilterMode filterMode, int32_t anisoLevel,
                           TextureCallback e_onTextureLoaded) = 0;
  // TilesCols x TilesRows textures, or none.
  virtual void LoadTextures(const std::string& texturePath, const TextureLoadSettings& settings,
                            TexturesCallback onTextureLoaded) = 0;
  // Queues the release of the GPU texture behind `texture`; the caller destroys the
  // texture object itself.
  virtual void RemoveTexFromGPU(const TextureRef& texture, const std::string& mime) = 0;
  // Once, when the controller starts.
  virtual void Initialize() = 0;
  // Once per frame.
  virtual void Update() = 0;
  // Decoding progress of the library, 0 to 1, or -1 where there is none.
  virtual float GetProgressPNG() = 0;
  virtual float GetProgressJPG() = 0;
  // The library has finished the current picture.
  virtual bool GetIsPanoLoadedPNG() = 0;
  virtual bool GetIsPanoLoadedJPG() = 0;
  // The library can take a new picture.
  virtual bool GetPluginIsReadyJPG() = 0;
  virtual bool GetPluginIsReadyPNG() = 0;
};

// One queued tiled load.
class LoadTextureTask {
 public:
  LoadTextureTask(std::string filepath, TextureLoadSettings settings, TexturesCallback onTexturesLoaded)
      : Filepath(std::move(filepath)), Settings(std::move(settings)), OnTexturesLoaded(std::move(onTexturesLoaded)) {}

  std::string Filepath;
  TextureLoadSettings Settings;  // a copy of the caller's
  TexturesCallback OnTexturesLoaded;
};

// "image/png" compared ordinally, ignoring case.
bool IsPngMime(const std::string& mime);

}  // namespace Varnok::Pano
