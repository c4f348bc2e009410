#include "GoogleDrive/DriveValues.h"

#include <cctype>
#include <ctime>
#include <iomanip>
#include <sstream>

namespace drive_values {

namespace {

std::optional<TimePoint> ParseWith(const std::string& text, const char* format, bool utc) {
  std::istringstream in(text);
  std::tm tm{};
  in >> std::get_time(&tm, format);
  if (in.fail()) return std::nullopt;
  if (utc) {
    // Optional fractions, then "Z".
    char c = 0;
    if (in.peek() == '.') {
      in.get();
      while (std::isdigit(in.peek())) in.get();
    }
    if (!(in >> c) || (c != 'Z' && c != 'z')) return std::nullopt;
  } else {
    std::string rest;
    in >> rest;
    if (!rest.empty()) return std::nullopt;
  }
  if (tm.tm_year + 1900 >= 2262) return TimePoint::max();
  if (tm.tm_year + 1900 <= 1677) return TimePoint::min();
  std::time_t t;
  if (utc) {
    t = timegm(&tm);
  } else {
    tm.tm_isdst = -1;
    t = std::mktime(&tm);
  }
  return Clock::from_time_t(t);
}

}  // namespace

std::string FormatDate(TimePoint date) {
  if (date == TimePoint::max()) return "9999-12-31T23:59:59Z";
  if (date == TimePoint::min()) return "0001-01-01T00:00:00Z";
  const std::time_t t = Clock::to_time_t(date);
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::ostringstream out;
  out << std::put_time(&utc, "%Y-%m-%dT%H:%M:%SZ");
  return out.str();
}

std::optional<TimePoint> ParseIsoDate(const std::string& text) { return ParseWith(text, "%Y-%m-%dT%H:%M:%S", true); }

std::optional<TimePoint> ParseDate(const std::string& text) {
  if (auto t = ParseIsoDate(text)) return t;
  if (text.find_first_of("AaPp") != std::string::npos)
    if (auto t = ParseWith(text, "%m/%d/%Y %I:%M:%S %p", false)) return t;
  if (auto t = ParseWith(text, "%m/%d/%Y %H:%M:%S", false)) return t;
  if (auto t = ParseWith(text, "%m/%d/%Y", false)) return t;
  return ParseWith(text, "%d-%m-%Y", false);
}

}  // namespace drive_values
