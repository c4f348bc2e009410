/*
 * Back-key releases and quit requests are timed against the engine clock, each component keeping
 * its own last time, while the Mirage Solo checks switch components or objects off at Start.
 */
#include "foundation/startup/EditionBehaviours.h"

#include "engine/Engine.h"
#include "engine/platform/Input.h"
#include "foundation/startup/VrDevice.h"

namespace Varnok {

namespace {
constexpr double kQuitMenuInterval = 5.0;
}

void BackToExit::Update() {
  if (engine::Input::GetKeyUp(engine::KeyCode::Escape)) HandleBackButtonPress();
}

void BackToExit::HandleBackButtonPress() {
  const double now = engine::Time::time();
  // With the 0.7 s threshold, releases at 10.0 and 10.5 quit; at 10.0 and 10.8 they don't, but
  // 10.8 becomes the time the next release is measured from.
  if (!isDoublePressRequired || now - lastPressTime < interPressTreshold) engine::Application::Quit();
  lastPressTime = now;
}

void DoubleBackToQuitDDM::Start() {
  if (!VrDevice::IsMirageSolo()) SetEnabled(false);
}

void DoubleBackToQuitDDM::ShowConfirmQuitMenu() {
  if (!VrDevice::IsMirageSolo()) return;
  const double now = engine::Time::time();
  if (now - lastQuitMenuShownTime < kQuitMenuInterval) return;
  lastQuitMenuShownTime = now;
  engine::Application::Quit();
}

void DoubleBackToQuitGVR::ShowConfirmQuitMenu() {
  const double now = engine::Time::time();
  // Requests at 6 s and 8 s keep 6; one at 11 s is stored.
  if (now - lastQuitMenuShownTime >= kQuitMenuInterval) lastQuitMenuShownTime = now;
}

void ActiveInMirageSoloOnly::Start() {
  if (!VrDevice::IsMirageSolo())
    if (auto object = gameObject()) object->SetActive(false);
}

}  // namespace Varnok
