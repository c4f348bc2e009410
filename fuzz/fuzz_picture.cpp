// Downloaded and picked pictures, through the engine's decoders and the native texture
// libraries' row decoders.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "FuzzCheck.h"
#include "RowDecoder.h"
#include "engine/Limits.h"
#include "engine/image/Codec.h"
#include "engine/image/FileHolds.h"

namespace {

void CheckResult(const engine::image::DecodeResult& r, size_t fileBytes) {
  if (!r.ok()) {
    fuzz::Check(r.image.Empty() && r.image.pixels.empty(), "a failed decode yields a picture");
    return;
  }
  fuzz::Check(r.image.Valid() && !r.image.Empty(), "a decoded picture is not valid");
  fuzz::Check(engine::limits::CheckPictureSize(r.image.width, r.image.height).empty(), "picture beyond the limits");
  fuzz::Check(r.image.pixels.size() <= engine::image::holds::DecodedBytesAllowed(fileBytes),
              "a picture larger than its file allows");
}

void RowDecode(std::unique_ptr<texplugin::RowDecoder> decoder, std::span<const uint8_t> bytes) {
  int width = 0, height = 0;
  std::string error;
  if (!decoder->Start(bytes.data(), bytes.size(), width, height, error)) return;
  // The texture library allocates only what the device's tiles can hold.
  if (engine::limits::CheckPictureSize(width, height).size()) return;
  std::vector<uint8_t> pixels(static_cast<size_t>(width) * 3 * static_cast<size_t>(height));
  std::vector<uint8_t*> rows(static_cast<size_t>(height));
  for (int y = 0; y < height; ++y) rows[y] = pixels.data() + static_cast<size_t>(y) * width * 3;
  if (decoder->NeedsAllRows()) {
    decoder->ReadRows(rows.data(), height, error);
    return;
  }
  for (int y = 0; y < height; y += 64)
    if (!decoder->ReadRows(rows.data() + y, height - y < 64 ? height - y : 64, error)) return;
}

void DecodeAll(std::span<const uint8_t> bytes) {
  CheckResult(engine::image::Decode(bytes), bytes.size());
  switch (engine::image::DetectFormat(bytes)) {
    case engine::image::FileFormat::Jpeg:
      CheckResult(engine::image::DecodeJpeg(bytes, 4), bytes.size());
      RowDecode(texplugin::MakeJpegRowDecoder(), bytes);
      break;
    case engine::image::FileFormat::Png:
      RowDecode(texplugin::MakePngRowDecoder(), bytes);
      break;
    default:
      break;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::span<const uint8_t> bytes(data, size);
  // A small device keeps most of the decoding quick; the default limits (a device that
  // reports no smaller texture size) are where a small file could claim a huge picture,
  // so every input meets both. scripts/fuzz keeps each input's time and allocations low.
  engine::limits::SetDeviceTextureSide(512);
  DecodeAll(bytes);
  engine::limits::ResetDeviceTextureSide();
  DecodeAll(bytes);
  return 0;
}
