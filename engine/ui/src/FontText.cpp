/*
 * Measures, wraps and draws text with FreeType. GetGlyph renders each character once per pixel
 * size and caches it, and Measure, Wrap and Rasterize are built on those cached advances plus
 * kerning. Measure and Rasterize advance the pen in the same way, which keeps the drawn text in
 * step with the measured size. All sizes share one FreeType face, so the size has to be set before
 * any metric, glyph or kerning value is read. The cache and that current size change even during
 * measuring.
 */
#include "engine/ui/FontText.h"
#include "engine/ui/RichText.h"
#include "engine/Utf8.h"

#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cmath>
#include <mutex>

namespace engine::ui {

struct Font::Impl {
  FT_Library library = nullptr;
  FT_Face face = nullptr;
  int currentSize = 0;
  std::map<std::pair<int, char32_t>, Glyph> glyphs;

  ~Impl() {
    // The face goes first: FT_Done_FreeType also destroys the faces of its library, so the reverse
    // order would release the face twice.
    if (face) FT_Done_Face(face);
    if (library) FT_Done_FreeType(library);
  }
  void SetSize(int pixelSize) {
    // Zero and negative sizes are raised to 1, here and in GetGlyph, so the cache key matches the
    // size rendered.
    pixelSize = std::max(pixelSize, 1);
    if (pixelSize == currentSize) return;
    FT_Set_Pixel_Sizes(face, 0, static_cast<FT_UInt>(pixelSize));
    currentSize = pixelSize;
  }
};

Font::Font(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
// Defined here because the unique_ptr needs the complete Impl type to delete it.
Font::~Font() = default;

// Returns null on failure and fills error if one was given. On the early returns Impl's destructor
// releases whatever was already opened.
std::shared_ptr<Font> Font::Load(const std::string& path, std::string* error) {
  auto impl = std::make_unique<Impl>();
  if (FT_Init_FreeType(&impl->library) != 0) {
    if (error) *error = "FreeType could not start";
    return nullptr;
  }
  if (FT_New_Face(impl->library, path.c_str(), 0, &impl->face) != 0) {
    if (error) *error = "not a readable font file: " + path;
    return nullptr;
  }
  return std::shared_ptr<Font>(new Font(std::move(impl)));
}

std::shared_ptr<Font> Font::DefaultStyle(bool bold, bool italic) {
  if (!bold && !italic) return Default();
  static std::once_flag once;
  static std::shared_ptr<Font> styles[3];
  std::call_once(once, [] {
    // Keeps the path up to and including the last slash: "a/b/c.ttf" gives "a/b/".
    const std::string dir = std::string(kDefaultPath).substr(0, std::string(kDefaultPath).rfind('/') + 1);
    styles[0] = Load(dir + "DejaVuSans-Bold.ttf");
    styles[1] = Load(dir + "DejaVuSans-Oblique.ttf");
    styles[2] = Load(dir + "DejaVuSans-BoldOblique.ttf");
  });
  auto& font = styles[bold && italic ? 2 : bold ? 0 : 1];
  // A style that could not be loaded falls back to the regular font, which can itself be null.
  return font ? font : Default();
}

std::shared_ptr<Font> Font::Default() {
  static std::once_flag once;
  static std::shared_ptr<Font> font;
  // Runs once per process; a failed load is not retried and leaves the font null.
  std::call_once(once, [] { font = Load(kDefaultPath); });
  return font;
}

// The returned reference stays valid as the cache grows, because std::map does not move its
// elements. A character that fails to load is cached as a default Glyph, so it is not tried again.
const Font::Glyph& Font::GetGlyph(char32_t codepoint, int pixelSize) {
  pixelSize = std::max(pixelSize, 1);
  auto key = std::make_pair(pixelSize, codepoint);
  auto it = impl_->glyphs.find(key);
  if (it != impl_->glyphs.end()) return it->second;
  Glyph glyph;
  impl_->SetSize(pixelSize);
  FT_Face face = impl_->face;
  if (FT_Load_Char(face, codepoint, FT_LOAD_RENDER) == 0) {
    const FT_Bitmap& bm = face->glyph->bitmap;
    glyph.width = static_cast<int>(bm.width);
    glyph.height = static_cast<int>(bm.rows);
    glyph.left = face->glyph->bitmap_left;
    glyph.top = face->glyph->bitmap_top;
    // FreeType gives advances in 1/64 pixel: 640 is 10 pixels.
    glyph.advance = static_cast<float>(face->glyph->advance.x) / 64.0f;
    glyph.coverage.resize(static_cast<size_t>(glyph.width) * static_cast<size_t>(glyph.height));
    for (int y = 0; y < glyph.height; ++y) {
      // Rows are copied one at a time since pitch, the byte step between rows, can differ from the
      // width.
      const unsigned char* row = bm.buffer + static_cast<ptrdiff_t>(y) * bm.pitch;
      std::copy(row, row + glyph.width, glyph.coverage.begin() + static_cast<ptrdiff_t>(y) * glyph.width);
    }
  }
  return impl_->glyphs.emplace(key, std::move(glyph)).first->second;
}

Font::LineMetrics Font::GetLineMetrics(int pixelSize) {
  impl_->SetSize(pixelSize);
  const FT_Size_Metrics& m = impl_->face->size->metrics;
  LineMetrics out;
  out.ascender = static_cast<float>(m.ascender) / 64.0f;
  // FreeType's descender is normally negative, below the baseline; the sign is flipped so that
  // -320 becomes 5.
  out.descender = -static_cast<float>(m.descender) / 64.0f;
  out.lineHeight = static_cast<float>(m.height) / 64.0f;
  return out;
}

// Adjustment in pixels to add between two neighbouring characters, often negative. Zero if the
// font has no kerning table.
float Font::Kerning(char32_t left, char32_t right, int pixelSize) {
  FT_Face face = impl_->face;
  if (!FT_HAS_KERNING(face)) return 0;
  impl_->SetSize(pixelSize);
  FT_Vector delta{0, 0};
  FT_Get_Kerning(face, FT_Get_Char_Index(face, left), FT_Get_Char_Index(face, right), FT_KERNING_DEFAULT, &delta);
  return static_cast<float>(delta.x) / 64.0f;
}

namespace {
std::vector<std::u32string> SplitLines(std::string_view text) {
  // Starts with one line, so empty text still yields a line and "a\n" yields "a" and an empty one.
  std::vector<std::u32string> lines(1);
  for (char32_t c : DecodeUtf8(text)) {
    if (c == U'\n')
      lines.emplace_back();
    else
      lines.back().push_back(c);
  }
  return lines;
}
}  // namespace

// Width of the widest line by line height times line count. Empty text is 0 by 0, yet a lone
// newline is two lines high.
glm::vec2 Font::Measure(std::string_view text, int pixelSize) {
  if (text.empty()) return glm::vec2(0.0f);
  auto lines = SplitLines(text);
  float widest = 0;
  for (auto& line : lines) {
    float pen = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      if (i > 0) pen += Kerning(line[i - 1], line[i], pixelSize);
      pen += GetGlyph(line[i], pixelSize).advance;
    }
    widest = std::max(widest, pen);
  }
  return {widest, GetLineMetrics(pixelSize).lineHeight * static_cast<float>(lines.size())};
}

image::Image Font::Rasterize(std::string_view text, int pixelSize, Color color) {
  const glm::vec2 size = Measure(text, pixelSize);
  const int width = static_cast<int>(std::ceil(size.x));
  const int height = static_cast<int>(std::ceil(size.y));
  if (width <= 0 || height <= 0) return {};
  image::Image out = image::Image::Make(width, height, 4);
  const LineMetrics metrics = GetLineMetrics(pixelSize);
  auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  const uint8_t r = channel(color.r), g = channel(color.g), b = channel(color.b);
  auto lines = SplitLines(text);
  for (size_t l = 0; l < lines.size(); ++l) {
    // With an ascender of 12 and a line height of 16, the baselines fall at 12, 28, 44.
    const float baseline = metrics.ascender + metrics.lineHeight * static_cast<float>(l);
    float pen = 0;
    const auto& line = lines[l];
    for (size_t i = 0; i < line.size(); ++i) {
      if (i > 0) pen += Kerning(line[i - 1], line[i], pixelSize);
      const Glyph& glyph = GetGlyph(line[i], pixelSize);
      // Only the drawing position is rounded; pen keeps its fraction, so rounding errors do not
      // add up along the line.
      const int x0 = static_cast<int>(std::lround(pen)) + glyph.left;
      const int y0 = static_cast<int>(std::lround(baseline)) - glyph.top;
      for (int y = 0; y < glyph.height; ++y) {
        const int py = y0 + y;
        // Glyphs can reach beyond the measured box, for instance with a negative left bearing, so
        // pixels outside the image are skipped.
        if (py < 0 || py >= height) continue;
        for (int x = 0; x < glyph.width; ++x) {
          const int px = x0 + x;
          if (px < 0 || px >= width) continue;
          const uint8_t cover = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
          const uint8_t alpha = static_cast<uint8_t>(cover * color.a);
          uint8_t* p = out.At(px, py);
          if (alpha <= p[3]) continue;  // overlapping glyphs: keep the stronger coverage
          p[0] = r;
          p[1] = g;
          p[2] = b;
          p[3] = alpha;
        }
      }
      pen += glyph.advance;
    }
  }
  return out;
}

// Breaks lines at spaces so that each fits maxWidth, keeping existing newlines. If every character
// is 10 wide and maxWidth is 40, "aa bb" measures 50 and becomes "aa" and "bb". A width of zero or
// less turns wrapping off.
std::string Font::Wrap(std::string_view text, int pixelSize, float maxWidth) {
  if (maxWidth <= 0) return std::string(text);
  auto width = [&](const std::u32string& s) { return Measure(EncodeUtf8(s), pixelSize).x; };
  std::u32string out;
  bool firstLine = true;
  for (const std::u32string& line : SplitLines(text)) {
    if (!firstLine) out += U'\n';
    firstLine = false;
    std::u32string current;
    size_t i = 0;
    while (i < line.size()) {
      // The next word with the spaces before it.
      size_t end = i;
      while (end < line.size() && line[end] == U' ') ++end;
      while (end < line.size() && line[end] != U' ') ++end;
      std::u32string word = line.substr(i, end - i);
      i = end;
      // Measures the joined text, not the sum of its parts, so kerning across the join counts.
      if (width(current + word) <= maxWidth) {
        current += word;
        continue;
      }
      if (!current.empty()) {
        out += current + U'\n';
        current.clear();
        // The spaces at a break are dropped. Those at the start of a source line are kept, as no
        // break precedes them.
        word.erase(0, word.find_first_not_of(U' ') == std::u32string::npos ? word.size() : word.find_first_not_of(U' '));
      }
      // A word wider than the box is broken between characters.
      for (char32_t c : word) {
        // Each line takes at least one character, so a box narrower than a glyph still makes
        // progress.
        if (!current.empty() && width(current + c) > maxWidth) {
          out += current + U'\n';
          current.clear();
        }
        current += c;
      }
    }
    out += current;
  }
  return EncodeUtf8(out);
}

// Size of the text when limited to width, or of its unwrapped form if wrap is off. Zero without a
// default font.
glm::vec2 WrappedSize(const Text& text, float width) {
  auto font = Font::Default();
  if (!font) return glm::vec2(0.0f);
  if (text.richText) return RichText::Measure(text.text, text.fontSize, text.wrap ? width : 0);
  return font->Measure(text.wrap ? font->Wrap(text.text, text.fontSize, width) : text.text, text.fontSize);
}

// Ignores the wrap setting: this is the size the text would take if only its own newlines broke
// it.
glm::vec2 PreferredSize(const Text& text) {
  auto font = Font::Default();
  if (font && text.richText) return RichText::Measure(text.text, text.fontSize, 0);
  return font ? font->Measure(text.text, text.fontSize) : glm::vec2(0.0f);
}

}  // namespace engine::ui
