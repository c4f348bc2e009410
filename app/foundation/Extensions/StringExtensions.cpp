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

bool StringExtensions::ContainsWholeWord(const std::string& text, const std::string& word) {
  if (word.empty()) return false;
  auto wordChar = [](char c) {
    const auto u = static_cast<unsigned char>(c);
    return u >= 0x80 || std::isalnum(u) != 0;
  };
  for (size_t at = text.find(word); at != std::string::npos; at = text.find(word, at + 1)) {
    const size_t end = at + word.size();
    if ((at == 0 || !wordChar(text[at - 1])) && (end >= text.size() || !wordChar(text[end]))) return true;
  }
  return false;
}

namespace {
bool IsContinuationByte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }
}  // namespace

size_t StringExtensions::CharacterCount(const std::string& text) {
  size_t n = 0;
  for (char c : text) n += IsContinuationByte(c) ? 0 : 1;
  return n;
}

std::string StringExtensions::DropLastCharacters(const std::string& text, size_t count) {
  size_t end = text.size();
  for (size_t dropped = 0; dropped < count && end > 0; ++dropped) {
    --end;
    while (end > 0 && IsContinuationByte(text[end])) --end;
  }
  return text.substr(0, end);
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
