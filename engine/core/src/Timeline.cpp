/*
 * Records a text timeline of frames, log messages, marks and the presence of watched objects.
 * Start opens the file and registers a log listener and two frame hooks, which all write through
 * Write under one mutex. Stop removes them before it closes the file.
 */
#include "engine/Timeline.h"

#include <time.h>

#include <cstdio>
#include <map>
#include <mutex>

#include "engine/Engine.h"
#include "engine/Log.h"

namespace engine {
namespace {

struct State {
  std::mutex mutex;
  FILE* file = nullptr;
  int logListener = 0;
  int startHook = 0, presentHook = 0;
  std::vector<std::string> watched;
  std::map<std::string, bool> active;
};

State& S() {
  static State s;
  return s;
}

void Write(const char* kind, const std::string& rest) {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  // With no recording open, a line is dropped, so Mark may be called at any time.
  if (!s.file) return;
  std::fprintf(s.file, "%s %lld %.6f%s%s\n", kind, Time::frameCount(), Timeline::Now(), rest.empty() ? "" : " ",
               rest.c_str());
}

}  // namespace

double Timeline::Now() {
  // The monotonic clock is not moved by changes to the wall clock.
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<double>(ts.tv_sec) + ts.tv_nsec * 1e-9;
}

bool Timeline::Start(const std::string& path, std::vector<std::string> watched) {
  // Ends an earlier recording first, even if the new file then cannot be opened.
  Stop();
  FILE* f = std::fopen(path.c_str(), "w");
  if (!f) return false;
  auto& s = S();
  {
    std::lock_guard lock(s.mutex);
    s.file = f;
    s.watched = std::move(watched);
    s.active.clear();
  }
  s.logListener = Log::AddListener([](LogLevel, const std::string& message) {
    // Newlines become spaces, so each message stays one line of the file.
    std::string line = message;
    for (auto& c : line)
      if (c == '\n') c = ' ';
    Write("L", line);
  });
  auto& e = Engine::Get();
  s.startHook = e.AddHook(HookPhase::Input, [] { Write("S", ""); });
  s.presentHook = e.AddHook(HookPhase::PostFrame, [] {
    Write("P", "");
    auto& st = S();
    for (auto& name : st.watched) {
      auto o = FindObject(name, false);
      const bool on = o != nullptr;
      auto it = st.active.find(name);
      // A name not seen before is written only if present, later ones only on a change: absent,
      // present, present, absent gives "1" at the second frame and "0" at the fourth.
      if (it == st.active.end() ? on : it->second != on) Write("A", name + (on ? " 1" : " 0"));
      st.active[name] = on;
    }
  });
  return true;
}

void Timeline::Stop() {
  auto& s = S();
  // An id of 0 means not registered, so Stop may be called twice or before Start.
  if (s.logListener) Log::RemoveListener(s.logListener);
  if (s.startHook) Engine::Get().RemoveHook(s.startHook);
  if (s.presentHook) Engine::Get().RemoveHook(s.presentHook);
  s.logListener = s.startHook = s.presentHook = 0;
  std::lock_guard lock(s.mutex);
  if (s.file) std::fclose(s.file);
  s.file = nullptr;
}

void Timeline::Mark(const std::string& text) { Write("M", text); }

bool Timeline::running() {
  auto& s = S();
  std::lock_guard lock(s.mutex);
  return s.file != nullptr;
}

}  // namespace engine
