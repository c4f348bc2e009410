#pragma once
// Debug components a developer drops into a scene while testing; none takes part in the
// viewer's flows. "Each frame" means each Update while enabled. Main thread only.
#include <map>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/ui/Graphic.h"

#include <glm/gtc/quaternion.hpp>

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

// Each frame shows the yaw (degrees, 0 to 360) of the head positioner, camera rotator,
// tracking space and centre eye (local), and of the centre eye in the world; the players'
// view corrections are listed when they change. _label defaults to the text on its object.
class DebugBandit : public engine::Component {
 public:
  std::shared_ptr<engine::Object> _headPositioner, _cameraRotator, _trackingSpace, _centerEye;
  std::shared_ptr<engine::ui::Text> _label, _playersLabel;
  std::map<int, float> _playersWithViewCorrection;

  void Awake() override;
  void Update() override;
  void OnPlayerConnected(int playerId, float viewCorrection);
  void OnPlayerDisconnected(int playerId);
  // 0 to 360 degrees about the vertical axis.
  static float Yaw(const glm::quat& rotation);

 private:
  void RewritePlayers();
};

// Each frame logs at info level "SArea: ", the screen's safe area as
// "(x:0.00, y:0.00, width:0.00, height:0.00)", a blank and the screen orientation's name.
class DebugSpam : public engine::Component {
 public:
  void Update() override;
  static std::string Line();
};

// Each frame casts a physics ray of at most 1000 units from the main camera through the
// pointer's screen position; the hit is not used.
class RaycaterDebug : public engine::Component {
 public:
  std::shared_ptr<engine::Object> _centerEye;  // not used
  void Update() override;
};

// Each frame puts its object at that longitude and latitude (degrees) at radius 1.
class RuntimeTester : public engine::Component {
 public:
  float Longitude = 0, Latitude = 0;
  void Update() override;
};

// Looks up a model texture in the model storage once at start (no answer is awaited).
class ResTest : public engine::Component {
 public:
  static constexpr const char* kModifier = "TestModel";
  static constexpr const char* kTexturePath = "C:/Dev/Models/TestModel/Textures/albedo.png";
  void Start() override;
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
