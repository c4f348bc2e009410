#pragma once
// Picture decoders that hand out rows as they are decoded, so that the upload of the first
// rows can run while the rest is still being decoded. Output is always RGB, 8 bits per
// channel (alpha dropped, grey expanded, 16-bit samples cut to their high byte).
// One decoder serves one picture, on one thread.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

namespace texplugin {

class RowDecoder {
 public:
  virtual ~RowDecoder() = default;
  // Reads the header of the file held in data (which must outlive the decoder).
  virtual bool Start(const uint8_t* data, size_t size, int& width, int& height, std::string& error) = 0;
  // Decodes the next `count` rows, top row first, into rows[0..count). False on a decode
  // error (corrupt or truncated data).
  virtual bool ReadRows(uint8_t* const* rows, int count, std::string& error) = 0;
  // Interlaced pictures come out whole: ReadRows must then be given every row at once.
  virtual bool NeedsAllRows() const { return false; }
};

enum class PictureFormat { Jpeg, Png };

std::unique_ptr<RowDecoder> MakeJpegRowDecoder();
std::unique_ptr<RowDecoder> MakePngRowDecoder();

}  // namespace texplugin
