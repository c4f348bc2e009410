#pragma once
// Textures: a main-thread object with the texture's settings (and, for Texture2D, its CPU
// pixels), plus a GPU handle owned by the renderer.
//
// Contract:
// - Main thread only. A texture belongs to the renderer that was Renderer::Current() when it
//   was made; made without one, it stays CPU-only (uploads only drop the CPU copy when
//   asked) and Destroy() takes effect at once.
// - Pixel rows are stored bottom row first: row 0 is texture coordinate v = 0. SetImage and
//   LoadImage take pictures top row first (as decoded) and flip them.
// - Destroy() releases the GPU handle at the renderer's next EndFrame(); IsAlive() stays
//   true until then. DestroyImmediate() releases it now. Dropping the last reference without
//   either leaks the handle until Renderer::Shutdown(), which reports it.
// - External textures wrap a GL texture name made elsewhere (a native library) without
//   copying; the renderer never deletes that name. Only the settings that were set on the
//   wrapper (filter, wrap, anisotropy) are applied to the native texture.
// - Colour: the linear flag is recorded for shaders; pixels are sampled as stored (gamma
//   colour space), so no sRGB conversion happens on upload or read.
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "engine/image/Image.h"
#include "engine/render/RenderTypes.h"

namespace engine::render {

class Renderer;
namespace detail {
class RendererCore;
struct TextureRecord;
}  // namespace detail

class Texture {
 public:
  virtual ~Texture();
  Texture(const Texture&) = delete;
  Texture& operator=(const Texture&) = delete;

  int Width() const { return width_; }
  int Height() const { return height_; }
  const std::string& Name() const { return name_; }
  void SetName(std::string name) { name_ = std::move(name); }

  FilterMode GetFilterMode() const { return sampler_.filter; }
  void SetFilterMode(FilterMode mode);
  TextureWrapMode GetWrapMode() const { return sampler_.wrap; }
  void SetWrapMode(TextureWrapMode mode);
  // 0 and 1 mean off; higher values are capped by the device.
  int GetAnisoLevel() const { return sampler_.aniso; }
  void SetAnisoLevel(int level);
  bool HasMipChain() const { return sampler_.mipChain; }
  int MipmapCount() const;

  // Native GL texture name as a 32-bit integer; 0 while nothing is on the GPU. May wait
  // for the render thread to create it.
  int32_t NativeHandle() const;

  bool IsAlive() const;
  void Destroy();
  void DestroyImmediate();

  // Identity of the GPU handle (0: none); see Renderer::GlTextureOnRenderThread.
  uint32_t GpuHandle() const;

  struct SamplerState {
    FilterMode filter = FilterMode::Bilinear;
    TextureWrapMode wrap = TextureWrapMode::Repeat;
    int aniso = 1;
    bool mipChain = false;
    // Which of filter, wrap and aniso were set explicitly (applied to external textures).
    bool filterSet = false, wrapSet = false, anisoSet = false;
  };

 protected:
  Texture(int width, int height, bool mipChain, Renderer* renderer);
  std::shared_ptr<detail::RendererCore> LockCore() const;
  // Sends the sampler state to the GPU object, when there is one.
  void PushSampler();

  int width_;
  int height_;
  std::string name_;
  SamplerState sampler_;
  // An external texture wraps externalName_ and owns no GL name.
  bool external_ = false;
  int32_t externalName_ = 0;
  std::weak_ptr<detail::RendererCore> core_;
  std::shared_ptr<detail::TextureRecord> record_;
};

class Texture2D final : public Texture {
 public:
  // A black, readable texture. mipChain: a full chain of mip levels on the GPU.
  Texture2D(int width, int height, TextureFormat format, bool mipChain, bool linear = false,
            Renderer* renderer = nullptr);
  // Wraps an existing native texture name (no copy, not readable).
  static std::shared_ptr<Texture2D> CreateExternalTexture(int width, int height, TextureFormat format, bool mipChain,
                                                          bool linear, int32_t nativeTexture,
                                                          Renderer* renderer = nullptr);
  // Points this texture at another native texture name. An owned GPU texture is released.
  void UpdateExternalTexture(int32_t nativeTexture);

  TextureFormat Format() const { return format_; }
  bool IsLinear() const { return linear_; }
  bool IsExternal() const { return external_; }
  // CPU pixels present (false after an upload that dropped them, and for external textures).
  bool IsReadable() const { return pixels_ != nullptr; }

  // New size, format and mip flag; pixels become black and readable.
  void Reinitialize(int width, int height, TextureFormat format, bool mipChain);
  // Level-0 pixels, bottom row first; the size must be width x height x bytes per pixel.
  // False (and logged) on a size mismatch or for an external texture.
  bool SetPixelData(std::span<const uint8_t> data);
  // The same without a copy: the texture shares the buffer, which nobody may change
  // afterwards (a decoder hands over whole frames this way).
  bool AdoptPixelData(std::shared_ptr<const std::vector<uint8_t>> data);
  // Takes the picture's size and format (3 channels: RGB24, 4: RGBA32), keeps the mip flag.
  bool SetImage(const image::Image& picture);
  // Decodes a JPEG, PNG or GIF file's bytes into the texture (SetImage). Empty text on
  // success; on failure the error, and the texture is unchanged.
  std::string LoadImage(std::span<const uint8_t> fileBytes);
  // Level-0 pixels, bottom row first; empty when not readable.
  std::span<const uint8_t> GetPixelData() const;

  // Sends the pixels to the GPU (queued). updateMipmaps false keeps existing mip levels,
  // but levels that never had data are generated so the texture is complete.
  // makeNoLongerReadable drops the CPU copy. Oversized textures are refused with an error.
  void Apply(bool updateMipmaps = true, bool makeNoLongerReadable = false);

 private:
  struct ExternalTag {};
  Texture2D(ExternalTag, int width, int height, TextureFormat format, bool mipChain, bool linear, Renderer* renderer);

  TextureFormat format_;
  bool linear_;
  // Shared with queued uploads, so it is replaced, never written in place.
  std::shared_ptr<const std::vector<uint8_t>> pixels_;
};

}  // namespace engine::render
