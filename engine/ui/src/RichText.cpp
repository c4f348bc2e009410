/*
 * Turns markup with b, i and size tags into styled text that can be split into spans, laid out,
 * measured or drawn. ParseItems gives each code point its own style, Lines breaks those items into
 * lines and LineMetricsOf finds their heights. Layout and Rasterize run the same steps, so a
 * picture's size agrees with Measure up to rounding. Both return nothing without a default font,
 * whereas Parse and PlainText touch no font.
 */
#include "engine/ui/RichText.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "engine/Utf8.h"
#include "engine/ui/FontText.h"

namespace engine::ui {

namespace {

struct Style {
  int size;
  bool bold, italic;
};

// One code point with what it is drawn with.
struct Item {
  char32_t c;
  Style style;
};

// Open tags are kept as counters for bold and italic and as a stack for size, so b and i may close
// in any order. The bottom of the stack is the base size, at least 1, and is never popped.
std::vector<Item> ParseItems(std::string_view markup, int baseSize) {
  std::vector<Item> items;
  std::vector<int> sizes{std::max(baseSize, 1)};
  int bold = 0, italic = 0;
  const std::u32string text = DecodeUtf8(markup);
  size_t i = 0;
  while (i < text.size()) {
    if (text[i] == U'<') {
      const size_t close = text.find(U'>', i);
      if (close != std::u32string::npos) {
        const std::u32string tag = text.substr(i + 1, close - i - 1);
        bool known = true;
        if (tag == U"b") {
          ++bold;
        } else if (tag == U"/b" && bold > 0) {
          --bold;
        } else if (tag == U"i") {
          ++italic;
        } else if (tag == U"/i" && italic > 0) {
          --italic;
        } else if (tag == U"/size" && sizes.size() > 1) {
          sizes.pop_back();
        } else if (tag.rfind(U"size=", 0) == 0 && tag.size() > 5 && tag.size() <= 9 &&
                   std::all_of(tag.begin() + 5, tag.end(), [](char32_t c) { return c >= U'0' && c <= U'9'; })) {
          // One to four digits get here, so atoi cannot overflow; size=0 becomes 1 and size=9999
          // becomes 1000.
          std::string digits;
          for (size_t k = 5; k < tag.size(); ++k) digits += static_cast<char>(tag[k]);
          sizes.push_back(std::clamp(std::atoi(digits.c_str()), 1, 1000));
        } else {
          known = false;
        }
        if (known) {
          i = close + 1;
          continue;
        }
      }
    }
    // An unknown tag, or a closer with nothing open, stays as text. Only its '<' is emitted before
    // scanning resumes right behind it, so a stray '<' in front of a bold tag is printed and the
    // tag still works.
    items.push_back({text[i], {sizes.back(), bold > 0, italic > 0}});
    ++i;
  }
  return items;
}

Font& FontOf(const Style& s) { return *Font::DefaultStyle(s.bold, s.italic); }

// Kerning against the previous character is charged to the current one, and only when both share a
// style, since the pair must come from one font at one size.
float Advance(const std::vector<Item>& line, size_t i) {
  Font& f = FontOf(line[i].style);
  float a = f.GetGlyph(line[i].c, line[i].style.size).advance;
  if (i > 0 && line[i - 1].style.size == line[i].style.size && line[i - 1].style.bold == line[i].style.bold &&
      line[i - 1].style.italic == line[i].style.italic)
    a += f.Kerning(line[i - 1].c, line[i].c, line[i].style.size);
  return a;
}

float Width(const std::vector<Item>& line) {
  float w = 0;
  for (size_t i = 0; i < line.size(); ++i) w += Advance(line, i);
  return w;
}

// Lines of items, broken at "\n" and, with a width, at spaces.
std::vector<std::vector<Item>> Lines(const std::vector<Item>& items, float maxWidth) {
  // One line exists from the start so that back() is valid; each newline opens another, so two in
  // a row leave an empty line.
  std::vector<std::vector<Item>> hard(1);
  for (auto& it : items) {
    if (it.c == U'\n')
      hard.emplace_back();
    else
      hard.back().push_back(it);
  }
  if (maxWidth <= 0) return hard;
  std::vector<std::vector<Item>> out;
  for (auto& line : hard) {
    std::vector<Item> current;
    size_t i = 0;
    while (i < line.size()) {
      size_t end = i;
      while (end < line.size() && line[end].c == U' ') ++end;
      while (end < line.size() && line[end].c != U' ') ++end;
      // A word carries the spaces in front of it, so they count towards the width of the line it
      // joins.
      std::vector<Item> word(line.begin() + static_cast<ptrdiff_t>(i), line.begin() + static_cast<ptrdiff_t>(end));
      i = end;
      std::vector<Item> joined = current;
      joined.insert(joined.end(), word.begin(), word.end());
      if (Width(joined) <= maxWidth) {
        current = std::move(joined);
        continue;
      }
      // On a wrap those leading spaces are dropped; at the start of a hard line they stay.
      if (!current.empty()) {
        out.push_back(std::move(current));
        current.clear();
        while (!word.empty() && word.front().c == U' ') word.erase(word.begin());
      }
      // A word too wide for a line is cut between characters: at 10 per character and a limit of
      // 50, seven characters become five and two. The check for a non-empty line lets one
      // character through even if it is wider than the limit.
      for (auto& c : word) {
        std::vector<Item> next = current;
        next.push_back(c);
        if (!current.empty() && Width(next) > maxWidth) {
          out.push_back(std::move(current));
          current = {c};
        } else {
          current = std::move(next);
        }
      }
    }
    out.push_back(std::move(current));
  }
  return out;
}

struct Metrics {
  float ascender, height;
};

Metrics LineMetricsOf(const std::vector<Item>& line, int fallbackSize) {
  Metrics m{0, 0};
  auto take = [&](const Style& s) {
    const auto lm = FontOf(s).GetLineMetrics(s.size);
    m.ascender = std::max(m.ascender, lm.ascender);
    m.height = std::max(m.height, lm.lineHeight);
  };
  // An empty line has no item to measure, so the plain style at the base size gives it its height.
  if (line.empty()) take({fallbackSize, false, false});
  for (auto& it : line) take(it.style);
  return m;
}

}  // namespace

std::vector<RichText::Span> RichText::Parse(std::string_view markup, int baseSize) {
  std::vector<Span> spans;
  for (auto& it : ParseItems(markup, baseSize)) {
    // Neighbours of equal style merge, even across a closing and reopening tag.
    if (spans.empty() || spans.back().size != it.style.size || spans.back().bold != it.style.bold ||
        spans.back().italic != it.style.italic)
      spans.push_back({"", it.style.size, it.style.bold, it.style.italic});
    AppendUtf8(spans.back().text, it.c);
  }
  return spans;
}

std::string RichText::PlainText(std::string_view markup) {
  std::string out;
  // The size is thrown away with the span, so the base size does not matter.
  for (auto& s : Parse(markup, 1)) out += s.text;
  return out;
}

std::vector<RichText::Line> RichText::Layout(std::string_view markup, int baseSize, float maxWidth) {
  std::vector<Line> out;
  if (!Font::Default()) return out;
  const auto items = ParseItems(markup, baseSize);
  if (items.empty()) return out;
  for (auto& line : Lines(items, maxWidth)) {
    Line l;
    const Metrics m = LineMetricsOf(line, std::max(baseSize, 1));
    l.width = Width(line);
    l.ascender = m.ascender;
    l.height = m.height;
    for (auto& it : line) {
      if (l.spans.empty() || l.spans.back().size != it.style.size || l.spans.back().bold != it.style.bold ||
          l.spans.back().italic != it.style.italic)
        l.spans.push_back({"", it.style.size, it.style.bold, it.style.italic});
      AppendUtf8(l.spans.back().text, it.c);
    }
    out.push_back(std::move(l));
  }
  return out;
}

glm::vec2 RichText::Measure(std::string_view markup, int baseSize, float maxWidth) {
  glm::vec2 size(0.0f);
  for (auto& l : Layout(markup, baseSize, maxWidth)) {
    size.x = std::max(size.x, l.width);
    size.y += l.height;
  }
  return size;
}

image::Image RichText::Rasterize(std::string_view markup, int baseSize, float maxWidth, Color color) {
  if (!Font::Default()) return {};
  const auto items = ParseItems(markup, baseSize);
  if (items.empty()) return {};
  const auto lines = Lines(items, maxWidth);
  float w = 0, h = 0;
  // A first pass measures, because the image must be sized before a glyph is drawn; the metrics
  // are kept for the second.
  std::vector<Metrics> metrics;
  for (auto& line : lines) {
    metrics.push_back(LineMetricsOf(line, std::max(baseSize, 1)));
    w = std::max(w, Width(line));
    h += metrics.back().height;
  }
  const int width = static_cast<int>(std::ceil(w)), height = static_cast<int>(std::ceil(h));
  if (width <= 0 || height <= 0) return {};
  image::Image out = image::Image::Make(width, height, 4);
  auto channel = [](float v) { return static_cast<uint8_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
  const uint8_t r = channel(color.r), g = channel(color.g), b = channel(color.b);
  float top = 0;
  for (size_t l = 0; l < lines.size(); ++l) {
    const auto& line = lines[l];
    // Mixed sizes share one baseline, set by the tallest ascender in the line.
    const float baseline = top + metrics[l].ascender;
    float pen = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const float advance = Advance(line, i);
      // Advance includes the kerning, which has to shift the pen before the glyph is placed; the
      // glyph's own advance follows after drawing. Together they equal Advance, so the pen ends at
      // Width.
      const float kern = advance - FontOf(line[i].style).GetGlyph(line[i].c, line[i].style.size).advance;
      pen += kern;
      const auto& glyph = FontOf(line[i].style).GetGlyph(line[i].c, line[i].style.size);
      const int x0 = static_cast<int>(std::lround(pen)) + glyph.left;
      const int y0 = static_cast<int>(std::lround(baseline)) - glyph.top;
      for (int y = 0; y < glyph.height; ++y) {
        const int py = y0 + y;
        // Glyphs may overhang the measured box, for instance with a negative left, and must not
        // write outside the image.
        if (py < 0 || py >= height) continue;
        for (int x = 0; x < glyph.width; ++x) {
          const int px = x0 + x;
          if (px < 0 || px >= width) continue;
          const uint8_t cover = glyph.coverage[static_cast<size_t>(y) * glyph.width + x];
          const uint8_t alpha = static_cast<uint8_t>(cover * color.a);
          uint8_t* p = out.At(px, py);
          // Where glyphs overlap, the stronger alpha wins instead of adding up; r, g and b are
          // stored without being multiplied by alpha.
          if (alpha <= p[3]) continue;
          p[0] = r;
          p[1] = g;
          p[2] = b;
          p[3] = alpha;
        }
      }
      pen += glyph.advance;
    }
    top += metrics[l].height;
  }
  return out;
}

}  // namespace engine::ui
