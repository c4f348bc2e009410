/*
 * Turns presses of on-screen and physical keys into calls of the subscribed handlers, and shows,
 * hides and places the keyboards. A click runs from VRButton through its group to CallKeyDown and
 * on to Deliver; physical keys enter at Deliver. Show and Hide share one transition flag and one
 * tween, and the flag is cleared only when the transition completes. The text keyboard registers
 * itself as the instance in Awake, while the numeric one is made on demand; both are held weakly.
 */
#include "ui/keyboards/VRKeyboards.h"

#include <algorithm>
#include <cctype>
#include <glm/gtc/quaternion.hpp>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "engine/platform/Input.h"
#include "foundation/startup/Temp.h"
#include "input/InputManagement/StateManager.h"

namespace Varnok {

namespace {
std::string Lower(std::string s) {
  // The unsigned char parameter matters: a negative char passed to tolower is undefined behaviour.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}
std::string Upper(std::string s) {
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  return s;
}
}  // namespace

void VRButton::Awake() {
  engine::ui::Button::Awake();
  TextComponent = gameObject()->GetComponentInChildren<engine::ui::Text>(true);
  onClick += engine::Bind(this, &VRButton::OnButtonClick);
}

void VRButton::OnButtonClick() {
  if (!ButtonsGroup) return;
  // The text keyboard takes the key when a group names both.
  if (ButtonsGroup->VRKeyboard)
    ButtonsGroup->VRKeyboard->CallKeyDown(KeyCode);
  else if (ButtonsGroup->VRNumericKeyboard)
    ButtonsGroup->VRNumericKeyboard->CallKeyDown(KeyCode);
}

void VRKeyboardBase::SubscribeToAlphanumericKeyDown(std::function<void(const std::string&)> onKeyDown) {
  if (!onKeyDown) return;
  // The filter is part of the stored handler, so alphanumeric and any-key handlers share one list
  // and run in the order they subscribed.
  _keyPressed.push_back([onKeyDown](const std::string& key) {
    if (IsAlphanumericKey(key)) onKeyDown(key);
  });
}

void VRKeyboardBase::SubscribeToAnyKeyDown(std::function<void(const std::string&)> onKeyDown) {
  if (onKeyDown) _keyPressed.push_back(std::move(onKeyDown));
}

void VRKeyboardBase::SubscribeToKeyDown(const std::string& keyCode, std::function<void()> onKeyDown) {
  if (!onKeyDown) return;
  // An empty key code subscribes to every key.
  if (keyCode.empty()) {
    _keyPressed.push_back([onKeyDown](const std::string&) { onKeyDown(); });
    return;
  }
  _keyPressedEvents[Lower(keyCode)].push_back(std::move(onKeyDown));
}

void VRKeyboardBase::CallKeyDown(std::string keyCode) {
  // In upper-case mode "a" reaches the every-key handlers as "A", while "del" stays as it is.
  // Deliver lower-cases the code for its lookup, so handlers stored for "a" still run.
  if (IsUpperCase && IsAlphanumericKey(keyCode)) keyCode = Upper(keyCode);
  Deliver(keyCode);
}

void VRKeyboardBase::Deliver(const std::string& keyCode) {
  // Copies: a handler may subscribe more.
  if (auto it = _keyPressedEvents.find(Lower(keyCode)); it != _keyPressedEvents.end()) {
    auto handlers = it->second;
    for (auto& h : handlers) h();
  }
  // Copied after the key's own handlers have run, so an every-key handler that one of them
  // subscribes already receives this key.
  auto every = _keyPressed;
  for (auto& h : every) h(keyCode);
}

void VRKeyboardBase::Start() {
  // Weak, so these subscriptions do not keep the keyboard alive and do nothing once it is gone.
  std::weak_ptr<VRKeyboardBase> self = std::static_pointer_cast<VRKeyboardBase>(shared_from_this());
  auto hide = [self] {
    if (auto s = self.lock(); engine::IsAlive(s)) s->Hide();
  };
  if (SubscribeToPanoSelection) SubscribeToPanoSelection(hide);
  StateManager::SubscribeToStateChangeEvent("Default", hide);
}

void VRKeyboardBase::Show() {
  if (isInTransition_) return;
  isInTransition_ = true;
  gameObject()->SetActive(true);
  // Placed once per Show; the keyboard does not follow the camera while it is open.
  if (Temp::_VRMode) Place();
  auto group = _canvasGroup;
  std::weak_ptr<VRKeyboardBase> self = std::static_pointer_cast<VRKeyboardBase>(shared_from_this());
  // Ends the transition: input is enabled only now, after the fade, and later Show and Hide calls
  // are accepted again. Without a canvas group it runs at once.
  auto done = [self] {
    auto s = self.lock();
    if (!engine::IsAlive(s)) return;
    if (s->_canvasGroup) s->_canvasGroup->interactable = true;
    s->isInTransition_ = false;
  };
  if (tween_) tween_->Kill();
  if (!group) {
    done();
    return;
  }
  tween_ = engine::ui::Tween::To(
      shared_from_this(), [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 1.0f, 0.5f);
  tween_->OnComplete(done);
}

void VRKeyboardBase::Hide(float delay, std::function<void()> onHidden) {
  auto o = gameObject();
  // A call dropped here never runs onHidden.
  if (!o || !o->activeInHierarchy() || isInTransition_) return;
  // Set before the delay, so the keyboard takes no further Show or Hide while it waits.
  isInTransition_ = true;
  if (_canvasGroup) _canvasGroup->interactable = false;
  StartCoroutine(HideAfter(std::static_pointer_cast<VRKeyboardBase>(shared_from_this()), delay, std::move(onHidden)));
}

// Static with a weak pointer, so a long delay does not keep the keyboard alive; it is looked up
// again after the wait.
engine::Routine VRKeyboardBase::HideAfter(std::weak_ptr<VRKeyboardBase> self, float delay,
                                          std::function<void()> onHidden) {
  if (delay > 0) co_await engine::WaitSeconds{delay};
  auto s = self.lock();
  if (!engine::IsAlive(s)) co_return;
  // The flag is cleared before onHidden runs, so the callback can call Show without it being
  // dropped.
  auto finish = [self, onHidden] {
    auto k = self.lock();
    if (!engine::IsAlive(k)) return;
    k->gameObject()->SetActive(false);
    k->isInTransition_ = false;
    if (onHidden) onHidden();
  };
  if (s->tween_) s->tween_->Kill();
  auto group = s->_canvasGroup;
  if (!group) {
    finish();
    co_return;
  }
  // Tied to the group: the keyboard's own routines stop when it deactivates at the end.
  s->tween_ = engine::ui::Tween::To(
      group, [group] { return group->alpha; }, [group](float a) { group->alpha = a; }, 0.0f, 0.5f);
  s->tween_->OnComplete(finish);
}

void VRKeyboardBase::Toggle() {
  auto o = gameObject();
  if (o && o->activeSelf())
    Hide();
  else
    Show();
}

void VRKeyboardBase::Place() {
  auto camera = PlacementCamera();
  if (!camera) return;
  auto eye = camera->gameObject();
  glm::vec3 forward = eye->forward();
  forward.y = 0;
  // Looking straight up or down leaves no horizontal direction, and normalizing a zero vector
  // would give NaN. Forward then stays zero: the keyboard goes straight below the eye and keeps
  // its rotation.
  forward = glm::length(forward) <= 1e-5f ? glm::vec3(0) : glm::normalize(forward);
  const float below = engine::SceneManager::activeBuildIndex() != 0 ? 0.25f : 0.5f;
  auto o = gameObject();
  // In the viewer scene an eye at (0, 1.6, 0) looking along +z puts the keyboard at (0, 1.35, 1).
  o->SetPosition(eye->position() + forward * _depth - glm::vec3(0, 1, 0) * below);
  if (forward != glm::vec3(0)) {
    const glm::quat look = glm::quatLookAtLH(forward, glm::vec3(0, 1, 0));
    // Multiplied on the right, the 5 degree tilt turns about the keyboard's own x axis, whichever
    // way it faces.
    o->SetRotation(look * glm::angleAxis(glm::radians(5.0f), glm::vec3(1, 0, 0)));
  }
}

// Gives null until a live keyboard has registered; none is made here.
std::shared_ptr<VRKeyboardController> VRKeyboardController::Instance() {
  auto k = _instance.lock();
  return engine::IsAlive(k) ? k : nullptr;
}

void VRKeyboardController::Initialize() {
  _instance = std::static_pointer_cast<VRKeyboardController>(shared_from_this());
}

void VRKeyboardController::Awake() { Initialize(); }

void VRKeyboardController::Start() {
  VRKeyboardBase::Start();
  if (!eventCamera) return;
  // Walks from this object up through its parents and gives eventCamera to the nearest canvas
  // only.
  for (auto o = gameObject(); o; o = o->parent())
    if (auto canvas = o->GetComponent<engine::ui::Canvas>()) {
      canvas->worldCamera = eventCamera;
      break;
    }
}

std::shared_ptr<engine::render::Camera> VRKeyboardController::PlacementCamera() const {
  return eventCamera ? eventCamera : engine::render::Camera::main();
}

void VRKeyboardController::CallKeyDown(std::string keyCode) {
  // The lock stops one-character keys; "del" and "submit" still get through.
  if (inputLock && IsAlphanumericKey(keyCode)) return;
  VRKeyboardBase::CallKeyDown(std::move(keyCode));
}

// Instance asks for the path only when it makes a keyboard, so a live one is kept when the mode
// changes.
const char* VRNumericKeyboardController::TemplatePath() {
  if (Temp::_VRMode || IsEditorHost)
    return engine::SceneManager::activeBuildIndex() != 0 ? CurvedVRKeyboardTemplatePath : FlatVRKeyboardTemplatePath;
  return NonVRKeyboardTemplatePath;
}

std::shared_ptr<VRNumericKeyboardController> VRNumericKeyboardController::Instance() {
  if (auto k = _instance.lock(); engine::IsAlive(k)) return k;
  const std::string path = TemplatePath();
  auto made = engine::Resources::Instantiate(path);
  if (!made) {
    engine::Log::Error("Keyboard template " + path + " is missing.");
    return nullptr;
  }
  auto keyboard = made->GetComponentInChildren<VRNumericKeyboardController>(true);
  if (!keyboard) {
    engine::Log::Error("Keyboard template " + path + " has no numeric keyboard.");
    // A failed attempt leaves no object behind and _instance unset, so the next call tries again.
    engine::Destroy(made);
    return nullptr;
  }
  _instance = keyboard;
  return keyboard;
}

void VRNumericKeyboardController::Update() {
  using engine::Input;
  using K = engine::KeyCode;
  std::string key;
  // Sends at most one key a frame. Enter and Backspace are already tested in the first pass, so
  // among several presses 0 wins, then Enter, then Backspace, then the digits from 1 up.
  for (int d = 0; d <= 9 && key.empty(); ++d) {
    const auto main = static_cast<K>(static_cast<int>(K::Alpha0) + d);
    const auto pad = static_cast<K>(static_cast<int>(K::Keypad0) + d);
    if (Input::GetKeyDown(main) || Input::GetKeyDown(pad))
      key = std::to_string(d);
    else if (Input::GetKeyDown(K::Return) || Input::GetKeyDown(K::KeypadEnter))
      key = "submit";
    else if (Input::GetKeyDown(K::Backspace))
      key = "del";
  }
  // Goes past CallKeyDown, whose upper-casing would change neither a digit nor these named keys.
  if (!key.empty()) Deliver(key);
}

}  // namespace Varnok
