#pragma once
// Our stand-in for a headset's controller action system: named actions per hand, read once
// a frame. A boolean action is held (GetState), went down this frame (GetStateDown) or went
// up this frame (GetStateUp); a 2D action has a position (GetAxis). Each hand also has a
// tracked pose: active, valid, the tracked device's index and its angular velocity (rad/s).
//
// No controller is attached on the desktop: states change only through an action source.
// ControllerActions::Queue* take effect at the next Pump (the platform's input phase),
// which also clears the this-frame flags; a press and release queued for one frame both
// show (down and up in the same frame, not held). ScriptedControllerSource plays timed lines
//   <seconds> <hand> <verb> <arguments>        # comment
// with hand Left or Right and the verbs
//   press ACTION | release ACTION              a boolean action goes down / up
//   axis ACTION X Y                            a 2D action moves to X Y
//   pose active|inactive|valid|invalid         the pose's tracking state
//   device INDEX                               the tracked device's index
//   spin X Y Z                                 the pose's angular velocity
// Times are seconds of unscaled app time; bad lines are logged and skipped.
// Main thread only.
#include <glm/glm.hpp>
#include <memory>

#include "engine/Object.h"
#include <string>
#include <vector>

namespace engine::xr {

enum class Hand { Any = 0, LeftHand = 1, RightHand = 2 };

struct ControllerPose {
  bool active = false;
  bool valid = false;
  int deviceIndex = -1;
  glm::vec3 angularVelocity{0.0f};
};

class ControllerActions {
 public:
  static bool GetState(const std::string& action, Hand hand);
  static bool GetStateDown(const std::string& action, Hand hand);
  static bool GetStateUp(const std::string& action, Hand hand);
  static glm::vec2 GetAxis(const std::string& action, Hand hand);
  static ControllerPose Pose(Hand hand);

  static void QueueButton(const std::string& action, Hand hand, bool down);
  static void QueueAxis(const std::string& action, Hand hand, glm::vec2 value);
  static void QueuePose(Hand hand, const ControllerPose& pose);

  static void Pump();
  static void Reset();
};

// The tracked pose of one hand's controller, as a scene component.
class ControllerPoseComponent : public Component {
 public:
  Hand inputSource = Hand::RightHand;
  bool isActive() const { return ControllerActions::Pose(inputSource).active; }
  bool isValid() const { return ControllerActions::Pose(inputSource).valid; }
  int GetDeviceIndex() const { return ControllerActions::Pose(inputSource).deviceIndex; }
  glm::vec3 GetAngularVelocity() const { return ControllerActions::Pose(inputSource).angularVelocity; }
};

// The controller's model: its name follows the tracked device (SetModelName is what the
// runtime reports); Show/Hide switch the mesh renderers below it.
class ControllerRenderModel : public Component {
 public:
  std::string renderModelName;
  int deviceIndex = -1;
  void SetDeviceIndex(int index) { deviceIndex = index; }
  // Takes the model name the runtime reports for the device, when there is one.
  void UpdateModel();
  void SetMeshRenderersEnabled(bool enabled);
  // What the runtime reports for a device index (tests and scripts set it).
  static void SetModelName(int deviceIndex, const std::string& name);
};

class ScriptedControllerSource {
 public:
  struct Event {
    double time = 0;
    Hand hand = Hand::RightHand;
    std::string verb;
    std::vector<std::string> args;
  };
  static std::vector<Event> Parse(const std::string& text);
  explicit ScriptedControllerSource(std::vector<Event> events) : events_(std::move(events)) {}
  // Queues what is due at `now`.
  void Update(double now);
  bool finished() const { return next_ >= events_.size(); }

  // The source the platform's input phase runs; none by default.
  static void SetCurrent(std::shared_ptr<ScriptedControllerSource> source);
  static std::shared_ptr<ScriptedControllerSource> Current();

 private:
  std::vector<Event> events_;
  size_t next_ = 0;
};

}  // namespace engine::xr
