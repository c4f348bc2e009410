#include "engine/platform/Frame.h"

#include "engine/Engine.h"
#include "engine/platform/Android.h"
#include "engine/platform/Controllers.h"
#include "engine/platform/Input.h"
#include "engine/platform/ScriptPlayer.h"
#include "engine/ui/EventSystem.h"

namespace engine::platform {
namespace {
int g_hook = 0;
}

void Frame::Install() {
  Uninstall();
  g_hook = Engine::Get().AddHook(HookPhase::Input, [] { RunInputPhase(); });
}

void Frame::Uninstall() {
  if (g_hook) Engine::Get().RemoveHook(g_hook);
  g_hook = 0;
}

void PumpWindowEvents();  // WindowEvents.cpp

void Frame::RunInputPhase() {
  PumpWindowEvents();
  if (auto script = ScriptPlayer::Current()) script->Update(Time::unscaledTime());
  if (auto controllers = xr::ScriptedControllerSource::Current()) controllers->Update(Time::unscaledTime());
  android::PermissionService::Pump();
  Input::Pump();
  xr::ControllerActions::Pump();
  ui::PointerFrame pointer;
  pointer.position = Input::mousePosition();
  pointer.pressed = Input::pointerPressedThisFrame();
  pointer.released = Input::pointerReleasedThisFrame();
  pointer.held = Input::GetMouseButton(0);
  ui::EventSystem::Dispatch(pointer);
}

}  // namespace engine::platform
