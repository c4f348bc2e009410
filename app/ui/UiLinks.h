#pragma once
// What the user interface reaches in the libraries above it (analytics, the viewer, input,
// the content service), filled by the running app when its scenes are registered. Unset
// links do nothing (or answer false / empty), as when that subsystem is not there.
#include <functional>
#include <string>

#include "engine/Delegate.h"
#include "engine/Json.h"

namespace Varnok {

struct UiLinks {
  // A named platform-analytics event.
  static inline std::function<void(const std::string& name, const engine::json::Json& parameters)> LogNamedEvent;
  // The music mute record: muted or unmuted, with the track's id (the viewer adds the
  // selected pano and gallery).
  static inline std::function<void(bool muted, const std::string& trackId)> SendMusicMuteRecord;
  // Mutes or unmutes the viewer's video players.
  static inline std::function<void(bool muted)> MuteVideoPlayer;
  // Flips the gyroscope setting through the camera controller.
  static inline std::function<void()> ToggleGyro;
  // The input state ("HUD", "Default") and the flat-mode screen-centre pointer.
  static inline std::function<void(const std::string& state)> SetInputState;
  static inline std::function<void(bool use)> SetCenterPointer;
  static inline std::function<void()> HidePointer;
  // Whether the pointer is over a UI element (burger-menu double tap).
  static inline std::function<bool()> IsPointerOverSomething;
  // Closes the floor plan when the HUD opens.
  static inline std::function<void()> CloseFloorPlan;
  // The content manager: whether it exists with a selected gallery, whether the view is
  // inside a project.
  static inline std::function<bool()> HasSelectedGallery;
  static inline std::function<bool()> ViewIsInProject;
  // The on-screen keyboard of the magic-code field.
  static inline std::function<bool()> IsKeyboardVisible;
  static inline std::function<void()> HideKeyboard;
  static inline std::function<void()> ReopenKeyboard;
  // The back key's HUD toggle (subscribe, unsubscribe).
  static inline std::function<engine::CallbackKey(std::function<void()>)> AddToggleHUDAction;
  static inline std::function<void(const engine::CallbackKey&)> RemoveToggleHUDAction;
};

}  // namespace Varnok
