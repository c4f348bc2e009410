#include "engine/Prefs.h"

#include <nlohmann/json.hpp>

#include "engine/Files.h"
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
    s.path = want;
    s.values = nlohmann::json::object();
    if (auto text = files::ReadAllText(want)) {
      try {
        auto j = nlohmann::json::parse(*text);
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

int PlayerPrefs::GetInt(const std::string& key, int fallback) {
  auto& v = S().values;
  auto it = v.find(key);
  return it != v.end() && it->is_number_integer() ? it->get<int>() : fallback;
}

float PlayerPrefs::GetFloat(const std::string& key, float fallback) {
  auto& v = S().values;
  auto it = v.find(key);
  return it != v.end() && it->is_number() ? it->get<float>() : fallback;
}

void PlayerPrefs::SetString(const std::string& key, const std::string& value) { S().values[key] = value; Persist(); }
void PlayerPrefs::SetInt(const std::string& key, int value) { S().values[key] = value; Persist(); }
void PlayerPrefs::SetFloat(const std::string& key, float value) { S().values[key] = value; Persist(); }
bool PlayerPrefs::HasKey(const std::string& key) { return S().values.contains(key); }
void PlayerPrefs::DeleteKey(const std::string& key) {
  if (S().values.erase(key)) Persist();
}
void PlayerPrefs::DeleteAll() {
  S().values = nlohmann::json::object();
  Persist();
}
void PlayerPrefs::Save() { Persist(); }
void PlayerPrefs::Reload() { S().path.clear(); }

}  // namespace engine
