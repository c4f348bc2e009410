#pragma once
// The platform's part of each frame, as one engine hook in the input phase, in this order:
// the current --script player (ScriptPlayer::Current) and the scripted controller source
// (xr::ScriptedControllerSource::Current) fire what is due, the permission stand-in
// advances its open question (focus changes), Input::Pump and ControllerActions::Pump
// apply the queued input, and the pointer goes to the UI event system
// (ui::EventSystem::Dispatch).
// Install() may be called again at any time (after Engine::Reset, which drops hooks); it
// replaces the hook it installed before.
namespace engine::platform {

class Frame {
 public:
  static void Install();
  static void Uninstall();
  // The hook's work, for callers that drive frames themselves.
  static void RunInputPhase();
  // SIGTERM and SIGINT end the run at the next frame as closing the window does, with or
  // without a window. Call before anything starts SDL, which would otherwise take the
  // signals for its own event queue (read only while a window is open).
  static void InstallQuitSignals();
};

}  // namespace engine::platform
