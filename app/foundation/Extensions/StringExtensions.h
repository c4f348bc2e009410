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
  // Whether `word` occurs in `text` as whole words: it neither starts nor ends inside a
  // word of the text (letters, digits and any non-ASCII character count as word
  // characters). Case-sensitive; an empty word is never found.
  static bool ContainsWholeWord(const std::string& text, const std::string& word);
  // Characters (UTF-8 code points) of a text, and the text without its last `count`
  // characters (empty when it has no more).
  static size_t CharacterCount(const std::string& text);
  static std::string DropLastCharacters(const std::string& text, size_t count);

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
