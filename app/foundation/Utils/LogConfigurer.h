#pragma once
// Per-class log switches from the app asset "LogConfigObject". A class is named by its
// short name (no namespace), so two classes of one short name share a switch. Nothing in
// the app asks yet; the switches are there for developers. Main thread only.
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/Json.h"
#include "engine/TypeName.h"

namespace Varnok {

struct ClassLogConfig {
  std::string Class;
  bool UseLog = false;
  bool UseLogInEditor = false;
  static const engine::json::MemberTable<ClassLogConfig>& JsonTable();
};

struct LogConfig {
  std::vector<ClassLogConfig> Configs;
  bool ShouldLogAll = false;
  // Some entry names the class (case-sensitive) with UseLog set.
  bool ShouldUseLog(const std::type_info& type) const;
  static const engine::json::MemberTable<LogConfig>& JsonTable();
};

class LogConfigurer {
 public:
  static inline bool LoggingEnabled = true;
  // The loaded asset; a missing one is looked for again on the next read.
  static std::shared_ptr<LogConfig> Config();
  static bool ShouldLog(const std::type_info& type);
  template <class T>
  static bool ShouldLog() {
    return ShouldLog(typeid(T));
  }
  // Forgets the loaded asset (tests).
  static void Forget() { _config.reset(); }
  // Forget() and logging back on.
  static void Reset() {
    Forget();
    LoggingEnabled = true;
  }

 private:
  static inline std::shared_ptr<LogConfig> _config;
};

}  // namespace Varnok
