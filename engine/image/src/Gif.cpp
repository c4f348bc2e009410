/*
 * Decodes the first image of a GIF held in memory into an RGBA picture the size of the logical
 * screen. Records are taken in file order, and a graphics control extension met before the image
 * supplies its transparent index. Sizes are checked before the frame and screen buffers are
 * allocated. The frame is then read completely as colour indices and only afterwards painted
 * through the colour table, so a read error yields no picture.
 */
#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

#include "Guarded.h"
#include "engine/Limits.h"
#include "engine/image/Codec.h"
#include "engine/image/FileHolds.h"

namespace engine::image {
namespace {

struct GifInput {
  const uint8_t* data;
  size_t size;
  size_t offset;
};

// Copies at most what is left, so offset never passes size and the subtraction cannot wrap. With
// size 10, offset 8 and length 5 it copies 2 bytes and returns 2; giflib takes the short count as
// a failed read.
int ReadGif(GifFileType* gif, GifByteType* dst, int length) {
  auto* in = static_cast<GifInput*>(gif->UserData);
  size_t n = std::min(static_cast<size_t>(std::max(length, 0)), in->size - in->offset);
  std::memcpy(dst, in->data + in->offset, n);
  in->offset += n;
  return static_cast<int>(n);
}

// Closes the handle on every return path of the decode. The close error is dropped because the
// result is already settled by then.
struct GifCloser {
  void operator()(GifFileType* gif) const {
    int error = 0;
    DGifCloseFile(gif, &error);
  }
};

std::string GifError(int code) {
  const char* text = GifErrorString(code);
  return std::string("GIF decode: ") + (text ? text : "unknown error");
}

DecodeResult DecodeGifUnguarded(std::span<const uint8_t> bytes) {
  DecodeResult result;
  // Declared before the handle so that it outlives it: giflib keeps this address as UserData and
  // reads through it until the close.
  GifInput input{bytes.data(), bytes.size(), 0};
  int error = 0;
  std::unique_ptr<GifFileType, GifCloser> gif(DGifOpen(&input, ReadGif, &error));
  if (!gif) {
    result.error = GifError(error);
    return result;
  }
  // The logical screen is the picture's size: check it before any frame is read.
  if (auto tooLarge = limits::CheckPictureSize(static_cast<uint64_t>(std::max(gif->SWidth, 0)),
                                               static_cast<uint64_t>(std::max(gif->SHeight, 0)));
      !tooLarge.empty()) {
    result.error = "GIF decode: " + tooLarge;
    return result;
  }
  // Kept outside the loop because the extension that sets it is a separate record before the
  // image. The initial value is -1, which no index from 0 to 255 can equal.
  int transparent = NO_TRANSPARENT_COLOR;
  for (;;) {
    GifRecordType type = UNDEFINED_RECORD_TYPE;
    if (DGifGetRecordType(gif.get(), &type) == GIF_ERROR) {
      result.error = GifError(gif->Error);
      return result;
    }
    if (type == TERMINATE_RECORD_TYPE) {
      result.error = "GIF decode: no frame";
      return result;
    }
    if (type == EXTENSION_RECORD_TYPE) {
      int code = 0;
      GifByteType* ext = nullptr;
      if (DGifGetExtension(gif.get(), &code, &ext) == GIF_ERROR) {
        result.error = GifError(gif->Error);
        return result;
      }
      if (code == GRAPHICS_EXT_FUNC_CODE && ext) {
        GraphicsControlBlock gcb;
        // ext[0] is the length of the sub-block and its data starts at ext + 1. A block of the
        // wrong length is refused and leaves the earlier value in place.
        if (DGifExtensionToGCB(ext[0], ext + 1, &gcb) == GIF_OK) transparent = gcb.TransparentColor;
      }
      // The remaining sub-blocks must be read until ext is null; otherwise the next record type
      // would be read from the middle of this extension.
      while (ext) {
        if (DGifGetExtensionNext(gif.get(), &ext) == GIF_ERROR) {
          result.error = GifError(gif->Error);
          return result;
        }
      }
      continue;
    }
    if (type != IMAGE_DESC_RECORD_TYPE) continue;

    if (DGifGetImageDesc(gif.get()) == GIF_ERROR) {
      result.error = GifError(gif->Error);
      return result;
    }
    const GifImageDesc& desc = gif->Image;
    // A frame's own colour table takes precedence over the global one. Both belong to the handle,
    // so map is valid only while gif is open.
    const ColorMapObject* map = desc.ColorMap ? desc.ColorMap : gif->SColorMap;
    if (!map || desc.Width <= 0 || desc.Height <= 0) {
      result.error = map ? "GIF decode: empty frame" : "GIF decode: no colour table";
      return result;
    }
    if (auto tooLarge = limits::CheckPictureSize(static_cast<uint64_t>(desc.Width), static_cast<uint64_t>(desc.Height));
        !tooLarge.empty()) {
      result.error = "GIF decode: frame: " + tooLarge;
      return result;
    }
    // The frame's data must be able to hold it, and the screen may not be mostly padding,
    // before either is allocated.
    const bool noScreen = gif->SWidth <= 0 || gif->SHeight <= 0;
    if (auto held = holds::CheckGifFrame(noScreen ? 0 : gif->SWidth, noScreen ? 0 : gif->SHeight, desc.Width, desc.Height,
                                         input.size - input.offset);
        !held.empty()) {
      result.error = "GIF decode: " + held;
      return result;
    }
    // A screen of 0 x 0 means "as large as the frame".
    const int screenW = noScreen ? desc.Width : gif->SWidth;
    const int screenH = noScreen ? desc.Height : gif->SHeight;
    // The frame's indices and the screen's RGBA picture are held together.
    const uint64_t frameBytes = static_cast<uint64_t>(desc.Width) * static_cast<uint64_t>(desc.Height);
    // For a 100 x 50 frame on a 200 x 100 screen this is 80000 bytes, plus 5000 for the indices,
    // so 85000 are checked.
    const uint64_t screenBytes = static_cast<uint64_t>(screenW) * static_cast<uint64_t>(screenH) * 4;
    if (auto dear = holds::CheckDecodedBytes(static_cast<uint64_t>(screenW), static_cast<uint64_t>(screenH),
                                             frameBytes + screenBytes, bytes.size());
        !dear.empty()) {
      result.error = "GIF decode: " + dear;
      return result;
    }
    std::vector<GifPixelType> indices(static_cast<size_t>(desc.Width) * static_cast<size_t>(desc.Height));
    // giflib delivers lines in file order; y only decides where a line is stored.
    auto readRow = [&](int y) { return DGifGetLine(gif.get(), indices.data() + static_cast<size_t>(y) * desc.Width, desc.Width); };
    if (desc.Interlace) {
      // Interlaced rows arrive in four passes. For a height of 10 they are 0 and 8, then 4, then 2
      // and 6, then 1, 3, 5, 7 and 9, so each row is filled once.
      static constexpr int kStart[] = {0, 4, 2, 1};
      static constexpr int kStep[] = {8, 8, 4, 2};
      for (int pass = 0; pass < 4; ++pass) {
        for (int y = kStart[pass]; y < desc.Height; y += kStep[pass]) {
          if (readRow(y) == GIF_ERROR) {
            result.error = GifError(gif->Error);
            return result;
          }
        }
      }
    } else {
      for (int y = 0; y < desc.Height; ++y) {
        if (readRow(y) == GIF_ERROR) {
          result.error = GifError(gif->Error);
          return result;
        }
      }
    }
    // Without a screen the picture is exactly the frame, so its offset is ignored; applying it
    // would push pixels out of the picture.
    const int left = noScreen ? 0 : desc.Left;
    const int top = noScreen ? 0 : desc.Top;
    // Make zero-fills, so pixels outside the frame or of the transparent index stay fully
    // transparent.
    Image image = Image::Make(screenW, screenH, 4);
    for (int y = 0; y < desc.Height; ++y) {
      const int sy = top + y;
      if (sy < 0 || sy >= screenH) continue;
      for (int x = 0; x < desc.Width; ++x) {
        const int sx = left + x;
        // A frame may overhang the screen and is clipped. With left 190, width 20 and a screen 200
        // wide, only x from 0 to 9 is drawn.
        if (sx < 0 || sx >= screenW) continue;
        const int index = indices[static_cast<size_t>(y) * desc.Width + x];
        if (index == transparent) continue;
        uint8_t* px = image.At(sx, sy);
        // An index beyond the colour table keeps the zeroed colour but still gets alpha 255, so it
        // shows as opaque black.
        if (index < map->ColorCount) {
          px[0] = map->Colors[index].Red;
          px[1] = map->Colors[index].Green;
          px[2] = map->Colors[index].Blue;
        }
        px[3] = 255;
      }
    }
    result.image = std::move(image);
    return result;
  }
}

}  // namespace

DecodeResult DecodeGifFirstFrame(std::span<const uint8_t> bytes) {
  return detail::Guarded("GIF decode", [&] { return DecodeGifUnguarded(bytes); });
}

}  // namespace engine::image
