/*
 * Empties a picture's texture array in the way its source calls for and marks the record NotLoaded
 * before its callback runs. UnloadPicture picks the branch, the branch deals with the entries and
 * calls back, and the memory clean-up follows if asked for. Entries are cleared in the shared
 * record itself, so other holders of the same PictureData see them go. ReleasePicture is static
 * and needs neither an unloader nor the plug-in controller.
 */
#include "viewer/TextureLoading/TextureUnloader.h"

#include <malloc.h>

#include <stdexcept>

#include "engine/Engine.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/TextureLoading/ResourceTextures.h"
#include "viewer/TextureLoading/TexturePluginsController.h"

namespace Varnok::Pano {

void TextureUnloader::Start() { _texturePluginsController = engine::FindObjectOfType<TexturePluginsController>(); }

// The cached controller is tested on each call, so one destroyed since Start is also replaced by
// the singleton instance.
TexturePluginsController& TextureUnloader::Controller() {
  // An unloader used in the frame it was made in has not started yet.
  if (!engine::IsAlive(_texturePluginsController)) _texturePluginsController = TexturePluginsController::Instance();
  return *_texturePluginsController;
}

void TextureUnloader::CleanupMemory() {
  Coroutiner::UnloadUnusedAssets();
  // With 0, glibc keeps no extra free space at the top of the heap when it returns memory to the
  // system.
  malloc_trim(0);
}

// usePluginRemove matters only for a Local picture; the Resources branch ignores it. pictureData
// must not be null, since its source is read straight away.
void TextureUnloader::UnloadPicture(const std::shared_ptr<PictureData>& pictureData, PictureCallback e_onPictureUnloaded,
                                    bool cleanupMemoryAfter, bool usePluginRemove) {
  switch (pictureData->FileSource) {
    case FileSource::Local:
      UnloadPictureFromFile(pictureData, std::move(e_onPictureUnloaded), usePluginRemove);
      break;
    case FileSource::Resources:
      UnloadPictureFromResources(pictureData, std::move(e_onPictureUnloaded));
      break;
    default:
      // Thrown before an entry is touched: the picture keeps its textures and load state, and
      // neither the callback nor the clean-up runs.
      throw std::invalid_argument("Trying to unload texture with invalid FileSource in TextureData");
  }
  if (cleanupMemoryAfter) CleanupMemory();
}

void TextureUnloader::UnloadPictureFromFile(const std::shared_ptr<PictureData>& picData,
                                            PictureCallback onPictureUnloaded, bool usePluginRemove) {
  if (picData->Textures) {
    for (auto& entry : *picData->Textures) {
      if (usePluginRemove) {
        Controller().RemoveTexture(entry, picData->Mime);
      } else if (entry) {
        entry->Destroy();
      }
      // Cleared in both cases: a removed texture must not be drawn or removed again.
      entry = nullptr;
    }
  }
  picData->LoadState = LoadState::NotLoaded;
  if (onPictureUnloaded) onPictureUnloaded();
}

void TextureUnloader::ReleasePicture(const std::shared_ptr<PictureData>& picture) {
  // Null is accepted here, unlike in UnloadPicture.
  if (!picture) return;
  if (picture->Textures)
    for (auto& entry : *picture->Textures) {
      if (entry) entry->Destroy();
      entry = nullptr;
    }
  picture->LoadState = LoadState::NotLoaded;
}

void TextureUnloader::UnloadPictureFromResources(const std::shared_ptr<PictureData>& picData,
                                                 PictureCallback onPictureUnloaded) {
  if (picData->Textures) {
    for (auto& entry : *picData->Textures) {
      ResourceTextures::Unload(entry);
      entry = nullptr;
    }
  }
  picData->LoadState = LoadState::NotLoaded;
  if (onPictureUnloaded) onPictureUnloaded();
}

// Works on one handle with no picture record behind it, so no load state changes and the caller's
// own reference is not cleared.
void TextureUnloader::UnloadTexture(const TextureRef& texture, Varnok::Pano::FileSource textureSource,
                                    bool cleanupMemoryAfter) {
  switch (textureSource) {
    case FileSource::Resources:
      UnloadTextureFromResources(texture, nullptr);
      break;
    case FileSource::Local:
      UnloadTextureFromFile(texture, nullptr);
      break;
    default:
      throw std::invalid_argument("Trying to unload texture from invalid Varnok.Pano.FileSource");
  }
  if (cleanupMemoryAfter) CleanupMemory();
}

void TextureUnloader::UnloadTextureFromFile(const TextureRef& texture, PictureCallback onTextureUnloaded) {
  // Destroyed at once, where the picture paths call Destroy. A null texture is skipped, but the
  // callback still runs.
  if (texture) texture->DestroyImmediate();
  if (onTextureUnloaded) onTextureUnloaded();
}

void TextureUnloader::UnloadTextureFromResources(const TextureRef& texture, PictureCallback onTextureUnloaded) {
  ResourceTextures::Unload(texture);
  if (onTextureUnloaded) onTextureUnloaded();
}

}  // namespace Varnok::Pano
