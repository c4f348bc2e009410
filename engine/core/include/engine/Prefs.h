#pragma once
// The preference store: a key-value file ("prefs.json") in the persistent data folder,
// written whole and atomically on every change. Missing keys read as "" / 0 / the given
// default. Main thread only.
#include <string>

namespace engine {

class PlayerPrefs {
 public:
  static std::string GetString(const std::string& key, const std::string& fallback = "");
  static int GetInt(const std::string& key, int fallback = 0);
  static float GetFloat(const std::string& key, float fallback = 0.0f);
  static void SetString(const std::string& key, const std::string& value);
  static void SetInt(const std::string& key, int value);
  static void SetFloat(const std::string& key, float value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  static void Save();
  // Forgets the cached store (the next call reads the file again).
  static void Reload();
  static std::string FilePath();
};

}  // namespace engine
