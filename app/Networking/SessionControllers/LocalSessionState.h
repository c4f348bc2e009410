#pragma once
// What the session's buttons read of the local player: the presenter test and voice chat
// turning on or off. The session controllers own it; the buttons sit above them and must
// not need the controllers themselves.
#include "engine/Delegate.h"

namespace Networking {

struct LocalSessionState {
  static constexpr const char* PresenterModeKey = "presenterMode";

  static bool IsPresenter();
  // Voice chat on or off (the microphone buttons listen).
  static inline engine::Delegate<void(bool)> E_VoipStateChanged;
};

}  // namespace Networking
