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
};

}  // namespace engine::platform
