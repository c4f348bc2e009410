/*
 * Reads and decodes an image file, then builds the texture and publishes it through loadedTex and
 * done. The asynchronous path decodes on a pool thread and posts the result to the main thread;
 * the synchronous path does it all in the caller, which must therefore be the main thread.
 */
#include "viewer/TextureLoading/LoadImageThread.h"

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"
#include "engine/image/Codec.h"

namespace Varnok::Pano {
namespace {

// Failures travel in the result's error text, so both paths test ok() the same way.
std::shared_ptr<engine::image::DecodeResult> DecodeFile(const std::string& path) {
  auto result = std::make_shared<engine::image::DecodeResult>();
  auto bytes = engine::files::ReadAllBytes(path);
  if (!bytes) {
    result->error = "cannot read the file";
  } else {
    *result = engine::image::DecodeJpeg(*bytes, 3);
  }
  return result;
}

}  // namespace

void LoadImageThread::Awake() { Instance = std::static_pointer_cast<LoadImageThread>(shared_from_this()); }

void LoadImageThread::ReadImageAsync() {
  const std::string path = Instance->filePath;
  // A weak pointer keeps a queued job from prolonging the component's life; the path is copied so
  // that the worker never reads filePath.
  std::weak_ptr<LoadImageThread> weak = Instance;
  engine::ThreadPool::Shared().Submit([path, weak] {
    if (auto self = weak.lock()) self->ThreadInProgress = true;
    auto decoded = DecodeFile(path);
    engine::MainThread::Post([weak, decoded] {
      auto self = engine::Live(weak);
      if (!self) return;
      if (!decoded->ok()) {
        engine::Log::Error("LoadImageThread: " + decoded->error);
        self->ThreadInProgress = false;
        return;
      }
      auto texture = std::make_shared<engine::render::Texture2D>(1, 1, engine::render::TextureFormat::RGB24, false);
      texture->SetImage(decoded->image);
      texture->Apply();
      self->loadedTex = texture;
      // Set after loadedTex, so code that sees done finds the texture in place.
      Instance->done = true;
      self->ThreadInProgress = false;
    });
  });
}

void LoadImageThread::ReadImage() {
  ThreadInProgress = true;
  auto decoded = DecodeFile(Instance->filePath);
  if (!decoded->ok()) {
    engine::Log::Error("LoadImageThread: " + decoded->error);
    ThreadInProgress = false;
    return;
  }
  auto texture = std::make_shared<engine::render::Texture2D>(1, 1, engine::render::TextureFormat::RGB24, false);
  texture->SetImage(decoded->image);
  texture->Apply();
  loadedTex = texture;
  Instance->done = true;
  ThreadInProgress = false;
}

}  // namespace Varnok::Pano
