/*
 * Keeps preferences as one JSON object in memory and writes the whole object to disk after each
 * change. Access goes through S, which loads the file on first use and again whenever the wanted
 * path differs from the remembered one. Getters return the fallback when a key is missing or holds
 * another type.
 */
#include "engine/Prefs.h"

#include <cmath>
#include <cstdint>
#include <limits>

#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Log.h"
#include "engine/Platform.h"

namespace engine {
namespace {

struct Store {
  std::string path;
  nlohmann::json values = nlohmann::json::object();
};

Store& S() {
  static Store s;
  std::string want = PlayerPrefs::FilePath();
  if (s.path != want) {
    // Remembered before reading, so a missing or broken file isn't read again on every call.
    // Values are reset too, so nothing from the former path remains.
    s.path = want;
    s.values = nlohmann::json::object();
    if (auto text = files::ReadAllText(want)) {
      try {
        json::CheckDepth(*text);
        auto j = nlohmann::json::parse(*text);
        // A file whose root isn't an object leaves the store empty, without a warning.
        if (j.is_object()) s.values = std::move(j);
      } catch (const std::exception&) {
        Log::Warning("preference store unreadable; starting empty");
      }
    }
  }
  return s;
}

void Persist() {
  auto& s = S();
  files::CreateDirectories(platform::PersistentDataPath());
  if (!files::WriteAllText(s.path, s.values.dump())) Log::Error("could not save the preference store");
}

}  // namespace

std::string PlayerPrefs::FilePath() { return platform::PersistentDataPath() + "/prefs.json"; }

std::string PlayerPrefs::GetString(const std::string& key, const std::string& fallback) {
  auto& v = S().values;
  auto it = v.find(key);
  return it != v.end() && it->is_string() ? it->get<std::string>() : fallback;
}

// A stored number that does not fit the asked type reads as absent rather than cut down.
int PlayerPrefs::GetInt(const std::string& key, int fallback) {
  auto& v = S().values;
  auto it = v.find(key);
  if (it == v.end() || !it->is_number_integer()) return fallback;
  using L = std::numeric_limits<int>;
  // Unsigned values are compared as unsigned, so none wraps to a negative number first. A stored
  // 3000000000 exceeds 2147483647 and gives the fallback.
  if (it->is_number_unsigned() ? it->get<std::uint64_t>() > static_cast<std::uint64_t>(L::max())
                               : (it->get<std::int64_t>() < L::min() || it->get<std::int64_t>() > L::max())) {
    Log::Warning("preference " + key + " holds an integer outside 32 bits; read as absent");
    return fallback;
  }
  return it->get<int>();
}

float PlayerPrefs::GetFloat(const std::string& key, float fallback) {
  auto& v = S().values;
  auto it = v.find(key);
  if (it == v.end() || !it->is_number()) return fallback;
  const double d = it->get<double>();
  // Checked before the cast, because converting an out-of-range double such as 1e300 to float is
  // undefined.
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) {
    Log::Warning("preference " + key + " holds a number outside the float range; read as absent");
    return fallback;
  }
  return static_cast<float>(d);
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { S().values[key] = value; Persist(); }
void PlayerPrefs::SetInt(const std::string& key, int value) { S().values[key] = value; Persist(); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { S().values[key] = value; Persist(); }
bool PlayerPrefs::HasKey(const std::string& key) { return S().values.contains(key); }
void PlayerPrefs::DeleteKey(const std::string& key) {
  // Removing an absent key writes nothing.
  if (S().values.erase(key)) Persist();
}
void PlayerPrefs::DeleteAll() {
  S().values = nlohmann::json::object();
  Persist();
}
void PlayerPrefs::Save() { Persist(); }
// Only forgets the path; the next access sees a mismatch and reads the file again.
void PlayerPrefs::Reload() { S().path.clear(); }

}  // namespace engine
