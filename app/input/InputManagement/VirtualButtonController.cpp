/*
 * Classifies key releases by time. ProcessButtonUp settles long presses itself and hands a short
 * release to the DoublePressWait routine; while doublePressCheck is set, that routine decides what
 * the next short release means. The BackButtonController handlers clear the flag, which lets
 * ProcessButtonUp start a new wait.
 */
#include "input/InputManagement/VirtualButtonController.h"

#include "engine/Engine.h"
#include "engine/Wait.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok::InputManagement {

float VirtualButtonController::Now() { return static_cast<float>(engine::Time::time()); }

void VirtualButtonController::ProcessButtonState() {
  ProcessButtonDown();
  ProcessButtonUp();
}

void VirtualButtonController::ProcessButtonDown() {
  if (ButtonDown()) downPressTime = Now();
}

void VirtualButtonController::ProcessButtonUp() {
  if (!ButtonUp()) return;
  const float now = Now();
  if (supportDoubleOnly) {
    // Each release restarts the window: releases at 1.0, 1.4 and 1.8 make two double presses.
    if (now - lastSinglePressReleaseTime < doublePressTreshold) HandleDoublePress();
    lastSinglePressReleaseTime = now;
    return;
  }
  holdTime = now - downPressTime;
  // With the default 0.35, a hold of 0.2 is short and 0.4 is long; exactly the threshold counts as
  // short.
  if (holdTime > holdTreshold) {
    HandleLongPress();
    return;
  }
  if (doublePressCheck) return;
  lastSinglePressReleaseTime = now;
  ProcessPress();
}

void VirtualButtonController::ProcessPress() { Coroutiner::RunCoroutine(DoublePressWait(shared_from_this())); }

// Holding self by shared pointer keeps the controller alive until the wait ends.
engine::Routine VirtualButtonController::DoublePressWait(std::shared_ptr<VirtualButtonController> self) {
  self->doublePressCheck = true;
  // Skips the frame of the first release, where ButtonUp is still true and would count as the
  // second.
  co_await engine::NextFrame{};
  while (Now() - self->lastSinglePressReleaseTime < self->doublePressTreshold) {
    if (self->ButtonUp() && self->doublePressCheck) {
      self->lastSinglePressReleaseTime = Now();
      self->HandleDoublePress();
      co_return;
    }
    co_await engine::NextFrame{};
  }
  // A long press handled during the wait has cleared the flag, so no single press follows it.
  if (self->doublePressCheck) {
    self->lastSinglePressReleaseTime = Now();
    self->HandleSinglePress();
  }
}

void BackButtonController::HandleSinglePress() {
  doublePressCheck = false;
  if (OpenedFloorplan)
    ActionExtentions::InvokeIfNotNull(CloseFloorplanAction);
  else
    ActionExtentions::InvokeIfNotNull(ToggleHUDAction);
}

void BackButtonController::HandleDoublePress() {
  doublePressCheck = false;
  if (BackAction) BackAction();
}

void BackButtonController::HandleLongPress() { doublePressCheck = false; }

void BackButtonController::ResetStatics() {
  OpenedFloorplan = false;
  CloseFloorplanAction = {};
  ToggleHUDAction = {};
  BackAction = nullptr;
}

}  // namespace Varnok::InputManagement
