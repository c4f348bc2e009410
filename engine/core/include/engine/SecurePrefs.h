#pragma once
// The encrypted preference store beside PlayerPrefs: "secure_prefs.json" in the persistent
// (app-private) data folder, each value sealed with libsodium's secretbox (XSalsa20-
// Poly1305, a fresh random nonce per value, the key name bound into the sealed text) under
// a random key kept in "secure_prefs.key" in the same folder, readable by the owner only
// (mode 0600). The key is made when the first value is stored. A value that does not open with the key (the
// store copied from another data folder, a damaged file, a lost key) reads as absent and
// is logged by key name; it never reads as garbage. Values are never logged. Written whole
// and atomically on every change. Main thread only.
#include <optional>
#include <string>

namespace engine {

class SecurePrefs {
 public:
  static std::optional<std::string> GetString(const std::string& key);
  static void SetString(const std::string& key, const std::string& value);
  static bool HasKey(const std::string& key);
  static void DeleteKey(const std::string& key);
  static void DeleteAll();
  // Forgets the cached store and key (the next call reads the files again).
  static void Reload();
  static std::string FilePath();
  static std::string KeyPath();
};

}  // namespace engine
