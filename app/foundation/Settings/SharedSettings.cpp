#include "foundation/Settings/SharedSettings.h"

#include <filesystem>
#include <stdexcept>

#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"

namespace Varnok {

const engine::json::MemberTable<SharedSettings>& SharedSettings::JsonTable() {
  static const auto t = engine::json::MemberTable<SharedSettings>().Field(
      "ControlMode", &SharedSettings::ControlMode, engine::json::EnumNumber());
  return t;
}

void SettingsSerializer::Write() {
  if (!engine::files::WriteAllText(sharedSettingsJsonPath, engine::json::ToText(sharedSettings)))
    throw std::runtime_error("the file could not be written");
}

void SettingsSerializer::LoadSettings() {
  if (engine::files::FileExists(sharedSettingsJsonPath)) {
    auto text = engine::files::ReadAllText(sharedSettingsJsonPath);
    if (!text) throw std::runtime_error("the shared settings file could not be read");
    engine::json::FromText(*text, sharedSettings);
  } else {
    sharedSettings = SharedSettings{};
    try {
      engine::files::CreateDirectories(engine::paths::Directory(sharedSettingsJsonPath));
      Write();
      SaveSpecificSettings();
    } catch (const std::exception& e) {
      engine::Log::Error(std::string("Cannot save settings to JSON: ") + e.what());
    }
  }
  LoadSpecificSettings();
  E_OnSharedSettingsLoaded(sharedSettings);
}

void SettingsSerializer::SaveSettings() {
  Write();
  SaveSpecificSettings();
}

}  // namespace Varnok
