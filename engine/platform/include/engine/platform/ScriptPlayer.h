#pragma once
// Timed input from a text file (the runner's --script): one event a line,
//   <seconds> <verb> <arguments>     # a comment runs to the end of the line
// with the verbs
//   click NAME                 tap the centre of the first active object of that name on the
//                              screen (engine/ui/TapCheck.h): pointer down, and up a frame later
//   direct-click NAME          run the object's click without the screen (ExecuteClick), for a
//                              test that says why a finger cannot do what it needs
//   tap X Y                    pointer down and up at pixel X Y (origin top-left)
//   drag X1 Y1 X2 Y2 SECONDS   pointer down at X1 Y1, moved to X2 Y2 over SECONDS, up
//   key NAME                   key down and up (KeyCodeFromName; Escape is the back key)
//   pick FILE                  the photo picker delivers the picture FILE
//   type TEXT                  the open touch keyboard receives TEXT (one word)
//   link URL [STRENGTH]        a dynamic link arrives (None, Weak, Strong, Perfect; default Perfect)
//   attitude X Y Z W           the device rotation (a quaternion; the gyroscope is then present)
//   accel X Y Z                the accelerometer reading, g
//   orientation NAME           the device orientation (Portrait, LandscapeLeft, ...)
// A sensor sample holds until the next one (engine/platform/Sensors.h).
// Times are seconds of unscaled app time (Time::unscaledTime). An event fires in the first
// frame whose time has reached it; events of one time fire in file order. Malformed lines,
// and clicks whose object is missing or inactive or which a tap would not reach (not
// clickable, not interactable, transparent, off the screen, covered by another object),
// are logged with the reason and skipped.
// Main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace engine::platform {

struct ScriptEvent {
  double time = 0;
  std::string verb;
  std::vector<std::string> args;
  int line = 0;
};

class ScriptPlayer {
 public:
  // Parses the text; bad lines are logged (with their line number) and left out.
  static std::vector<ScriptEvent> Parse(const std::string& text);
  // Empty when the file cannot be read.
  static std::shared_ptr<ScriptPlayer> FromFile(const std::string& path);

  explicit ScriptPlayer(std::vector<ScriptEvent> events);

  // Fires what is due at `now` (seconds) and advances running drags.
  void Update(double now);
  bool finished() const { return next_ >= events_.size() && drags_.empty(); }
  const std::vector<ScriptEvent>& events() const { return events_; }

  // The player the platform frame hook runs; none by default.
  static void SetCurrent(std::shared_ptr<ScriptPlayer> player);
  static std::shared_ptr<ScriptPlayer> Current();

 private:
  struct Drag {
    double start, duration;
    glm::vec2 from, to;
  };
  void Fire(const ScriptEvent& e);
  std::vector<ScriptEvent> events_;
  size_t next_ = 0;
  std::vector<Drag> drags_;
};

}  // namespace engine::platform
