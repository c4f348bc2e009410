/*
 * Resolves an asset path to a file, decodes it and turns the pixels into an engine texture. Both
 * loads build the texture in MakeAsset; the asynchronous one decodes on the pool and posts the
 * texture work back to the main thread. A failure at any of these steps leaves a null texture.
 */
#include "viewer/TextureLoading/ResourceTextures.h"

#include "engine/Assets.h"
#include "engine/ThreadPool.h"
#include "engine/image/Codec.h"

namespace Varnok::Pano {
namespace {

Texture2DRef MakeAsset(const engine::image::Image& picture) {
  auto texture = std::make_shared<engine::render::Texture2D>(1, 1, engine::render::TextureFormat::RGBA32, false);
  if (!texture->SetImage(picture)) return nullptr;
  texture->Apply(false, true);
  return texture;
}

}  // namespace

std::shared_ptr<ResourceTextureRequest> ResourceTextures::LoadAsync(const std::string& path) {
  auto request = std::make_shared<ResourceTextureRequest>();
  auto file = engine::Resources::ResolvePath(path);
  if (!file) {
    // An unresolved path completes at once, so a waiter still finishes and finds a null asset.
    request->operation->SetDone();
    return request;
  }
  engine::ThreadPool::Shared().Submit([request, file = *file] {
    auto decoded = std::make_shared<engine::image::DecodeResult>(engine::image::DecodeFile(file));
    engine::MainThread::Post([request, decoded] {
      // The asset is stored before SetDone, so whoever waits on the operation sees the final
      // value.
      if (decoded->ok()) request->asset = MakeAsset(decoded->image);
      request->operation->SetDone();
    });
  });
  return request;
}

Texture2DRef ResourceTextures::Load(const std::string& path) {
  auto file = engine::Resources::ResolvePath(path);
  if (!file) return nullptr;
  auto decoded = engine::image::DecodeFile(*file);
  return decoded.ok() ? MakeAsset(decoded.image) : nullptr;
}

void ResourceTextures::Unload(const TextureRef& asset) {
  if (asset) asset->Destroy();
}

}  // namespace Varnok::Pano
