#include "DevTools/EditorMockSettings.h"

#include <exception>

#include "engine/Assets.h"
#include "engine/Log.h"

namespace Varnok {

const engine::json::MemberTable<EditorMockSettings>& EditorMockSettings::JsonTable() {
  static const auto t = engine::json::MemberTable<EditorMockSettings>().Field("_vrModeEnabled",
                                                                              &EditorMockSettings::_vrModeEnabled);
  return t;
}

std::shared_ptr<EditorMockSettings> EditorMockSettings::Instance() {
  if (_instance) return _instance;
  try {
    auto settings = std::make_shared<EditorMockSettings>();
    if (auto text = engine::Resources::LoadText("EditorMockSettings")) engine::json::FromText(*text, *settings);
    _instance = settings;
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("EditorMockSettings could not be read: ") + e.what());
  }
  return _instance;
}

}  // namespace Varnok
