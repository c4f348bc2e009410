/*
 * Runs the platform's input step in the engine's Input phase and turns SIGTERM and SIGINT into an
 * ordinary quit. In each step the window events and scripts come first, then the pumps, and last
 * the pointer state is read and dispatched to the UI.
 */
#include "engine/platform/Frame.h"

#include <SDL.h>
#include <signal.h>

#include <atomic>
#include <string>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/platform/Android.h"
#include "engine/platform/Controllers.h"
#include "engine/platform/Input.h"
#include "engine/platform/ScriptPlayer.h"
#include "engine/ui/EventSystem.h"

namespace engine::platform {
namespace {
int g_hook = 0;
std::atomic<int> g_quitSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// Only stores the number, as little else is allowed inside a signal handler; the lock-free check
// above keeps the store permitted there.
extern "C" void OnQuitSignal(int signal) { g_quitSignal = signal; }
}  // namespace

void Frame::InstallQuitSignals() {
  // Keeps SDL from installing its own handlers for these signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  struct sigaction action {};
  action.sa_handler = OnQuitSignal;
  sigemptyset(&action.sa_mask);
  action.sa_flags = SA_RESTART;
  sigaction(SIGTERM, &action, nullptr);
  sigaction(SIGINT, &action, nullptr);
}

void Frame::Install() {
  // Removing the old hook first means that repeated installs still run the step once a frame.
  Uninstall();
  g_hook = Engine::Get().AddHook(HookPhase::Input, [] { RunInputPhase(); });
}

void Frame::Uninstall() {
  if (g_hook) Engine::Get().RemoveHook(g_hook);
  g_hook = 0;
}

void PumpWindowEvents();  // WindowEvents.cpp

void Frame::RunInputPhase() {
  // Reads and clears in one step, so a signal is handled once. If two arrive between frames, the
  // later one is reported.
  if (const int signal = g_quitSignal.exchange(0)) {
    Log::Info(std::string("quitting on ") + (signal == SIGTERM ? "SIGTERM" : "SIGINT"));
    Application::Quit();
  }
  PumpWindowEvents();
  if (auto script = ScriptPlayer::Current()) script->Update(Time::unscaledTime());
  if (auto controllers = xr::ScriptedControllerSource::Current()) controllers->Update(Time::unscaledTime());
  android::PermissionService::Pump();
  Input::Pump();
  // Must follow the controller script's Update above, or its events would show a frame late.
  xr::ControllerActions::Pump();
  ui::PointerFrame pointer;
  pointer.position = Input::mousePosition();
  pointer.pressed = Input::pointerPressedThisFrame();
  pointer.released = Input::pointerReleasedThisFrame();
  pointer.held = Input::GetMouseButton(0);
  ui::EventSystem::Dispatch(pointer);
}

}  // namespace engine::platform
