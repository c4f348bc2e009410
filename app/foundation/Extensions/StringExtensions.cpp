#include "foundation/Extensions/StringExtensions.h"

#include <cctype>

#include "engine/Log.h"

namespace Varnok {

void StringExtensions::LogErrorIfNullOrEmpty(const std::optional<std::string>& str) {
  if (IsNullOrEmpty(str)) engine::Log::Info("String is null/empty");
}

void StringExtensions::LogErrorIfNullOrEmpty(const std::optional<std::string>& str, const std::string& errorPrefix) {
  if (IsNullOrEmpty(str)) engine::Log::Info(errorPrefix + ": String is null/empty");
}

std::string StringExtensions::FormList(const std::string& str, const std::vector<std::string>& args) {
  std::string out;
  for (size_t i = 0; i < str.size(); ++i) {
    char c = str[i];
    if (c == '{') {
      if (i + 1 < str.size() && str[i + 1] == '{') {
        out += '{';
        ++i;
        continue;
      }
      size_t close = str.find('}', i);
      if (close == std::string::npos) throw FormatException();
      std::string inner = str.substr(i + 1, close - i - 1);
      auto cut = inner.find_first_of(",:");
      std::string index = inner.substr(0, cut);
      if (index.empty()) throw FormatException();
      for (char d : index)
        if (!std::isdigit(static_cast<unsigned char>(d))) throw FormatException();
      size_t n = std::stoul(index);
      if (n >= args.size()) throw FormatException();
      out += args[n];
      i = close;
    } else if (c == '}') {
      if (i + 1 < str.size() && str[i + 1] == '}') {
        out += '}';
        ++i;
        continue;
      }
      throw FormatException();
    } else {
      out += c;
    }
  }
  return out;
}

}  // namespace Varnok
