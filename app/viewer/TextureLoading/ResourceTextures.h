#pragma once
// Texture assets packed with the app, by asset path (with or without extension, as
// engine::Resources resolves it). A path that names no picture file gives none. Each load
// makes its own texture; unloading destroys it. Main thread only.
#include <memory>
#include <string>

#include "engine/AsyncOperation.h"
#include "viewer/TextureLoading/TextureCallbacks.h"

namespace Varnok::Pano {

struct ResourceTextureRequest {
  std::shared_ptr<engine::AsyncOperation> operation = std::make_shared<engine::AsyncOperation>();
  Texture2DRef asset;  // set when the operation is done; none when there is no such asset
};

class ResourceTextures {
 public:
  // Decodes on a pool thread; the texture is made on the main thread.
  static std::shared_ptr<ResourceTextureRequest> LoadAsync(const std::string& path);
  static Texture2DRef Load(const std::string& path);
  static void Unload(const TextureRef& asset);
};

}  // namespace Varnok::Pano
