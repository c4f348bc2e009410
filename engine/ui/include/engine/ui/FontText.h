#pragma once
// Fonts through FreeType: glyph metrics and coverage bitmaps at a pixel size, line metrics,
// and the size and pixels of a whole text. Texts are UTF-8; "\n" starts a new line; bytes
// that are no valid UTF-8 count as U+FFFD. Kerning is applied where the font has it.
// Sizes are in pixels; a text is as wide as its widest line (pen advances) and as high as
// its lines times the line height. A Font is not thread-safe: main thread only.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Math.h"
#include "engine/image/Image.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Font {
 public:
  // None when FreeType cannot read the file; `error` then says why.
  static std::shared_ptr<Font> Load(const std::string& path, std::string* error = nullptr);
  // DejaVu Sans of the system fonts, loaded once; none when it is not installed.
  static std::shared_ptr<Font> Default();
  static constexpr const char* kDefaultPath = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  struct Glyph {
    int width = 0, height = 0;  // bitmap size
    int left = 0, top = 0;      // bitmap offset from the pen: right, and up from the baseline
    float advance = 0;          // pen advance
    std::vector<uint8_t> coverage;  // width x height, top row first
  };
  const Glyph& GetGlyph(char32_t codepoint, int pixelSize);

  struct LineMetrics {
    float ascender = 0;   // above the baseline
    float descender = 0;  // below the baseline, positive
    float lineHeight = 0;
  };
  LineMetrics GetLineMetrics(int pixelSize);

  glm::vec2 Measure(std::string_view text, int pixelSize);
  // The text with line breaks added so that no line is wider than maxWidth: breaks go at
  // spaces (which they replace), a word wider than the box breaks between characters.
  // maxWidth <= 0 leaves the text as it is.
  std::string Wrap(std::string_view text, int pixelSize, float maxWidth);
  // An RGBA picture of the text, top row first, ceil(Measure) pixels: the colour with the
  // glyph coverage as alpha, transparent elsewhere. Empty for an empty text.
  image::Image Rasterize(std::string_view text, int pixelSize, Color color);
  float Kerning(char32_t left, char32_t right, int pixelSize);

  // DejaVu Sans in a style (bold, oblique or both) from the folder of the default font,
  // loaded once; the default font when the style is not installed.
  static std::shared_ptr<Font> DefaultStyle(bool bold, bool italic);

 private:
  struct Impl;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> impl_;
};

// Preferred size of a Text's text in the default font at its font size, on unwrapped
// lines (rich-text markup laid out when Text::richText); (0, 0) without the default font.
glm::vec2 PreferredSize(const Text& text);
// Size of a Text's text laid out in a box `width` pixels wide (wrapped when text.wrap).
glm::vec2 WrappedSize(const Text& text, float width);

}  // namespace engine::ui
