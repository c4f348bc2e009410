/*
 * Sends log messages to stderr, or to a log file once one is open, and then to the registered
 * listeners. The level methods all go through Write, which adds a stack trace when that level asks
 * for one. The settings live in one shared LogState, whose mutex guards everything but the atomic
 * output level. Listeners also get the messages below the output level.
 */
#include "engine/Log.h"

#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>

#include <array>
#include <atomic>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace engine {
namespace {

struct LogState {
  std::mutex mutex;
  std::array<StackTraceType, 4> traces{StackTraceType::None, StackTraceType::None, StackTraceType::None,
                                       StackTraceType::None};
  std::atomic<LogLevel> output{LogLevel::Info};
  FILE* file = nullptr;
  std::map<int, Log::Listener> listeners;
  int nextId = 1;
};

// Shifts the level by one, so value -1 takes slot 0; values must stay within -1 to 2 to fit the
// four entries of traces.
size_t Index(LogLevel level) { return static_cast<size_t>(static_cast<int>(level) + 1); }

LogState& State() {
  static LogState* state = new LogState();  // outlives static destructors
  return *state;
}

const char* LevelName(LogLevel level) {
  switch (level) {
    case LogLevel::Debug: return "D";
    case LogLevel::Info: return "I";
    case LogLevel::Warning: return "W";
    case LogLevel::Error: return "E";
  }
  return "?";
}

// One frame as "function (module)" where the dynamic symbol table names it, else the
// module and offset the loader knows.
std::string Frame(void* address, const char* raw) {
  Dl_info info{};
  if (dladdr(address, &info) && info.dli_sname) {
    int status = -1;
    // A name that is not a mangled C++ one gives a nonzero status and is kept as it stands. The
    // result is malloc memory, hence the free.
    char* demangled = abi::__cxa_demangle(info.dli_sname, nullptr, nullptr, &status);
    std::string name = status == 0 && demangled ? demangled : info.dli_sname;
    std::free(demangled);
    const char* module = info.dli_fname ? std::strrchr(info.dli_fname, '/') : nullptr;
    return name + " (" + (module ? module + 1 : info.dli_fname ? info.dli_fname : "?") + ")";
  }
  return raw ? raw : "?";
}

std::string StackTrace() {
  void* frames[48];
  int n = backtrace(frames, 48);
  char** symbols = backtrace_symbols(frames, n);
  std::string out;
  // The first three frames are normally StackTrace, Write and the level method, so the trace
  // starts at the code that logged.
  for (int i = 3; i < n; ++i) {
    out += "\n    at ";
    out += Frame(frames[i], symbols ? symbols[i] : nullptr);
  }
  // One free releases the whole block, strings included.
  std::free(symbols);
  return out;
}

}  // namespace

void Log::Debug(std::string_view m) { Write(LogLevel::Debug, m); }
void Log::Info(std::string_view m) { Write(LogLevel::Info, m); }
void Log::Warning(std::string_view m) { Write(LogLevel::Warning, m); }
void Log::Error(std::string_view m) { Write(LogLevel::Error, m); }

void Log::Write(LogLevel level, std::string_view message) {
  auto& s = State();
  std::string line(message);
  std::map<int, Listener> listeners;
  {
    std::lock_guard lock(s.mutex);
    // Traces go to the log file and the listeners; the console keeps one line per message.
    if (s.traces[Index(level)] != StackTraceType::None) line += StackTrace();
    if (level < s.output.load()) {
      // Below the output level: for the listeners only.
    } else if (s.file) {
      std::fprintf(s.file, "[%s] %s\n", LevelName(level), line.c_str());
      std::fflush(s.file);
    } else {
      std::fprintf(stderr, "[%s] %.*s\n", LevelName(level), static_cast<int>(message.size()), message.data());
      std::fflush(stderr);
    }
    // Copied so the calls below run without the lock: a listener may log or remove itself without
    // deadlock, and one removed meanwhile may still get this message.
    listeners = s.listeners;
  }
  for (auto& [id, fn] : listeners) fn(level, line);
}

void Log::SetStackTraceType(LogLevel level, StackTraceType type) {
  std::lock_guard lock(State().mutex);
  State().traces[Index(level)] = type;
}

StackTraceType Log::GetStackTraceType(LogLevel level) {
  std::lock_guard lock(State().mutex);
  return State().traces[Index(level)];
}

void Log::SetOutputLevel(LogLevel level) { State().output = level; }
LogLevel Log::OutputLevel() { return State().output.load(); }

std::optional<LogLevel> Log::ParseLevel(std::string_view name) {
  std::string lower(name);
  // The inner cast matters because tolower is undefined for negative char values.
  for (auto& c : lower) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  if (lower == "debug") return LogLevel::Debug;
  if (lower == "info") return LogLevel::Info;
  if (lower == "warning") return LogLevel::Warning;
  if (lower == "error") return LogLevel::Error;
  return std::nullopt;
}

// Appends to the file. An empty path, or one that fails to open, leaves no file, so messages go
// back to stderr; only the failure returns false.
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
