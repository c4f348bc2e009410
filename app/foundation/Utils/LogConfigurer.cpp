/*
 * Decides whether a class may log, using a JSON asset that is loaded on first need and then kept.
 * ShouldLog fetches the settings through Config, applies the global switches and leaves the rest
 * to the per-class entries.
 */
#include "foundation/Utils/LogConfigurer.h"

#include "engine/Assets.h"
#include "engine/Log.h"

namespace Varnok {

const engine::json::MemberTable<ClassLogConfig>& ClassLogConfig::JsonTable() {
  static const auto t = engine::json::MemberTable<ClassLogConfig>()
                            .Field("Class", &ClassLogConfig::Class)
                            .Field("UseLog", &ClassLogConfig::UseLog)
                            .Field("UseLogInEditor", &ClassLogConfig::UseLogInEditor);
  return t;
}

const engine::json::MemberTable<LogConfig>& LogConfig::JsonTable() {
  static const auto t = engine::json::MemberTable<LogConfig>()
                            .Field("Configs", &LogConfig::Configs)
                            .Field("ShouldLogAll", &LogConfig::ShouldLogAll);
  return t;
}

bool LogConfig::ShouldUseLog(const std::type_info& type) const {
  const std::string name = engine::SimpleTypeName(type);
  // An entry with UseLog off does not veto: if the same class is listed again with it on, the
  // answer is true.
  for (auto& c : Configs)
    if (c.Class == name && c.UseLog) return true;
  return false;
}

std::shared_ptr<LogConfig> LogConfigurer::Config() {
  if (_config) return _config;
  try {
    if (auto text = engine::Resources::LoadText("LogConfigObject")) {
      auto config = std::make_shared<LogConfig>();
      engine::json::FromText(*text, *config);
      // Stored after parsing succeeds, so a document that throws halfway leaves no partly filled
      // config behind, and the next call tries again.
      _config = config;
    }
  } catch (const std::exception& e) {
    engine::Log::Error(std::string("Failed to load DBG logger config!") + e.what());
  }
  return _config;
}

bool LogConfigurer::ShouldLog(const std::type_info& type) {
  auto config = Config();
  // Tested before LoggingEnabled: without a config the answer is true even with logging switched
  // off, and the warning is repeated on each such call.
  if (!config) {
    engine::Log::Warning("No LogConfig file has been supplied. All classes will use log");
    return true;
  }
  if (!LoggingEnabled) return false;
  // ShouldLogAll overrides the class entries but not LoggingEnabled, which was tested first.
  if (config->ShouldLogAll) return true;
  return config->ShouldUseLog(type);
}

}  // namespace Varnok
