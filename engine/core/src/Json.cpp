#include "engine/Json.h"

#include <atomic>
#include <cctype>

#include "engine/Delegate.h"
#include "engine/Limits.h"

namespace engine {

CallbackKey CallbackKey::Fresh() {
  static std::atomic<uint64_t> serial{0};
  CallbackKey k;
  k.serial = ++serial;
  return k;
}

namespace json {

bool EqualsIgnoreCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) return false;
  return true;
}

// Outside strings every bracket is structure, so for any text the parser accepts this is
// its exact depth.
void CheckDepth(std::string_view text) {
  int depth = 0;
  bool inString = false, escaped = false;
  for (char c : text) {
    if (inString) {
      if (escaped) escaped = false;
      else if (c == '\\') escaped = true;
      else if (c == '"') inString = false;
    } else if (c == '"') {
      inString = true;
    } else if (c == '[' || c == '{') {
      if (++depth > limits::kJsonDepth)
        throw FormatError("not a JSON document: nested deeper than " + std::to_string(limits::kJsonDepth) + " levels");
    } else if (c == ']' || c == '}') {
      --depth;
    }
  }
}

namespace {

// The parser's message quotes the whole last token, which can be the whole input.
std::string ShortMessage(const std::string& message) {
  static constexpr std::string_view kLastRead = "last read: '";
  const auto at = message.find(kLastRead);
  if (at == std::string::npos) return message.substr(0, 200);
  const auto from = at + kLastRead.size();
  std::string_view token(message);
  token = token.substr(from);
  if (!token.empty() && token.back() == '\'') token.remove_suffix(1);
  return message.substr(0, at) + "last read: '" + limits::Excerpt(token) + "'";
}

}  // namespace

Json Parse(const std::string& text) {
  CheckDepth(text);
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw FormatError("not a JSON document: " + ShortMessage(e.what()));
  }
}

}  // namespace json
}  // namespace engine
