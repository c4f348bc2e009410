#pragma once
// Picture file decoders and encoders: JPEG (libjpeg-turbo: decoding through libjpeg's
// interface, encoding through TurboJPEG), PNG (libpng), the first frame of a GIF (giflib).
// All functions are pure and thread-safe; each call uses its own codec state. Decoders
// never throw: a failure (an allocation failure too) comes back as DecodeResult::error. A
// picture larger than engine::limits allows (engine/Limits.h: the device's texture size
// times the largest tile layout, and a pixel budget) fails from its header, before any
// pixel buffer is allocated; libpng's chunk limits and libjpeg's scan and memory limits
// come from there too and are set before the decoder reads its first byte.
#include <cstdint>
#include <span>
#include <string>

#include "engine/image/Image.h"

namespace engine::image {

enum class FileFormat { Unknown, Jpeg, Png, Gif };

// By the file's signature, not its name.
FileFormat DetectFormat(std::span<const uint8_t> bytes);

// channels: 3 (RGB) or 4 (RGBA, alpha 255). Warnings of the decoder (corrupt or truncated
// data) count as errors.
DecodeResult DecodeJpeg(std::span<const uint8_t> bytes, int channels = 3);
// RGB when the file has no transparency, RGBA when it has an alpha channel or a
// transparent colour. Grey becomes RGB, palettes are expanded, 16-bit samples keep
// their high byte. No gamma or colour-space conversion.
DecodeResult DecodePng(std::span<const uint8_t> bytes);
// RGBA of the whole logical screen with the first frame drawn at its place; pixels
// outside the frame and transparent ones are (0, 0, 0, 0).
DecodeResult DecodeGifFirstFrame(std::span<const uint8_t> bytes);
// JPEG (to RGB), PNG (as the file has) or GIF (first frame, RGBA) by signature.
DecodeResult Decode(std::span<const uint8_t> bytes);
DecodeResult DecodeFile(const std::string& path);

// Images of 3 or 4 channels. quality: 1..100, chroma 4:2:0.
EncodeResult EncodeJpeg(const Image& image, int quality = 75);
EncodeResult EncodePng(const Image& image);
// Encode and replace the file whole. Empty error text on success.
std::string WritePngFile(const std::string& path, const Image& image);
std::string WriteJpegFile(const std::string& path, const Image& image, int quality = 75);

}  // namespace engine::image
