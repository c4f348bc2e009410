#pragma once
// What the user interface reaches in the libraries above it (analytics, the viewer, input,
// the content service), filled by the running app when its scenes are registered. Unset
// links do nothing (or answer false / empty), as when that subsystem is not there.
#include "engine/Seam.h"
#include <functional>
#include <string>

#include "engine/Delegate.h"
#include "engine/Json.h"

namespace Varnok {

struct UiLinks {
  // A named platform-analytics event.
  static inline engine::Seam<void(const std::string& name, const engine::json::Json& parameters)> LogNamedEvent{"UiLinks::LogNamedEvent"};
  // The music mute record: muted or unmuted, with the track's id (the viewer adds the
  // selected pano and gallery).
  static inline engine::Seam<void(bool muted, const std::string& trackId)> SendMusicMuteRecord{"UiLinks::SendMusicMuteRecord"};
  // Mutes or unmutes the viewer's video players.
  static inline engine::Seam<void(bool muted)> MuteVideoPlayer{"UiLinks::MuteVideoPlayer"};
  // Flips the gyroscope setting through the camera controller.
  static inline engine::Seam<void()> ToggleGyro{"UiLinks::ToggleGyro"};
  // The input state ("HUD", "Default") and the flat-mode screen-centre pointer.
  static inline engine::Seam<void(const std::string& state)> SetInputState{"UiLinks::SetInputState"};
  static inline engine::Seam<void(bool use)> SetCenterPointer{"UiLinks::SetCenterPointer"};
  static inline engine::Seam<void()> HidePointer{"UiLinks::HidePointer"};
  // Whether the pointer is over a UI element (burger-menu double tap).
  static inline engine::Seam<bool()> IsPointerOverSomething{"UiLinks::IsPointerOverSomething"};
  // Closes the floor plan when the HUD opens.
  static inline engine::Seam<void()> CloseFloorPlan{"UiLinks::CloseFloorPlan"};
  // The content manager: whether it exists with a selected gallery, whether the view is
  // inside a project.
  static inline engine::Seam<bool()> HasSelectedGallery{"UiLinks::HasSelectedGallery"};
  static inline engine::Seam<bool()> ViewIsInProject{"UiLinks::ViewIsInProject"};
  // The on-screen keyboard of the magic-code field.
  static inline engine::Seam<bool()> IsKeyboardVisible{"UiLinks::IsKeyboardVisible"};
  static inline engine::Seam<void()> HideKeyboard{"UiLinks::HideKeyboard"};
  static inline engine::Seam<void()> ReopenKeyboard{"UiLinks::ReopenKeyboard"};
  // The back key's HUD toggle (subscribe, unsubscribe).
  static inline engine::Seam<engine::CallbackKey(std::function<void()>)> AddToggleHUDAction{"UiLinks::AddToggleHUDAction"};
  static inline engine::Seam<void(const engine::CallbackKey&)> RemoveToggleHUDAction{"UiLinks::RemoveToggleHUDAction"};
};

}  // namespace Varnok
