#pragma once
// Releases the textures of picture records. Singleton scene component; main thread only.
// Unloading always ends NotLoaded with every entry cleared (a missing array counts as
// empty); the optional clean-up (release of unused assets and a memory trim) runs after
// the callback.
#include <memory>

#include "foundation/singletons/SingletonBasis.h"
#include "viewer/TextureLoading/TextureCallbacks.h"
#include "viewer/content_model/PictureData.h"

namespace Varnok::Pano {

class TexturePluginsController;

class TextureUnloader : public MonoSingleton<TextureUnloader> {
 public:
  void Start() override;

  // Local: UnloadPictureFromFile; Resources: UnloadPictureFromResources; Remote throws
  // "Trying to unload texture with invalid FileSource in TextureData".
  void UnloadPicture(const std::shared_ptr<PictureData>& pictureData, PictureCallback e_onPictureUnloaded,
                     bool cleanupMemoryAfter, bool usePluginRemove);
  // usePluginRemove: each GPU texture is queued for removal by the plug-in and its texture
  // object destroyed; otherwise the texture object is destroyed at the end of the frame.
  void UnloadPictureFromFile(const std::shared_ptr<PictureData>& picData, PictureCallback onPictureUnloaded,
                             bool usePluginRemove);
  void UnloadPictureFromResources(const std::shared_ptr<PictureData>& picData, PictureCallback onPictureUnloaded);

  // For an owner that goes with its scene, when the unloader may have gone already: the
  // picture's texture objects are destroyed at the end of the frame (a Local or Resources
  // picture alike, no plug-in removal, no clean-up) and it ends NotLoaded.
  static void ReleasePicture(const std::shared_ptr<PictureData>& picture);

  // Not called in this system.
  void UnloadTexture(const TextureRef& texture, Varnok::Pano::FileSource textureSource, bool cleanupMemoryAfter);
  void UnloadTextureFromFile(const TextureRef& texture, PictureCallback onTextureUnloaded);
  void UnloadTextureFromResources(const TextureRef& texture, PictureCallback onTextureUnloaded);

  // Looked up among the scene's components when the unloader starts.
  std::shared_ptr<TexturePluginsController> _texturePluginsController;

 private:
  TexturePluginsController& Controller();
  static void CleanupMemory();
};

}  // namespace Varnok::Pano
