/*
 * Fades in a warning over the VR view, then waits for the user either to press the back button or
 * to leave VR with Escape or by holding the phone in portrait. After leaving, the same overlay
 * stays up until the button is pressed and XR is switched on again. Transition polls
 * _backtoVRButtonPressed each frame, and isDuringTransition_ covers the whole stay outside VR, so
 * further requests are refused until the fade-out is over.
 */
#include "foundation/startup/VRModeTransitionController.h"

#include <algorithm>

#include "engine/Timeline.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/Wait.h"
#include "engine/platform/Input.h"
#include "engine/ui/EventSystem.h"

namespace Varnok {
namespace {
// The first StandaloneInputModule of the loaded scenes, enabled or not.
std::shared_ptr<engine::ui::StandaloneInputModule> FirstStandaloneModule() {
  for (auto& o : engine::Engine::Get().Objects())
    if (auto m = o->GetComponent<engine::ui::StandaloneInputModule>()) return m;
  return nullptr;
}
}  // namespace

void VRModeTransitionController::InitializeInstance() {
  _canvasGroup = GetComponent<engine::ui::CanvasGroup>();
  if (!_canvasGroup) _canvasGroup = AddComponent<engine::ui::CanvasGroup>();
  if (_backToVRButton)
    _backToVRButton->onClick += [self = engine::WeakSelf(this)] {
      if (auto s = engine::Live(self)) s->_backtoVRButtonPressed = true;
    };
}

bool VRModeTransitionController::MakeTransition(const std::string& warningMessage, std::function<void()> onFinished) {
  // A refused request does not call its onFinished; true means done or started, not that VR was
  // left.
  if (isDuringTransition_) return false;
  // Without the XR display VR is left already: done at once, nothing shown.
  if (!engine::XRSettings::enabled) {
    if (onFinished) onFinished();
    return true;
  }
  if (_messageLabel) _messageLabel->text = warningMessage;
  if (_backToVRButton) _backToVRButton->gameObject()->SetActive(true);
  StartCoroutine(Transition(std::move(onFinished)));
  return true;
}

engine::Routine VRModeTransitionController::Transition(std::function<void()> onFinished) {
  auto group = _canvasGroup;
  // Drops a press left from an earlier transition, which would otherwise end this one at once.
  _backtoVRButtonPressed = false;
  if (!engine::XRSettings::enabled) {
    co_await engine::NextFrame{};
    co_return;
  }
  group->blocksRaycasts = true;
  group->interactable = false;
  group->alpha = 0;
  isDuringTransition_ = true;
  engine::Timeline::Mark("vr transition start");

  while (group->alpha < 1.0f) {
    // The clamp lets alpha land on exactly 1, which ends the loop. With a _fadeTime of 0.5 and 0.1
    // s frames each step is 0.2, so about five frames.
    group->alpha = std::clamp(group->alpha + engine::Time::deltaTime() / _fadeTime, 0.0f, 1.0f);
    co_await engine::NextFrame{};
  }
  group->interactable = true;

  bool leftVR = false;
  while (true) {
    // Going back from here skips onFinished, since VR was not left.
    if (_backtoVRButtonPressed) {
      group->interactable = false;
      break;
    }
    if (engine::Input::GetKeyDown(engine::KeyCode::Escape) ||
        engine::Input::deviceOrientation() == engine::DeviceOrientation::Portrait) {
      engine::XRSettings::enabled = false;
      co_await engine::WaitSeconds{1.0};
      leftVR = true;
      break;
    }
    co_await engine::NextFrame{};
  }

  if (leftVR) {
    if (auto module = FirstStandaloneModule()) module->SetEnabled(true);
    // Runs about a second after XR was switched off, with the overlay still opaque and blocking.
    if (onFinished) onFinished();
    co_await engine::NextFrame{};
    if (_messageLabel) _messageLabel->text.clear();
    engine::Screen::SetOrientation(engine::ScreenOrientation::LandscapeLeft);
    while (!_backtoVRButtonPressed) co_await engine::NextFrame{};
    co_await engine::WaitSeconds{1.0};
    engine::XRSettings::enabled = true;
    group->interactable = false;
  }

  while (group->alpha > 0.0f) {
    group->alpha = std::clamp(group->alpha - engine::Time::deltaTime() / _fadeTime, 0.0f, 1.0f);
    co_await engine::NextFrame{};
  }
  // Input under the overlay is released only once it is fully transparent.
  group->blocksRaycasts = false;
  isDuringTransition_ = false;
  engine::Timeline::Mark("vr transition end");
  co_await engine::NextFrame{};
}

}  // namespace Varnok
