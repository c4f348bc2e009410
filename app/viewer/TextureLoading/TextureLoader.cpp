/*
 * Routes picture and texture requests by file source to a decoder and reports through a callback
 * or a return value. File pictures go to the plug-in when asynchronous, otherwise to LoadGif or
 * LoadTextureFromFile by MIME type. The picture paths settle the record's textures and LoadState
 * before calling back, so the callback can read both. The two coroutines do the work for single
 * files and packed assets, and their synchronous variants run the same routines to the end. The
 * overloads that return a texture stand apart and report an unreadable local file by throwing.
 */
#include "viewer/TextureLoading/TextureLoader.h"

#include <chrono>
#include <stdexcept>

#include "content/WWWUtils.h"
#include "engine/Assets.h"
#include "engine/Files.h"
#include "engine/HttpClient.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/WebRequest.h"
#include "engine/image/Codec.h"
#include "engine/render/RenderTexture.h"
#include "engine/render/Renderer.h"
#include "foundation/singletons/Coroutiner.h"
#include "viewer/TextureLoading/ResourceTextures.h"
#include "viewer/TextureLoading/TexturePluginsController.h"

namespace Varnok::Pano {
namespace {

using engine::render::FilterMode;
using engine::render::Texture2D;
using engine::render::TextureFormat;
using engine::render::TextureWrapMode;

// "/pano/room.jpg" gives "room".
std::string TextureName(const std::string& path) { return engine::paths::WithoutExtension(engine::paths::FileName(path)); }

// The array of a picture, made again when a failed tiled load left none.
std::vector<TextureRef>& Entries(PictureData& picture) {
  // A picture of 6 x 1 tiles gets six null slots, so the callers' loops have entries to fill; an
  // existing array is reused whatever its length.
  if (!picture.Textures) {
    picture.Textures = std::make_shared<std::vector<TextureRef>>(static_cast<size_t>(picture.TilesCols()) *
                                                                 static_cast<size_t>(picture.TilesRows()));
  }
  return *picture.Textures;
}

}  // namespace

Texture2DRef TextureLoader::ErrorTexture() {
  auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  const uint8_t pixel[4] = {235, 0, 235, 255};
  texture->SetPixelData(pixel);
  texture->Apply(true, false);
  return texture;
}

void TextureLoader::LoadPicture(const std::shared_ptr<LoadPictureDataRequest>& request, PictureCallback onPictureLoaded) {
  switch (request->PictureData->FileSource) {
    case FileSource::Local:
      LoadPictureFromFile(request, std::move(onPictureLoaded));
      return;
    case FileSource::Resources:
      LoadPictureFromResources(request, std::move(onPictureLoaded));
      return;
    case FileSource::Remote:
      throw std::invalid_argument("Trying to load PictureData with invalid FileSource");
  }
  // Reached only by a value outside the three cases, since each of them returns or throws.
  throw std::out_of_range("Specified argument was out of the range of valid values. (Parameter 'FileSource')");
}

void TextureLoader::LoadPictureFromFile(const std::shared_ptr<LoadPictureDataRequest>& request,
                                        PictureCallback onPictureLoaded) {
  // The completions below capture this shared pointer, which keeps the record alive until they
  // run, even if the caller has dropped the request by then.
  auto picture = request->PictureData;
  // Tested before the MIME type, so an asynchronous GIF goes to the plug-in and never reaches
  // LoadGif.
  if (request->IsOperationAsync) {
    TextureLoadSettings settings(request->IsOperationAsync, request->UseMipmaps, request->CleanupMemoryAfter,
                                 request->AnisoLevel, picture->TilesCols(), picture->TilesRows(), request->FilterMode,
                                 picture->Mime);
    LoadTilledTextureFromFile(picture->FilePath, settings, MakeCallback<TexturesCallback>([picture, onPictureLoaded](const TextureArray& textures) {
      // A load that was given up writes null over the old array; Entries makes a new one if the
      // record is later loaded by another path.
      picture->Textures = textures;
      picture->LoadState = textures ? LoadState::Loaded : LoadState::Failed;
      if (onPictureLoaded) onPictureLoaded();
    }));
    return;
  }
  if (picture->Mime == "image/gif") {
    LoadGif(request, std::move(onPictureLoaded));
    return;
  }
  LoadTextureFromFile(
      picture->FilePath, false, request->UseMipmaps, request->CleanupMemoryAfter, request->FilterMode,
      request->AnisoLevel,
      MakeCallback<TextureCallback>([picture, onPictureLoaded](const Texture2DRef& texture) {
        // Every entry shares the one decoded texture. After a failed decode the entries all become
        // null, so nothing from an earlier load remains in the record.
        for (auto& entry : Entries(*picture)) entry = texture;
        // A 1 x 1 result marks the picture Failed although its texture is already in the entries;
        // 2 x 2 is the smallest that passes. Failed therefore does not imply null entries.
        const bool usable = texture && texture->Width() >= 2 && texture->Height() >= 2;
        picture->LoadState = usable ? LoadState::Loaded : LoadState::Failed;
        if (onPictureLoaded) onPictureLoaded();
      }),
      picture->Mime);
}

void TextureLoader::LoadPictureFromResources(const std::shared_ptr<LoadPictureDataRequest>& request,
                                             PictureCallback onPictureLoaded) {
  auto picture = request->PictureData;
  LoadTextureFromResources(
      picture->FilePath,
      MakeCallback<TextureCallback>([picture, onPictureLoaded](const Texture2DRef& texture) {
        // ErrorTexture is called inside the loop, so each entry gets a placeholder of its own,
        // whereas a found asset is shared by all entries.
        for (auto& entry : Entries(*picture)) entry = texture ? TextureRef(texture) : TextureRef(ErrorTexture());
        picture->LoadState = LoadState::Loaded;
        if (onPictureLoaded) onPictureLoaded();
      }),
      request->IsOperationAsync);
}

void TextureLoader::LoadTilledTextureFromFile(const std::string& filepath, const TextureLoadSettings& settings,
                                              TexturesCallback onTexturesLoaded) {
  TexturePluginsController::Instance()->LoadTextures(filepath, settings, std::move(onTexturesLoaded));
}

void TextureLoader::LoadGif(const std::shared_ptr<LoadPictureDataRequest>& request, PictureCallback onPictureLoaded) {
  auto picture = request->PictureData;
  auto bytes = engine::files::ReadAllBytes(picture->FilePath);
  // A file that cannot be read throws before LoadState or the callback is touched, while bytes
  // that do not decode complete normally as Failed. Callers have to handle both.
  if (!bytes) throw std::runtime_error("Could not find file '" + picture->FilePath + "'.");
  auto decoded = engine::image::DecodeGifFirstFrame(*bytes);
  if (!decoded) {
    engine::Log::Warning("GIF " + picture->FileName() + " not decoded: " + decoded.error);
    picture->LoadState = LoadState::Failed;
    if (onPictureLoaded) onPictureLoaded();
    return;
  }
  auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGBA32, false);
  texture->SetImage(decoded.image);
  texture->SetFilterMode(request->FilterMode);
  texture->SetWrapMode(TextureWrapMode::Clamp);
  texture->Apply(false, true);
  picture->LoadState = LoadState::Loaded;
  picture->SetTexture(texture);
  if (onPictureLoaded) onPictureLoaded();
}

void TextureLoader::LoadTextureFromFile(const std::string& texturePath, bool async, bool useMipmaps,
                                        bool cleanupMemoryAfter, FilterMode filterMode, int32_t anisoLevel,
                                        TextureCallback e_onTextureLoaded, const std::string& mime) {
  // The cleanup flag matters only on the synchronous branch, where the routine releases unused
  // assets ahead of the decode; the plug-in call does not receive it.
  if (async) {
    TexturePluginsController::Instance()->LoadTexture(texturePath, mime, useMipmaps, filterMode, anisoLevel,
                                                      std::move(e_onTextureLoaded));
    return;
  }
  // The callback has already run when this returns.
  RunCoroutineSynchronously(LoadTextureFromFileCoroutine(texturePath, useMipmaps, cleanupMemoryAfter, filterMode,
                                                         anisoLevel, std::move(e_onTextureLoaded)));
}

void TextureLoader::LoadTextureFromResources(const std::string& texturePath, TextureCallback e_onTextureLoaded,
                                             bool async) {
  auto routine = LoadTextureFromResourcesCoroutine(texturePath, std::move(e_onTextureLoaded));
  if (async) {
    StartCoroutine(std::move(routine));
  } else {
    RunCoroutineSynchronously(std::move(routine));
  }
}

// The parameters are taken by value because the routine can suspend and outlive the caller's
// arguments; a reference could dangle after the first co_await.
engine::Routine TextureLoader::LoadTextureFromFileCoroutine(std::string texturePath, bool useMipmaps,
                                                            bool cleanupMemoryBefore, FilterMode filterMode,
                                                            int32_t anisoLevel, TextureCallback e_onTextureLoaded) {
  // The routine's only wait. It comes before the file is read, so the release happens while
  // neither the file's bytes nor the new texture are in memory yet.
  if (cleanupMemoryBefore) co_await engine::Resources::UnloadUnusedAssets();

  Texture2DRef texture;
  if (auto bytes = engine::files::ReadAllBytes(texturePath)) {
    texture = std::make_shared<Texture2D>(256, 256, TextureFormat::RGB24, useMipmaps);
    texture->SetWrapMode(TextureWrapMode::Clamp);
    texture->SetAnisoLevel(anisoLevel);
    texture->SetFilterMode(filterMode);
    const std::string error = texture->LoadImage(*bytes);
    if (error.empty()) {
      texture->SetName(TextureName(texturePath));
      // The second argument gives up the CPU copy after the upload, so later pixel access has to
      // go through GetReadableTexture.
      texture->Apply(false, true);
    } else {
      engine::Log::Warning("Picture " + engine::paths::FileName(texturePath) + " not decoded: " + error);
      // The half-made texture is destroyed at once and replaced by null, so the callback sees bad
      // data and a missing file the same way.
      texture->DestroyImmediate();
      texture = nullptr;
    }
  } else {
    engine::Log::Warning("Picture file not found: " + texturePath);
  }
  // Success, bad data and a missing file all end here, so a subscribed caller hears back in each
  // of these cases.
  if (e_onTextureLoaded) e_onTextureLoaded(texture);
}

engine::Routine TextureLoader::LoadTextureFromResourcesCoroutine(std::string texturePath,
                                                                 TextureCallback e_onTextureLoaded) {
  auto request = ResourceTextures::LoadAsync(texturePath);
  // The asset field has its final value only once the operation is done; reading it earlier would
  // look like a missing asset.
  co_await request->operation;
  if (request->asset) request->asset->SetName(TextureName(texturePath));
  if (e_onTextureLoaded) e_onTextureLoaded(request->asset);
}

void TextureLoader::RunCoroutineSynchronously(engine::Routine routine) { engine::RunSynchronously(std::move(routine)); }

Texture2DRef TextureLoader::LoadTexture(const std::string& texturePath, Varnok::Pano::FileSource fileSource,
                                        bool useMipmaps, FilterMode filterMode) {
  // The mip-map and filter arguments affect local files only; a packed asset keeps the settings
  // ResourceTextures made it with.
  switch (fileSource) {
    case FileSource::Resources:
      return ResourceTextures::Load(texturePath);
    case FileSource::Local:
      return LoadTextureFromFile(texturePath, useMipmaps, filterMode);
    default:
      throw std::invalid_argument("Trying to load texture from invalid Varnok.Pano.FileSource");
  }
}

Texture2DRef TextureLoader::LoadTextureFromFile(const std::string& texturePath, bool useMipmaps, FilterMode filterMode) {
  std::string address = FILE_PROTOCOL_PREFIX + texturePath;
  WWWUtils::EnsureValidPath(address);
  auto request = engine::http::WebRequest::Get(address);
  request->Send();
  // Blocks the calling thread for up to one minute. A request still unfinished then fails the
  // Success test and is reported as "timed out"; one that finished with a failure supplies its own
  // error text.
  engine::http::Client::Instance().PollUntilDone(*request, std::chrono::minutes(1));
  if (request->GetResult() != engine::http::Result::Success) {
    throw std::runtime_error("Cannot read " + engine::paths::FileName(texturePath) + ": " +
                             (request->IsDone() ? request->Error() : std::string("timed out")));
  }
  auto texture = std::make_shared<Texture2D>(1, 1, TextureFormat::RGB24, useMipmaps);
  const std::string error = texture->LoadImage(request->Data());
  // Gives up this reference to the request, and with it the file's bytes unless something else
  // holds them, before the upload and the release of unused assets.
  request.reset();
  if (!error.empty()) {
    // The caller never receives this texture when the call throws, so it is destroyed here first.
    texture->DestroyImmediate();
    throw std::runtime_error("Cannot decode " + engine::paths::FileName(texturePath) + ": " + error);
  }
  texture->SetFilterMode(filterMode);
  texture->Apply(false, true);
  // Unused assets are released after the load here, whereas LoadTextureFromFileCoroutine does it
  // before decoding.
  Coroutiner::UnloadUnusedAssets();
  texture->SetName(TextureName(texturePath));
  return texture;
}

void TextureLoader::LoadTexture(const std::shared_ptr<ContentData>& textureData, bool async, bool useMipmaps,
                                bool cleanupMemoryAfter, FilterMode filterMode, int32_t anisoLevel,
                                TextureCallback e_onTextureLoaded) {
  // GIFs get no branch of their own here, unlike in LoadPictureFromFile; the MIME type is passed
  // along and used only when the load goes to the plug-in.
  switch (textureData->FileSource) {
    case FileSource::Local:
      LoadTextureFromFile(textureData->FilePath, async, useMipmaps, cleanupMemoryAfter, filterMode, anisoLevel,
                          std::move(e_onTextureLoaded), textureData->Mime);
      return;
    case FileSource::Resources:
      LoadTextureFromResources(textureData->FilePath, std::move(e_onTextureLoaded), async);
      return;
    case FileSource::Remote:
      throw std::invalid_argument("Trying to load texture with invalid FileSource in TextureData");
  }
}

Texture2DRef TextureLoader::GetReadableTexture(const TextureRef& tex) {
  auto* renderer = engine::render::Renderer::Current();
  if (!tex || !renderer) return nullptr;
  auto target = std::make_shared<engine::render::RenderTexture>(tex->Width(), tex->Height(), 0);
  // Drawing on the GPU and reading the target back also works for textures whose CPU copy was
  // dropped at upload.
  renderer->Blit(*tex, target.get());
  // The pixels are copied out before the target is destroyed on the next line; the order matters.
  const engine::image::Image pixels = target->ReadPixels();
  target->DestroyImmediate();
  auto readable = std::make_shared<Texture2D>(tex->Width(), tex->Height(), TextureFormat::RGBA32, false);
  // An empty read-back still yields a texture of the source's size rather than null, so a non-null
  // result does not prove that pixels were copied.
  if (!pixels.Empty()) readable->SetImage(pixels);
  readable->Apply();
  return readable;
}

}  // namespace Varnok::Pano
