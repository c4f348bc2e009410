#pragma once
// Decodes a JPEG file (TurboJPEG, RGB) into a texture, on a pool thread or on the calling
// one; the texture is always made on the main thread. Nothing in this edition starts it.
// A read or decode failure is logged and leaves `done` false and no texture.
#include <atomic>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/render/Texture.h"

namespace Varnok::Pano {

class LoadImageThread : public engine::Component {
 public:
  static inline std::shared_ptr<LoadImageThread> Instance;

  // Written by the worker and read on the main thread.
  std::atomic<bool> done{false};
  std::shared_ptr<engine::render::Texture2D> loadedTex;
  std::atomic<bool> ThreadInProgress{false};
  std::string filePath;

  void Awake() override;
  // Decodes Instance->filePath on the thread pool.
  void ReadImageAsync();
  // The same on the calling thread.
  void ReadImage();
  void ReadPngImageAsync() {}
  void ReadPngImageSync() {}
};

}  // namespace Varnok::Pano
