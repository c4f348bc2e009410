/*
 * Keeps a texture's pixels on the CPU and hands them to the renderer core as queued work. The
 * pixel setters only replace the CPU buffer; Apply creates the GPU handle on first use and queues
 * the upload. A texture can instead wrap an external GL name, which drops the CPU buffer and makes
 * the setters and Apply refuse. Handle, alive flag and pending flag sit in a shared record that
 * deferred destruction also holds. The core is held weakly, so each use locks it and copes with
 * its absence.
 */
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

#include "engine/ThreadPool.h"
#include "RendererCore.h"
#include "engine/Log.h"
#include "engine/image/Codec.h"

namespace engine::render {
namespace {

void CheckSize(int width, int height) {
  if (width <= 0 || height <= 0) throw std::invalid_argument("texture size must be positive");
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

}  // namespace

// ---- Texture -------------------------------------------------------------------------

Texture::Texture(int width, int height, bool mipChain, Renderer* renderer)
    : width_(width), height_(height), record_(std::make_shared<detail::TextureRecord>()) {
  // Throws before Texture2D's own members are built, so a negative size never reaches the buffer
  // size computation, where the cast to size_t would make it huge.
  CheckSize(width, height);
  sampler_.mipChain = mipChain;
  if (Renderer* owner = renderer ? renderer : Renderer::Current()) core_ = owner->Core();
}

// GPU objects are not released here: see Destroy().
Texture::~Texture() = default;

std::shared_ptr<detail::RendererCore> Texture::LockCore() const { return core_.lock(); }

int Texture::MipmapCount() const {
  if (!sampler_.mipChain) return 1;
  int levels = 1;
  // Halves the longer side, rounding down, until it reaches 1: 256x64 gives 9 levels, and 5x3
  // gives 3 (5, 2, 1).
  for (int size = std::max(width_, height_); size > 1; size /= 2) ++levels;
  return levels;
}

void Texture::SetFilterMode(FilterMode mode) {
  sampler_.filter = mode;
  sampler_.filterSet = true;
  PushSampler();
}

void Texture::SetWrapMode(TextureWrapMode mode) {
  sampler_.wrap = mode;
  sampler_.wrapSet = true;
  PushSampler();
}

void Texture::SetAnisoLevel(int level) {
  sampler_.aniso = std::max(level, 0);
  sampler_.anisoSet = true;
  PushSampler();
}

void Texture::PushSampler() {
  // Without a handle there is nothing to update yet; the settings wait in sampler_ and go along
  // with the first upload or SetExternal.
  if (!record_->handle) return;
  if (auto core = LockCore()) core->QueueSampler(record_->handle, sampler_, external_);
}

int32_t Texture::NativeHandle() const {
  // An external name is returned as it was given, even when the core is gone. An owned texture
  // answers 0 until Apply has made its handle.
  if (external_) return externalName_;
  auto core = LockCore();
  if (!core || !record_->handle) return 0;
  return static_cast<int32_t>(core->WaitGlName(record_->handle));
}

uint32_t Texture::GpuHandle() const { return record_->handle; }

bool Texture::IsAlive() const { return record_->alive; }

void Texture::Destroy() {
  if (!record_->alive || record_->destroyPending) return;
  auto core = LockCore();
  // With no core left to defer to, the record is closed at once.
  if (!core) {
    DestroyImmediate();
    return;
  }
  // Makes a second Destroy a no-op. The alive flag is not touched here, so a pending destroy does
  // not by itself turn IsAlive false.
  record_->destroyPending = true;
  // Passes the record rather than the texture, so the request stays valid if this object goes away
  // first.
  core->DeferDestroy(record_);
}

void Texture::DestroyImmediate() {
  if (!record_->alive) return;
  // Cleared first and never set again here, so the handle is released at most once through this
  // path.
  record_->alive = false;
  if (record_->handle) {
    if (auto core = LockCore()) core->QueueRelease(record_->handle);
    record_->handle = 0;
  }
}

// ---- Texture2D -----------------------------------------------------------------------

Texture2D::Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear, Renderer* renderer)
    : Texture(width, height, mipChain, renderer),
      format_(format),
      linear_(linear),
      pixels_(std::make_shared<std::vector<uint8_t>>(
          static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerPixel(format), 0)) {}

Texture2D::Texture2D(ExternalTag, int width, int height, TextureFormat format, bool mipChain, bool linear,
                     Renderer* renderer)
    : Texture(width, height, mipChain, renderer), format_(format), linear_(linear) {}

std::shared_ptr<Texture2D> Texture2D::CreateExternalTexture(int width, int height, TextureFormat format, bool mipChain,
                                                            bool linear, int32_t nativeTexture, Renderer* renderer) {
  std::shared_ptr<Texture2D> texture(new Texture2D(ExternalTag{}, width, height, format, mipChain, linear, renderer));
  texture->UpdateExternalTexture(nativeTexture);
  return texture;
}

// Turns an owned texture into a wrapper, or points an existing wrapper at another GL name. A
// wrapper keeps its handle, so whoever holds that handle sees the new name.
void Texture2D::UpdateExternalTexture(int32_t nativeTexture) {
  if (!record_->alive) {
    Log::Error("UpdateExternalTexture on destroyed texture " + Quoted(name_));
    return;
  }
  auto core = LockCore();
  if (core && record_->handle && !external_) {
    // The owned GL texture goes; the handle starts again as a wrapper.
    core->QueueRelease(record_->handle);
    record_->handle = 0;
  }
  external_ = true;
  externalName_ = nativeTexture;
  pixels_.reset();
  // Without a core the name is only stored, and NativeHandle still returns it.
  if (!core) return;
  if (!record_->handle) record_->handle = core->NewHandle(name_);
  core->SetExternal(record_->handle, static_cast<GLuint>(nativeTexture), sampler_);
}

// Replaces the CPU side with a zeroed buffer of the new size. The handle stays, and the GPU sees
// the change only at the next Apply. A bad size throws before any member changes.
void Texture2D::Reinitialize(int width, int height, TextureFormat format, bool mipChain) {
  CheckSize(width, height);
  if (external_) {
    Log::Error("Reinitialize on external texture " + Quoted(name_));
    return;
  }
  width_ = width;
  height_ = height;
  format_ = format;
  sampler_.mipChain = mipChain;
  pixels_ = std::make_shared<std::vector<uint8_t>>(
      static_cast<size_t>(width) * static_cast<size_t>(height) * BytesPerPixel(format), 0);
}

bool Texture2D::SetPixelData(std::span<const uint8_t> data) {
  if (external_) {
    Log::Error("SetPixelData on external texture " + Quoted(name_));
    return false;
  }
  // The length must match exactly: 4x2 at 4 bytes per pixel takes 32 bytes. A refused call leaves
  // the old pixels in place.
  const size_t expected = static_cast<size_t>(width_) * static_cast<size_t>(height_) * BytesPerPixel(format_);
  if (data.size() != expected) {
    Log::Error("SetPixelData on texture " + Quoted(name_) + ": " + std::to_string(data.size()) + " bytes given, " +
               std::to_string(expected) + " needed");
    return false;
  }
  // A new buffer is made instead of writing into the old one, which a queued upload may still
  // share.
  pixels_ = std::make_shared<std::vector<uint8_t>>(data.begin(), data.end());
  return true;
}

bool Texture2D::AdoptPixelData(std::shared_ptr<const std::vector<uint8_t>> data) {
  if (external_) {
    Log::Error("AdoptPixelData on external texture " + Quoted(name_));
    return false;
  }
  const size_t expected = static_cast<size_t>(width_) * static_cast<size_t>(height_) * BytesPerPixel(format_);
  if (!data || data->size() != expected) {
    Log::Error("AdoptPixelData on texture " + Quoted(name_) + ": " + std::to_string(data ? data->size() : 0) +
               " bytes given, " + std::to_string(expected) + " needed");
    return false;
  }
  // Shares the caller's vector without copying it, so its contents must stay unchanged while the
  // texture or an upload uses them.
  pixels_ = std::move(data);
  return true;
}

bool Texture2D::SetImage(const image::Image& picture) {
  if (external_ || !picture.Valid() || picture.Empty()) {
    Log::Error("SetImage on texture " + Quoted(name_) + ": " + (external_ ? "external texture" : "invalid picture"));
    return false;
  }
  width_ = picture.width;
  height_ = picture.height;
  format_ = picture.channels == 3 ? TextureFormat::RGB24 : TextureFormat::RGBA32;
  auto pixels = std::make_shared<std::vector<uint8_t>>(picture.pixels.size());
  const size_t row = picture.RowBytes();
  for (int y = 0; y < picture.height; ++y) {
    // Flips the picture vertically: with height 3, texture row 0 takes picture row 2 and row 2
    // takes picture row 0.
    std::memcpy(pixels->data() + static_cast<size_t>(y) * row, picture.At(0, picture.height - 1 - y), row);
  }
  pixels_ = std::move(pixels);
  return true;
}

// Returns an error text, or an empty string on success. The texture takes on the picture's size
// and format, and Apply is still needed to upload it.
std::string Texture2D::LoadImage(std::span<const uint8_t> fileBytes) {
  image::DecodeResult decoded = image::Decode(fileBytes);
  if (!decoded) return decoded.error;
  if (!SetImage(decoded.image)) return "the texture cannot take the picture";
  return {};
}

// The span does not own the bytes; it can dangle once a setter replaces the buffer or Apply drops
// it.
std::span<const uint8_t> Texture2D::GetPixelData() const {
  if (!pixels_) return {};
  return {pixels_->data(), pixels_->size()};
}

void Texture2D::Apply(bool updateMipmaps, bool makeNoLongerReadable) {
  ENGINE_ASSERT_MAIN_THREAD("Texture2D::Apply");
  if (!record_->alive) {
    Log::Error("Apply on destroyed texture " + Quoted(name_));
    return;
  }
  if (external_ || !pixels_) {
    Log::Error("Apply on texture " + Quoted(name_) + ", which has no CPU pixels");
    return;
  }
  if (auto core = LockCore()) {
    if (!record_->handle) {
      record_->handle = core->NewHandle(name_);
    } else {
      core->SetLabel(record_->handle, name_);
    }
    detail::UploadJob job;
    job.width = width_;
    job.height = height_;
    job.format = format_;
    job.updateMipmaps = updateMipmaps;
    // The job shares the buffer, so dropping or replacing pixels_ afterwards does not disturb the
    // upload.
    job.pixels = pixels_;
    job.sampler = sampler_;
    core->QueueUpload(record_->handle, std::move(job));
  }
  // From here GetPixelData is empty and Apply refuses until new pixels are set.
  if (makeNoLongerReadable) pixels_.reset();
}

}  // namespace engine::render
