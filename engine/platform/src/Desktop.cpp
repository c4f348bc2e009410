/*
 * Keeps the command-line arguments for later reading, and answers registry lookups from a JSON
 * object in the persistent data folder, where the full key path is a single key.
 */
#include "engine/platform/Desktop.h"

#include <nlohmann/json.hpp>

#include "engine/Files.h"
#include "engine/Platform.h"

namespace engine::platform {
namespace {
std::vector<std::string>& Stored() {
  static std::vector<std::string> args;
  return args;
}
}  // namespace

void CommandLine::Set(std::vector<std::string> args) { Stored() = std::move(args); }
const std::vector<std::string>& CommandLine::Args() { return Stored(); }

std::optional<std::string> Registry::ReadDefaultValue(const std::string& keyPath) {
  auto text = files::ReadAllText(PersistentDataPath() + "/" + kFileName);
  if (!text) return std::nullopt;
  // With exceptions off, broken JSON yields a value that is not an object, so it ends as nullopt,
  // like a missing key or a non-string value.
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object() || !j.contains(keyPath) || !j[keyPath].is_string()) return std::nullopt;
  return j[keyPath].get<std::string>();
}

}  // namespace engine::platform
