#pragma once
// Callback types of the texture loader and the texture plug-ins. All run on the main thread.
#include <memory>

#include "engine/Delegate.h"
#include "engine/render/Texture.h"
#include "viewer/content_model/PictureData.h"

namespace Varnok::Pano {

using Texture2DRef = std::shared_ptr<engine::render::Texture2D>;
// One texture, or none.
using TextureCallback = engine::Delegate<void(const Texture2DRef&)>;
// One texture per tile, or none.
using TexturesCallback = engine::Delegate<void(const TextureArray&)>;
using PictureCallback = engine::Delegate<void()>;

// A callback delegate with one subscription: MakeCallback<TexturesCallback>([](auto&) {...}).
template <class D, class F>
D MakeCallback(F f) {
  D d;
  d += std::move(f);
  return d;
}

// Adapts a one-texture callback to a tiled load of one tile: it gets the first texture.
inline TexturesCallback FirstTextureOf(TextureCallback onTexture) {
  return MakeCallback<TexturesCallback>([onTexture](const TextureArray& textures) {
    if (!onTexture) return;
    Texture2DRef first;
    if (textures && !textures->empty()) first = std::dynamic_pointer_cast<engine::render::Texture2D>((*textures)[0]);
    onTexture(first);
  });
}

}  // namespace Varnok::Pano
