#pragma once
// Platform log. Four levels; each level can carry a stack trace (off by default,
// the app chooses per level). Output goes to standard error or a log file, from the output
// level up (Info unless set: Debug holds the per-item details a developer reads); tests
// add listeners, which hear every level, to read what was logged. Thread-safe.
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace engine {

enum class LogLevel { Debug = -1, Info = 0, Warning = 1, Error = 2 };
enum class StackTraceType { None = 0, ScriptOnly = 1, Full = 2 };

class Log {
 public:
  static void Debug(std::string_view message);
  static void Info(std::string_view message);
  static void Warning(std::string_view message);
  static void Error(std::string_view message);
  static void Write(LogLevel level, std::string_view message);

  static void SetStackTraceType(LogLevel level, StackTraceType type);
  static StackTraceType GetStackTraceType(LogLevel level);

  // Lines below the output level are not written (the listeners still hear them).
  static void SetOutputLevel(LogLevel level);
  static LogLevel OutputLevel();
  static bool Writes(LogLevel level) { return level >= OutputLevel(); }
  // "debug", "info", "warning" or "error" (any case); nothing for another text.
  static std::optional<LogLevel> ParseLevel(std::string_view name);

  // Empty path: standard error.
  static bool SetLogFile(const std::string& path);

  using Listener = std::function<void(LogLevel, const std::string&)>;
  // Returns an id for RemoveListener. Listeners run on the logging thread.
  static int AddListener(Listener listener);
  static void RemoveListener(int id);
};

}  // namespace engine
