#pragma once
#include <string>
#include <string_view>

namespace engine {
// A random (version 4) GUID in its 36-character lower-case form 8-4-4-4-12.
std::string NewGuid();
bool IsGuid(std::string_view text);
}  // namespace engine
