#pragma once
// Debug components a developer drops into a scene while testing; none takes part in the
// viewer's flows. "Each frame" means each Update while enabled. Main thread only.
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

// Logs at error level "Enabled" on enable; on disable "Game Object disabled" when its
// object is still active itself, else "Script deactivated".
class ActivationChecker : public engine::Component {
 public:
  void OnEnable() override;
  void OnDisable() override;
};

// On its first frame, in the gyro test mode, zeroes its object's local rotation; then
// disables itself.
class CameraRotationDebuger : public engine::Component {
 public:
  void Update() override;
};

// Each frame label n shows transform n's local rotation quaternion as
// "x: {0,10}, y: {1,10}, z: {2,10}".
class CameraRotationDebug : public engine::Component {
 public:
  std::shared_ptr<engine::Object> t1, t2, t3;
  std::shared_ptr<engine::ui::Text> label1, label2, label3;
  void Update() override;
  static std::string Format(const std::shared_ptr<engine::Object>& t);
};

// Each frame puts its object at that longitude and latitude (degrees) at radius 1.
class RuntimeTester : public engine::Component {
 public:
  float Longitude = 0, Latitude = 0;
  void Update() override;
};

class NativeDebugLogger : public engine::Component {
 public:
  static void LogMessage(const std::string&) {}
  void OnLogMessage(const std::string&, const std::string&, int) {}
};

struct MockDbg {
  static void Log(const std::string&) {}
  static void LogWarning(const std::string&) {}
  static void LogError(const std::string&) {}
  static void LogError(const std::exception&) {}
};

struct HelperMethods {
  static void PrintSystemInfo() {}
};

}  // namespace Varnok
