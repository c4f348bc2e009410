/*
 * Holds independent helpers without shared state: colour text to channels, the clock as whole
 * seconds, an easing curve and a rounding step. Parse throws internally for bad text, but its own
 * catch turns that into a log entry and a fallback colour. The other helpers compute straight from
 * their arguments or the system clock.
 */
#include "foundation/Utils/Utilities.h"

#include <chrono>
#include <cmath>
#include <stdexcept>

#include "engine/Limits.h"
#include "engine/Log.h"

namespace Varnok {

engine::Color ColorHelper::Parse(const std::string& s) {
  try {
    if (s.empty() || s[0] != '#') throw std::invalid_argument("Invalid color string: " + engine::limits::Excerpt(s));
    auto pair = [&s](size_t at) -> float {
      if (at + 2 > s.size()) throw std::out_of_range("Index and length must refer to a location within the string.");
      size_t used = 0;
      std::string hex = s.substr(at, 2);
      // std::stoi would accept a sign or stop quietly at a bad second digit, so both characters
      // are checked first.
      for (char c : hex)
        if (!std::isxdigit(static_cast<unsigned char>(c))) throw std::invalid_argument("Could not find any recognizable digits.");
      int v = std::stoi(hex, &used, 16);
      return v / 255.0f;
    };
    engine::Color c;
    c.r = pair(1);
    c.g = pair(3);
    c.b = pair(5);
    // Seven characters give alpha 1; eight leave half an alpha pair, so pair(7) throws and the
    // fallback is returned.
    c.a = s.size() >= 8 ? pair(7) : 1.0f;
    return c;
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
    return {0, 0, 0, 1};
  }
}

std::string DateTimeHelper::NowInUnixFormat() {
  auto secs = std::chrono::duration_cast<std::chrono::seconds>(std::chrono::system_clock::now().time_since_epoch());
  return std::to_string(secs.count());
}

float MathHelper::QuadraticEaseInOut(float time, float startValue, float destinationValue) {
  float c = destinationValue - startValue;
  float t = 2 * time;
  if (t < 1) return startValue + c / 2 * t * t;
  float u = t - 1;
  // Mirrors the first half: time 0.75 gives u = 0.5 and ends c / 8 short of the destination, as
  // time 0.25 ends c / 8 past the start.
  return destinationValue + c / 2 * (u * (2 - u) - 1);
}

float MathHelper::Round(float value, int decimalPlaces) {
  int n = decimalPlaces < 1 ? 1 : decimalPlaces;
  volatile float tenths = value * 10.0f;  // single precision, step by step
  volatile float scaled = tenths * static_cast<float>(n);
  double s = static_cast<double>(scaled);
  // With 2 places, 0.125 scales to 2.5 and goes to 2, giving 0.1; 0.375 scales to 7.5 and goes to
  // 8, giving 0.4.
  double r = std::nearbyint(s);  // default rounding mode: halves to even
  return static_cast<float>(static_cast<int32_t>(r)) / static_cast<float>(10 * n);
}

}  // namespace Varnok
