#pragma once
// String helpers. A string that can be "none" is a std::optional<std::string>.
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace Varnok {

class FormatException : public std::runtime_error {
 public:
  FormatException() : std::runtime_error("Input string was not in a correct format.") {}
};

struct StringExtensions {
  static bool IsNullOrEmpty(const std::optional<std::string>& str) { return !str || str->empty(); }
  static bool IsNullOrEmpty(const std::string& str) { return str.empty(); }
  static bool IsNullOrEmpty(const char* str) { return !str || !*str; }

  static void LogErrorIfNullOrEmpty(const std::optional<std::string>& str);
  static void LogErrorIfNullOrEmpty(const std::optional<std::string>& str, const std::string& errorPrefix);

  // Composite formatting: {0}, {1}, ... replaced by the arguments' text; {{ and }} are
  // literal braces. An index without an argument throws FormatException.
  template <class... A>
  static std::string Form(const std::string& str, const A&... args) {
    std::vector<std::string> texts{ToText(args)...};
    return FormList(str, texts);
  }
  static std::string FormList(const std::string& str, const std::vector<std::string>& args);

 private:
  static std::string ToText(const std::string& s) { return s; }
  static std::string ToText(const char* s) { return s ? s : ""; }
  static std::string ToText(bool b) { return b ? "True" : "False"; }
  template <class T>
  static std::string ToText(const T& v) {
    std::ostringstream ss;
    ss << v;
    return ss.str();
  }
};

}  // namespace Varnok
