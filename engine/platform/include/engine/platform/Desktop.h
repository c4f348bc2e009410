#pragma once
// What a desktop edition reads of its platform: the command line as the program got it
// (the executable's path first), and the Windows registry, which stands here as a small
// key-value file in the persistent data folder ("registry.json": a JSON object of key
// path to default value; absent by default, so nothing is registered).
#include <optional>
#include <string>
#include <vector>

namespace engine::platform {

struct CommandLine {
  static void Set(std::vector<std::string> args);
  static const std::vector<std::string>& Args();
  static void Reset() { Set({}); }
};

struct Registry {
  static constexpr const char* kFileName = "registry.json";
  // The default value of a key ("HKEY_CLASSES_ROOT\\...\\command"); none when the file or
  // the key is missing or unreadable.
  static std::optional<std::string> ReadDefaultValue(const std::string& keyPath);
};

}  // namespace engine::platform
