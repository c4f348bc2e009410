#include "engine/Log.h"

#include <execinfo.h>

#include <array>
#include <cstdio>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::array<StackTraceType, 3> traces{StackTraceType::None, StackTraceType::None, StackTraceType::None};
  FILE* file = nullptr;
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
};

LogState& State() {
  static LogState* state = new LogState();  // outlives static destructors
  return *state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Info: return "I";
    case LogLevel::Warning: return "W";
    case LogLevel::Error: return "E";
  }
  return "?";
}

std::string StackTrace() {
  void* frames[48];
  int n = backtrace(frames, 48);
  char** symbols = backtrace_symbols(frames, n);
  std::string out;
  for (int i = 3; i < n && symbols; ++i) {
    out += "\n    at ";
    out += symbols[i];
  }
  free(symbols);
  return out;
}

}  // namespace

void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  std::string line(message);
  std::map<int, Listener> listeners;
  {
    std::lock_guard lock(s.mutex);
    if (s.traces[static_cast<int>(level)] != StackTraceType::None) line += StackTrace();
    FILE* out = s.file ? s.file : stderr;
    std::fprintf(out, "[%s] %s\n", LevelName(level), line.c_str());
    std::fflush(out);
    listeners = s.listeners;
  }
  for (auto& [id, fn] : listeners) fn(level, line);
}

void Log::SetStackTraceType(LogLevel level, StackTraceType type) {
  std::lock_guard lock(State().mutex);
  State().traces[static_cast<int>(level)] = type;
}

StackTraceType Log::GetStackTraceType(LogLevel level) {
  std::lock_guard lock(State().mutex);
  return State().traces[static_cast<int>(level)];
}

bool Log::SetLogFile(const std::string& path) {
  std::lock_guard lock(State().mutex);
  if (State().file) std::fclose(State().file);
  State().file = nullptr;
  if (path.empty()) return true;
  State().file = std::fopen(path.c_str(), "a");
  return State().file != nullptr;
}

int Log::AddListener(Listener listener) {
  std::lock_guard lock(State().mutex);
  int id = State().nextId++;
  State().listeners[id] = std::move(listener);
  return id;
}

void Log::RemoveListener(int id) {
  std::lock_guard lock(State().mutex);
  State().listeners.erase(id);
}

}  // namespace engine
