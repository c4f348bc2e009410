/*
 * Turns the action states of one hand into button answers, touchpad positions, swipes and the
 * visibility of a model. Awake finds the pose component, Start launches a coroutine that polls for
 * a usable pose and then calls InitController, and Update refreshes isConnected, which gates the
 * button queries. Activity is kept as isActive plus the time stamp lastActive; some press queries
 * refresh that stamp, so they are not plain reads. LocalControllerHelper stands apart and only
 * hides its own model.
 */
#include "input/controllers/HTCControllerHelper.h"

#include <cmath>

#include "engine/Engine.h"

namespace Varnok {

using engine::xr::ControllerActions;
using InputManagement::MoveDirection;

namespace {
float Now() { return static_cast<float>(engine::Time::time()); }
}  // namespace

// isConnected is refreshed in Update, so a query made earlier in the frame still goes by the
// previous value.
bool HTCControllerHelper::Down(const char* action) const {
  return isConnected && ControllerActions::GetStateDown(action, handType);
}
bool HTCControllerHelper::Up(const char* action) const {
  return isConnected && ControllerActions::GetStateUp(action, handType);
}
bool HTCControllerHelper::Held(const char* action) const {
  return isConnected && ControllerActions::GetState(action, handType);
}
void HTCControllerHelper::MarkActive() { lastActive = Now(); }

bool HTCControllerHelper::isPoseValid() const { return isConnected && trackedObject && trackedObject->isValid(); }
bool HTCControllerHelper::MenuButtonPressDown() const { return Down("Menu"); }
bool HTCControllerHelper::MenuButtonPressUp() const { return Up("Menu"); }

// The position tested is the one stored by the last TouchpadButtonPressDown, so that method must
// have run this frame for a new press to be judged by its own spot.
bool HTCControllerHelper::TriggerButtonPressDown() {
  // "Click" going up counts, as does a centre press of the touchpad.
  const bool pressed =
      Up("Click") || (Down("JoystickPress") && TouchpadPressPos == TouchpadPressPosition::Center);
  if (pressed) MarkActive();
  return pressed;
}
bool HTCControllerHelper::TriggerButtonPressUp() const { return Up("Click"); }
bool HTCControllerHelper::TriggerButtonState() const { return Held("Click"); }
bool HTCControllerHelper::GripButtonPressDown() const { return Down("Grab"); }
bool HTCControllerHelper::GripButtonPressUp() const { return Up("Grab"); }
bool HTCControllerHelper::GripButtonState() const { return Held("Grab"); }

// Besides answering, this stores where the pad was pressed, which TriggerButtonPressDown relies
// on. Update calls it once per connected frame; a further call in that frame just reads and stores
// again.
bool HTCControllerHelper::TouchpadButtonPressDown() {
  const bool pressed = Down("JoystickPress");
  if (pressed) {
    MarkActive();
    TouchpadPressPos = CalculateTouchpadPos();
  }
  return pressed;
}
bool HTCControllerHelper::TouchpadButtonPressUp() const { return Up("JoystickPress"); }
bool HTCControllerHelper::TouchpadButtonPress() const { return Held("JoystickPress"); }
bool HTCControllerHelper::BackButtonPressDown() const { return Down("Back"); }
bool HTCControllerHelper::BackButtonPressUp() const { return Up("Back"); }

bool HTCControllerHelper::GetButtonDown(int buttonID) {
  if (buttonID == 1) return TriggerButtonPressDown();
  if (buttonID == 0) return BackButtonPressDown();
  return false;
}
bool HTCControllerHelper::GetButtonUp(int buttonID) const {
  if (buttonID == 1) return TriggerButtonPressUp();
  if (buttonID == 0) return BackButtonPressUp();
  return false;
}

std::string HTCControllerHelper::GetControllerTypeName() const {
  return mainRenderModel ? mainRenderModel->renderModelName : std::string();
}

// The argument is ignored. isActive is set but lastActive is not, so the idle time keeps counting
// from the last mark.
void HTCControllerHelper::ShowController(bool) {
  if (mainRenderModel) mainRenderModel->SetMeshRenderersEnabled(true);
  isActive = true;
  isShowing = true;
}

void HTCControllerHelper::HideController(bool) {
  if (mainRenderModel) mainRenderModel->SetMeshRenderersEnabled(false);
  isShowing = false;
}

// A corner counts as the centre: (0.8, 0.9) gives Center, while (0.5, 0.9) gives Up and (0.8, 0.2)
// gives Right. The limits are strict, so exactly 0.7 is still Center.
TouchpadPressPosition HTCControllerHelper::CalculateTouchpadPos() const {
  if (!isConnected) return TouchpadPressPosition::Center;
  const glm::vec2 p = ControllerActions::GetAxis("JoystickMove", handType);
  const bool sideways = p.x > 0.7f || p.x < -0.7f;
  if (p.y > 0.7f) return sideways ? TouchpadPressPosition::Center : TouchpadPressPosition::Up;
  if (p.y < -0.7f) return sideways ? TouchpadPressPosition::Center : TouchpadPressPosition::Down;
  if (p.x > 0.7f) return TouchpadPressPosition::Right;
  if (p.x < -0.7f) return TouchpadPressPosition::Left;
  return TouchpadPressPosition::Center;
}

MoveDirection HTCControllerHelper::SwipeDirection(glm::vec2 start, glm::vec2 end) const {
  const glm::vec2 d = end - start;
  const float length = glm::length(d);
  // This test also keeps the division below from a zero length, as long as minTreshold is above 0.
  if (length < minTreshold) return MoveDirection::None;
  // On the unit vector, 0.95 allows about 18 degrees off the axis. A stroke of (1.2, 0.1) has n.x
  // near 0.997 and is Right; (1, 1) has 0.707 on both axes and is None.
  const glm::vec2 n = d / length;
  if (n.x >= 0.95f) return MoveDirection::Right;
  if (n.x <= -0.95f) return MoveDirection::Left;
  if (n.y >= 0.95f) return MoveDirection::Up;
  if (n.y <= -0.95f) return MoveDirection::Down;
  return MoveDirection::None;
}

void HTCControllerHelper::Swipe(glm::vec2 start, glm::vec2 end) {
  const MoveDirection direction = SwipeDirection(start, end);
  if (direction == MoveDirection::None) return;
  if (InputManagement::InputManager::HasInstance())
    InputManagement::InputManager::Instance()->HandleHTCSwipe(direction);
}

void HTCControllerHelper::Awake() {
  // A pose component set beforehand is kept; without one, isActive starts false.
  if (!trackedObject) trackedObject = GetComponent<engine::xr::ControllerPoseComponent>();
  isActive = trackedObject != nullptr;
  lastActive = Now();
}

void HTCControllerHelper::Start() { StartCoroutine(WaitForPose()); }

engine::Routine HTCControllerHelper::WaitForPose() {
  for (;;) {
    // There is no time limit: the test repeats every frame until the pose is valid and has an
    // index of 0 or more.
    if (trackedObject && trackedObject->isValid() && trackedObject->GetDeviceIndex() >= 0) {
      InitController();
      co_return;
    }
    co_await engine::NextFrame{};
  }
}

void HTCControllerHelper::InitController() {
  // The other models lose their whole game objects, not just their list entries. The main model is
  // spared and becomes the only entry of the rebuilt list.
  for (auto& model : renderModels)
    if (model && model != mainRenderModel && model->gameObject()) engine::Destroy(model->gameObject());
  renderModels.clear();
  if (mainRenderModel) {
    renderModels.push_back(mainRenderModel);
    mainRenderModel->SetDeviceIndex(trackedObject ? trackedObject->GetDeviceIndex() : -1);
    mainRenderModel->UpdateModel();
  }
  isConnected = trackedObject && trackedObject->isActive();
  if (isConnected)
    ShowController(false);
  else
    HideController(false);
}

void HTCControllerHelper::Update() {
  const std::string name = GetControllerTypeName();
  if (name != prevCOntrollerName) prevCOntrollerName = name;
  isConnected = trackedObject && trackedObject->isActive();
  // Without an active pose the rest is skipped, so the stroke start, the stored angular velocity
  // and the model's visibility keep their last values.
  if (!isConnected) return;

  // A press takes precedence: touch begins and ends in the same frame are not read, so pressing
  // the pad cannot start or finish a stroke in that frame.
  if (TouchpadButtonPressDown()) {
    isActive = true;
    MarkActive();
  } else {
    // A touch may begin and end in the same frame: both are taken.
    if (ControllerActions::GetStateDown("JoystickTouch", handType)) {
      isActive = true;
      MarkActive();
      posStart = ControllerActions::GetAxis("JoystickMove", handType);
    }
    if (ControllerActions::GetStateUp("JoystickTouch", handType)) {
      isActive = true;
      MarkActive();
      posEnd = ControllerActions::GetAxis("JoystickMove", handType);
      Swipe(posStart, posEnd);
    }
  }

  const glm::vec3 omega = trackedObject->GetAngularVelocity();
  // The change is measured, not the speed: a steady turn adds no activity, while going from (0,
  // 0.5, 0) to (0, 0.65, 0) differs by 0.15 and does.
  if (glm::length(omega - _previousRControllerAngle) > 0.1f) {
    isActive = true;
    MarkActive();
  }
  _previousRControllerAngle = omega;

  if (isActive) {
    if (Now() - lastActive > kIdleSeconds) {
      isActive = false;
      HideController(false);
    }
    // isActive is tested again because the idle branch may just have cleared it. Fresh activity
    // above has already renewed lastActive, so a hidden model returns in the same frame.
    if (isActive && !isShowing) ShowController(false);
  }
}

void LocalControllerHelper::Update() {
  // The flag is cleared right after, so the model is hidden only in a frame that finds it set.
  if (m_prevControllerConnected && m_activeControllerModel) m_activeControllerModel->SetActive(false);
  m_prevControllerConnected = false;
}

}  // namespace Varnok
