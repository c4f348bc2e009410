/*
 * Turns one "%"-separated entry into a `Warp` and prints a warp as text. `Warp::TryParse` splits
 * the entry, passes its numeric fields to `TryParseNumber`, and clamps size and landing angle
 * before handing out the result. `TryParseNumber` scans a leading part, the digits, an exponent
 * and a trailing part, sharing one position and a few flags between them. It then rebuilds a plain
 * text for `std::from_chars`, which takes no group separators, currency sign or leading plus.
 */
#include "records/SceneObject/Warp.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <limits>
#include <string_view>
#include <vector>

#include "engine/Json.h"

namespace {

bool IsWhite(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
bool IsDigit(char c) { return c >= '0' && c <= '9'; }
constexpr std::string_view kCurrency = "\xC2\xA4";  // the invariant culture's currency sign

// Number text of the invariant culture in any style: white space around it, a leading or
// trailing sign or parentheses for a negative, one currency sign, "," group separators in
// the integer part, "." as decimal point, an exponent; or "Infinity" / "NaN" in any case.
// Too large a value gives infinity, too small zero.
template <class F>
bool TryParseNumber(std::string_view s, F& out) {
  // A failed parse leaves 0 here, not the caller's earlier value, so callers with another default
  // must set it again.
  out = 0;
  size_t i = 0;
  const size_t n = s.size();
  bool negative = false, sign = false, parens = false, currency = false;
  auto at = [&](char c) { return i < n && s[i] == c; };
  auto atCurrency = [&] { return !currency && s.substr(i, kCurrency.size()) == kCurrency; };

  for (;;) {  // leading part; no white space between a sign and the digits
    // After a sign, white space is accepted only once a currency sign was seen: " -5" parses, "-
    // 5" does not.
    if (i < n && IsWhite(s[i]) && (!sign || currency)) {
      ++i;
    } else if (!sign && (at('+') || at('-'))) {
      sign = true;
      negative = s[i++] == '-';
    } else if (!sign && at('(')) {
      // Parentheses count as the sign, so "(5)" gives -5 and "(-5)" is refused.
      sign = parens = negative = true;
      ++i;
    } else if (atCurrency()) {
      currency = true;
      i += kCurrency.size();
    } else {
      break;
    }
  }

  // Holds the digits without separators or point; `intDigits` remembers where the point belongs.
  // "1,234.50" gives "123450" with `intDigits` 4.
  std::string mantissa;
  bool digits = false, decimal = false;
  int intDigits = 0;
  for (; i < n; ++i) {
    if (IsDigit(s[i])) {
      mantissa += s[i];
      digits = true;
      if (!decimal) ++intDigits;
    } else if (s[i] == '.' && !decimal) {
      // A second point, or a comma before the first digit or after the point, ends the number; the
      // check for leftover text then refuses it.
      decimal = true;
    } else if (s[i] != ',' || !digits || decimal) {
      break;
    }
  }

  if (!digits) {
    // Only the named values remain.
    std::string rest;
    // Starts again from the whole text, because the leading part may already have consumed the
    // sign of "-Infinity".
    for (size_t k = 0; k < s.size(); ++k) rest += static_cast<char>(std::tolower(static_cast<unsigned char>(s[k])));
    auto b = rest.find_first_not_of(" \t\n\v\f\r"), e = rest.find_last_not_of(" \t\n\v\f\r");
    if (b == std::string::npos) return false;
    std::string_view word = std::string_view(rest).substr(b, e - b + 1);
    bool minus = false;
    if (!word.empty() && (word[0] == '+' || word[0] == '-')) {
      minus = word[0] == '-';
      word.remove_prefix(1);
    }
    if (word == "infinity") {
      out = minus ? -std::numeric_limits<F>::infinity() : std::numeric_limits<F>::infinity();
      return true;
    }
    if (word == "nan") {
      out = std::numeric_limits<F>::quiet_NaN();
      return true;
    }
    return false;
  }

  long exponent = 0;
  if (at('e') || at('E')) {
    // `i` moves past the "e" only when at least one digit follows, so "5e" and "5e+" fail as
    // leftover text.
    size_t j = i + 1;
    bool expNegative = false;
    if (j < n && (s[j] == '+' || s[j] == '-')) expNegative = s[j++] == '-';
    if (j < n && IsDigit(s[j])) {
      // The cap keeps a long run of exponent digits from overflowing `long`; a value that large is
      // far outside the range of either float type.
      for (; j < n && IsDigit(s[j]); ++j) exponent = std::min(exponent * 10 + (s[j] - '0'), 100000000L);
      if (expNegative) exponent = -exponent;
      i = j;
    }
  }

  for (;;) {  // trailing part
    if (i < n && IsWhite(s[i])) {
      ++i;
    } else if (!sign && (at('+') || at('-'))) {
      sign = true;
      negative = s[i++] == '-';
    } else if (parens && at(')')) {
      parens = false;
      ++i;
    } else if (atCurrency()) {
      currency = true;
      i += kCurrency.size();
    } else {
      break;
    }
  }
  // Leftover characters or an unclosed parenthesis refuse the whole text.
  if (i != n || parens) return false;

  // Puts the point back: "123450" with 4 integer digits becomes "1234.50e0", and ".5" becomes
  // "0.5e0".
  std::string text = (negative ? "-" : "") + mantissa.substr(0, intDigits);
  if (intDigits == 0) text += "0";
  if (mantissa.size() > static_cast<size_t>(intDigits)) text += "." + mantissa.substr(intDigits);
  text += "e" + std::to_string(exponent);
  F value{};
  auto r = std::from_chars(text.data(), text.data() + text.size(), value);
  if (r.ec == std::errc::result_out_of_range) {
    // `from_chars` reports overflow and underflow with the same code and leaves `value` unchanged,
    // so the position of the first nonzero digit decides. "1e50" as float gives 1 - 0 + 50 = 51,
    // hence infinity; "0.001e-60" gives 1 - 3 - 60 = -62, hence zero.
    auto first = mantissa.find_first_not_of('0');
    long magnitude = first == std::string::npos ? 0 : static_cast<long>(intDigits) - static_cast<long>(first) + exponent;
    value = magnitude > 0 ? std::numeric_limits<F>::infinity() : F(0);
    if (negative) value = -value;
  } else if (r.ec != std::errc() || r.ptr != text.data() + text.size()) {
    return false;
  }
  out = value;
  return true;
}

std::vector<std::string> SplitKeepingEmpty(const std::string& text, char separator) {
  std::vector<std::string> fields;
  size_t start = 0;
  for (;;) {
    auto pos = text.find(separator, start);
    // The text after the last separator is stored too, so there is one field more than separators,
    // and an empty text gives one empty field.
    fields.push_back(text.substr(start, pos == std::string::npos ? std::string::npos : pos - start));
    if (pos == std::string::npos) return fields;
    start = pos + 1;
  }
}

std::string Fixed2(float v) {
  // The longest finite float needs 39 integer digits, a sign, a point and two decimals, 43
  // characters in all, so the buffer suffices.
  char buf[64];
  auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 2);
  return std::string(buf, r.ptr);
}

}  // namespace

bool Warp::TryParse(const std::string& text, std::shared_ptr<Warp>& warp) {
  warp.reset();
  auto fields = SplitKeepingEmpty(text, '%');
  if (fields.size() < 4) return false;
  float longitude = 0, latitude = 0;
  if (!TryParseNumber(fields[2], longitude) || !TryParseNumber(fields[3], latitude)) return false;
  // An optional field that is absent or does not parse keeps its default (a radius of 0
  // would put the warp at the camera).
  float radius = BaseRadius, angle = 0;
  double size = 1.0;
  if (fields.size() > 4 && !TryParseNumber(fields[4], radius)) radius = BaseRadius;
  if (fields.size() > 5 && !TryParseNumber(fields[5], size)) size = 1.0;
  if (fields.size() > 6 && !TryParseNumber(fields[6], angle)) angle = 0;

  auto w = std::make_shared<Warp>();
  w->Name = fields[0];
  w->DestinationId = fields[1];
  w->SetCylindricalCoordinates({longitude, latitude, radius});
  // Converting a double beyond float range is undefined, so such a size becomes an infinity first;
  // the clamp then turns 1e300 into 2 and -1e300 into 0.5.
  const float narrowed = std::fabs(size) > std::numeric_limits<float>::max() && std::isfinite(size)
                             ? std::copysign(std::numeric_limits<float>::infinity(), static_cast<float>(size > 0 ? 1 : -1))
                             : static_cast<float>(size);
  w->Size = std::clamp(narrowed, 0.5f, 2.0f);
  w->LandingAngle = std::clamp(angle, -180.0f, 180.0f);
  warp = std::move(w);
  return true;
}

std::string Warp::ToString() const {
  auto c = CylindricalCoordinates();
  return Name + " -> " + DestinationId + ": (" + Fixed2(c.x) + ", " + Fixed2(c.y) + ", " + Fixed2(c.z) + ")";
}
