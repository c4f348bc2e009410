#pragma once
// Base of the settings documents kept in the persistent data folder. T is the document
// class; its JsonTable lists the keys (the private field names). A file is written whole:
// a temporary beside it, then renamed over it, so a failed save leaves the old file. A
// failed save is logged and otherwise swallowed: the change stays in memory.
#include <optional>
#include <string>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Platform.h"

namespace Varnok {

// A settings file's path: the name in the persistent data folder.
inline std::string InDataFolder(const std::string& name) { return engine::platform::PersistentDataPath() + "/" + name; }

template <class T>
class Settings {
 public:
  static void Save(const T& newSettings, const std::string& path) {
    try {
      if (engine::files::WriteAllText(path, engine::json::ToText(newSettings))) return;
    } catch (const std::exception&) {
    }
    engine::Log::Error("Cannot save settings to " + engine::paths::FileName(path));
  }

  // Nothing when the file does not exist, cannot be read or does not parse.
  static std::optional<T> GetSavedSettings(const std::string& path) {
    if (!engine::files::FileExists(path)) return std::nullopt;
    try {
      auto text = engine::files::ReadAllText(path);
      if (!text) return std::nullopt;
      T value{};
      engine::json::FromText(*text, value);
      return value;
    } catch (const std::exception&) {
      return std::nullopt;
    }
  }
};

}  // namespace Varnok
