/*
 * Listens for holds from Start to OnDestroy and turns the first one that is long enough into a
 * fade; isLoadingScene then blocks further ones.
 */
#include "startup/BackToMenuTrigger.h"

#include "engine/Engine.h"
#include "input/InputManagement/InputEventArgs.h"
#include "input/InputManagement/StateManager.h"
#include "ui/widgets/Faders.h"

namespace Varnok {

void BackToMenuTrigger::Start() {
  StateManager::SubscribeToStateInputEvent<InputEventArgs>(InputType::Hold, engine::Bind(this, &BackToMenuTrigger::OnHold),
                                                           {"Default"});
  subscribed_ = true;
}

void BackToMenuTrigger::OnDestroy() {
  if (!subscribed_) return;
  // The subscription is found by the key of a second Bind on the same object and method, so both
  // must match those in Start.
  StateManager::UnsubscribeFromStateInputEvent<InputEventArgs>(
      InputType::Hold, engine::Bind(this, &BackToMenuTrigger::OnHold).key(), {"Default"});
  subscribed_ = false;
}

void BackToMenuTrigger::OnHold(InputEventArgs args) { CountDownInputHoldTime(args.HoldTime); }

void BackToMenuTrigger::CountDownInputHoldTime(float time) {
  // The limit is exclusive: at 2.0 a hold of exactly 2.0 does nothing, while 2.1 starts the fade.
  if (!isLoadingScene && time > HoldTimeToReturn) StartFadeToBlack();
}

void BackToMenuTrigger::StartFadeToBlack() {
  if (isLoadingScene) return;
  isLoadingScene = true;
  if (engine::IsAlive(ExitFade)) ExitFade->Activate();
}

void BackToMenuTrigger::ReturnToMenu() { engine::SceneManager::LoadScene(1); }

}  // namespace Varnok
