#include "engine/Json.h"

#include <atomic>
#include <cctype>

#include "engine/Delegate.h"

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

Json Parse(const std::string& text) {
  try {
    return Json::parse(text);
  } catch (const nlohmann::json::exception& e) {
    throw FormatError(std::string("not a JSON document: ") + e.what());
  }
}

}  // namespace json
}  // namespace engine
