#pragma once
// Rich-text markup laid out with FreeType: "<size=N>" ... "</size>" (N pixels), "<b>" ...
// "</b>" and "<i>" ... "</i>" (DejaVu Sans Bold, Oblique, Bold Oblique), nested; "\n"
// starts a line. Anything else, a tag that is not one of these or a closing tag without
// its opening one included, is literal text. Each line is as high as its largest size;
// a text is as wide as its widest line. With a width > 0 lines are broken at spaces (a
// word wider than the box between characters). Main thread only.
#include <string>
#include <string_view>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Math.h"
#include "engine/image/Image.h"

namespace engine::ui {

class RichText {
 public:
  struct Span {
    std::string text;  // UTF-8, tags removed
    int size = 0;
    bool bold = false, italic = false;
    bool operator==(const Span&) const = default;
  };
  // Spans in order; neighbours of equal style are merged.
  static std::vector<Span> Parse(std::string_view markup, int baseSize);
  // The text without its tags.
  static std::string PlainText(std::string_view markup);

  struct Line {
    float width = 0, ascender = 0, height = 0;
    std::vector<Span> spans;
  };
  static std::vector<Line> Layout(std::string_view markup, int baseSize, float maxWidth);
  static glm::vec2 Measure(std::string_view markup, int baseSize, float maxWidth);
  // RGBA, top row first, ceil(Measure) pixels; empty for no text.
  static image::Image Rasterize(std::string_view markup, int baseSize, float maxWidth, Color color);
};

}  // namespace engine::ui
