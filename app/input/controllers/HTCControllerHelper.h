#pragma once
// One hand-held headset controller over the platform's action system (the actions "Click",
// "Menu", "Grab", "Back", "JoystickPress", "JoystickMove", "JoystickTouch" of handType).
// It waits for a valid pose with a device index, then sets up the controller model; each
// frame it tracks whether the pose is active, counts touchpad presses, touch begins and
// ends and turns of the pose (angular velocity changing by more than 0.1) as activity,
// shows the model while in use and hides it after 10 s without activity. A touchpad
// stroke of at least minTreshold that runs straight along an axis is a swipe, handed to
// the input manager. Every button property is false while the pose is not active.
// Main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/platform/Controllers.h"
#include "input/InputManagement/InputManager.h"

namespace Varnok {

enum class TouchpadPressPosition { Center = 0, Up = 1, Down = 2, Right = 3, Left = 4 };

class HTCControllerHelper : public engine::Component {
 public:
  static constexpr float kIdleSeconds = 10;

  bool isConnected = false;
  float lastActive = 0;
  glm::vec3 _previousRControllerAngle{0.0f};
  engine::xr::Hand handType = engine::xr::Hand::RightHand;
  std::shared_ptr<engine::xr::ControllerPoseComponent> trackedObject;
  std::vector<std::shared_ptr<engine::xr::ControllerRenderModel>> renderModels;
  std::shared_ptr<engine::xr::ControllerRenderModel> mainRenderModel;
  bool isActive = false;
  bool isShowing = false;
  glm::vec2 posStart{0.0f}, posEnd{0.0f};
  TouchpadPressPosition TouchpadPressPos = TouchpadPressPosition::Center;
  std::string prevCOntrollerName;
  float minTreshold = 1;

  bool isPoseValid() const;
  bool MenuButtonPressDown() const;
  bool MenuButtonPressUp() const;
  bool TriggerButtonPressDown();
  bool TriggerButtonPressUp() const;
  bool TriggerButtonState() const;
  bool GripButtonPressDown() const;
  bool GripButtonPressUp() const;
  bool GripButtonState() const;
  bool TouchpadButtonPressDown();
  bool TouchpadButtonPressUp() const;
  bool TouchpadButtonPress() const;
  bool BackButtonPressDown() const;
  bool BackButtonPressUp() const;
  bool GetButtonDown(int buttonID);
  bool GetButtonUp(int buttonID) const;
  bool GetTouchDown() const { return false; }
  std::string GetControllerTypeName() const;
  void ShowController(bool permanent);
  void HideController(bool permanent);

  TouchpadPressPosition CalculateTouchpadPos() const;
  // The swipe direction of a stroke, or None when it is too short or diagonal.
  InputManagement::MoveDirection SwipeDirection(glm::vec2 start, glm::vec2 end) const;
  void Swipe(glm::vec2 start, glm::vec2 end);
  void InitController();

  void Awake() override;
  void Start() override;
  void Update() override;

 private:
  bool Down(const char* action) const;
  bool Up(const char* action) const;
  bool Held(const char* action) const;
  void MarkActive();
  engine::Routine WaitForPose();
};

// A Quest or Rift controller model: hidden again each frame after a connection change.
class LocalControllerHelper : public engine::Component {
 public:
  enum class ControllerType { QuestAndRiftS = 1, Rift = 2, Quest2 = 3 };
  std::shared_ptr<engine::Object> m_modelQuestAndRiftSController, m_modelRiftController, m_modelQuest2Controller;
  std::shared_ptr<engine::Object> m_activeControllerModel;
  bool m_hasInputFocus = true, m_hasInputFocusPrev = false, m_prevControllerConnected = false;
  bool isRight = true;
  ControllerType activeControllerType = ControllerType::Rift;

  void Update() override;
};

}  // namespace Varnok
