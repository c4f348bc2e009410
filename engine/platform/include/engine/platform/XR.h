#pragma once
// Our stand-in for the XR management layer and the phone VR SDK. On the desktop there is no
// headset: a running display subsystem turns the renderer's side-by-side eye views on
// (XRSettings::enabled), and every call the app makes is recorded (Calls(), and one
// "xr: ..." log line each) so tests and headless runs can read the sequence back.
//
// XRManager: the loader manager. InitializeLoader() is a routine that ends at once with an
// active loader, unless SetLoaderFails(true) (tests) or the environment's
// VIEWER_XR_LOADER_FAIL=1 made it fail. Instance() is null while SetManagerPresent(false).
// XRLoader: the phone SDK's loader, configured in the manager before it is initialised: its
// subsystems (display, input) and its display-off switch, which it keeps across initialisations.
// PhoneVrSdk: the phone SDK's API object: its display-off switch, the screen parameters, the
// overlay's gear and close buttons (keys G and C in the window, `gear` and `close` in
// scripts; a press is seen during the next frame) and the viewer's device parameters.
// Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Routine.h"

namespace engine::xr {

// Every recorded call, oldest first ("InitializeLoader", "StartSubsystems", ...).
const std::vector<std::string>& Calls();
void ClearCalls();
void Record(const std::string& call);

class XRLoader {
 public:
  bool displayRunning() const { return display_; }
  bool inputRunning() const { return input_; }
  // Starts the display and input subsystems.
  void StartSubsystems();
  void StartInputSubsystem();
  void StopSubsystems();
  // The loader's own display-off switch (kept and recorded).
  void SetDisplayOff(bool off);
  bool displayOff() const { return displayOff_; }

 private:
  bool display_ = false, input_ = false, displayOff_ = false;
};

class XRManager {
 public:
  // Null while the manager is switched off (tests).
  static XRManager* Instance();
  static void SetManagerPresent(bool present);
  static void SetLoaderFails(bool fails);

  Routine InitializeLoader();
  // Stops the subsystems and drops the active loader.
  void DeinitializeLoader();
  // Null until InitializeLoader has made the configured loader active.
  XRLoader* activeLoader() const { return active_ ? loader_.get() : nullptr; }
  // The configured loader, active or not.
  XRLoader* loader() const { return loader_.get(); }
  bool isInitializationComplete() const { return complete_; }

 private:
  std::unique_ptr<XRLoader> loader_ = std::make_unique<XRLoader>();
  bool active_ = false;
  bool complete_ = false;
};

class PhoneVrSdk {
 public:
  enum class ScreenParams { VR, Flat };
  static void SetDisplayOff(bool off);
  static bool displayOff();
  static void UpdateScreenParams(ScreenParams params);
  static int screenParamUpdates();
  static bool HasDeviceParams();
  static void ScanDeviceParams();
  static bool IsGearButtonPressed();
  static bool IsCloseButtonPressed();
  // The overlay's buttons as the user touches them (seen during the next frame).
  static void PressGearButton();
  static void PressCloseButton();
};

// The display subsystem's output reaches the renderer: XRSettings::enabled follows it.
void RefreshDisplay();
// Back to start: no loader, manager present, loader does not fail, switches off, no calls.
void Reset();

}  // namespace engine::xr
