#pragma once
// A record of when things reach the screen, for measuring what a person waits for. Once
// started it writes one line per event to its file, each with the frame it happened in and
// the monotonic clock (CLOCK_MONOTONIC seconds, so another process can set it against its own
// clock):
//   S <frame> <t>            the frame started (its input is read after this)
//   P <frame> <t>            the frame was drawn and presented
//   L <frame> <t> <message>  a log line written during the frame
//   A <frame> <t> <name> 0|1 a watched object went inactive or active (seen after the frame drew)
//   M <frame> <t> <text>     a step of a road the app marked (Mark)
#include <string>
#include <vector>

namespace engine {

class Timeline {
 public:
  // Truncates `path`; false when it cannot be written. `watched`: names of objects whose
  // active state is recorded.
  static bool Start(const std::string& path, std::vector<std::string> watched);
  static void Stop();
  static bool running();
  // A step of what the app is doing (a fade's start and end, a pano in view); nothing when
  // the timeline is not running, so the marks cost nothing in normal runs.
  static void Mark(const std::string& text);
  // The clock the lines carry.
  static double Now();
};

}  // namespace engine
