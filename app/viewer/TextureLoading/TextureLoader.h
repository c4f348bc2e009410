#pragma once
// Turns picture records into textures: from a file on the device (decoded within the call,
// or cut into tiles by the texture plug-in in a later frame), from an asset packed with the
// app, or as the first frame of a GIF. Singleton scene component; main thread only.
//
// Completions: synchronous loads complete within the call, tiled and asynchronous asset
// loads in a later frame. A picture ends Loaded when textures arrived and Failed when no
// usable texture came: a missing or undecodable file, a decoded picture narrower or lower
// than 2 pixels, a tiled load given up. Tiles the plug-in could not make (too large, out of
// memory) and missing assets become ErrorTexture and still count as Loaded.
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "foundation/singletons/SingletonBasis.h"
#include "viewer/TextureLoading/LoadPictureDataRequest.h"
#include "viewer/TextureLoading/TextureCallbacks.h"
#include "viewer/TextureLoading/TextureLoadSettings.h"
#include "viewer/content_model/ContentData.h"

namespace Varnok::Pano {

class TextureLoader : public MonoSingleton<TextureLoader> {
 public:
  static inline const std::string FILE_PROTOCOL_PREFIX = "file://";

  // A new 1 x 1 RGBA texture on every call, pixel (235, 0, 235, 255), uploaded, readable.
  static Texture2DRef ErrorTexture();

  // By the picture's file source. Remote throws "Trying to load PictureData with invalid
  // FileSource"; any other unknown value throws std::out_of_range.
  void LoadPicture(const std::shared_ptr<LoadPictureDataRequest>& request, PictureCallback onPictureLoaded);
  // Tiled through the plug-in when IsOperationAsync (whatever the MIME type); else a GIF's
  // first frame for "image/gif"; else decoded within the call into every entry.
  void LoadPictureFromFile(const std::shared_ptr<LoadPictureDataRequest>& request, PictureCallback onPictureLoaded);
  // The asset (or one ErrorTexture per entry when none) into every entry; always Loaded.
  void LoadPictureFromResources(const std::shared_ptr<LoadPictureDataRequest>& request, PictureCallback onPictureLoaded);
  void LoadTilledTextureFromFile(const std::string& filepath, const TextureLoadSettings& settings,
                                 TexturesCallback onTexturesLoaded);
  // Entry 0 only. A file that cannot be read throws.
  void LoadGif(const std::shared_ptr<LoadPictureDataRequest>& request, PictureCallback onPictureLoaded);

  // async: one texture through the plug-in; else LoadTextureFromFileCoroutine run to its
  // end within the call.
  void LoadTextureFromFile(const std::string& texturePath, bool async, bool useMipmaps, bool cleanupMemoryAfter,
                           engine::render::FilterMode filterMode, int32_t anisoLevel, TextureCallback e_onTextureLoaded,
                           const std::string& mime);
  // As a per-frame routine on the loader's object when async, else within the call.
  void LoadTextureFromResources(const std::string& texturePath, TextureCallback e_onTextureLoaded, bool async);

  // Decodes a JPEG or PNG file on the main thread into an RGB24 (or RGBA32) texture named
  // after the file, clamped, uploaded without its CPU copy. With cleanupMemoryBefore the
  // release of unused assets runs first. Delivers none when the file is missing or cannot
  // be decoded.
  static engine::Routine LoadTextureFromFileCoroutine(std::string texturePath, bool useMipmaps, bool cleanupMemoryBefore,
                                                      engine::render::FilterMode filterMode, int32_t anisoLevel,
                                                      TextureCallback e_onTextureLoaded);
  // The texture asset at texturePath, named after its file, or none.
  static engine::Routine LoadTextureFromResourcesCoroutine(std::string texturePath, TextureCallback e_onTextureLoaded);
  static void RunCoroutineSynchronously(engine::Routine routine);

  // Synchronous, returning the texture: Resources gives the asset (none when absent);
  // Local reads the file through the web-request client, blocking; any other source throws.
  Texture2DRef LoadTexture(const std::string& texturePath, Varnok::Pano::FileSource fileSource, bool useMipmaps,
                           engine::render::FilterMode filterMode);
  // Throws when the file cannot be read or decoded.
  Texture2DRef LoadTextureFromFile(const std::string& texturePath, bool useMipmaps,
                                   engine::render::FilterMode filterMode);

  // Not called in this system.
  void LoadTexture(const std::shared_ptr<ContentData>& textureData, bool async, bool useMipmaps, bool cleanupMemoryAfter,
                   engine::render::FilterMode filterMode, int32_t anisoLevel, TextureCallback e_onTextureLoaded);
  // A readable copy (RGBA32) drawn through a temporary render target; none without a renderer.
  static Texture2DRef GetReadableTexture(const TextureRef& tex);
};

}  // namespace Varnok::Pano
