/*
 * Simulates an XR loader, its manager and a phone VR SDK without a headset, keeping flags and a
 * log of calls in one shared State. InitializeLoader activates the loader, StartSubsystems then
 * turns its display on, and DeinitializeLoader undoes both. RefreshDisplay works out
 * XRSettings::enabled from the loader and the SDK's display switch, so the calls that change
 * subsystems or that switch end with it.
 */
#include "engine/platform/XR.h"

#include <cstdlib>
#include <cstring>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/Wait.h"
#include "engine/platform/Input.h"

namespace engine::xr {
namespace {
struct State {
  std::vector<std::string> calls;
  std::unique_ptr<XRManager> manager = std::make_unique<XRManager>();
  bool managerPresent = true;
  bool loaderFails = false;
  bool sdkDisplayOff = false;
  bool deviceParams = false;
  int screenParamUpdates = 0;
  // -10 means no press yet: SeenNow would need a frame count of -9 to match it.
  long long gearAt = -10, closeAt = -10;
};
State& S() {
  static State s;
  return s;
}
// Only the exact value "1" counts. It is read on each InitializeLoader call unless the failure
// flag is already set.
bool EnvLoaderFails() {
  const char* v = std::getenv("VIEWER_XR_LOADER_FAIL");
  return v && std::strcmp(v, "1") == 0;
}
// A press made during frame N is seen by the components of frame N + 1.
bool SeenNow(long long at) { return Time::frameCount() == at + 1; }
}  // namespace

const std::vector<std::string>& Calls() { return S().calls; }
void ClearCalls() { S().calls.clear(); }
void Record(const std::string& call) {
  S().calls.push_back(call);
  Log::Debug("xr: " + call);
}

void XRLoader::StartSubsystems() {
  Record("StartSubsystems");
  display_ = input_ = true;
  RefreshDisplay();
}
// The display flag is left as it was, so input can run without a display.
void XRLoader::StartInputSubsystem() {
  Record("StartInputSubsystem");
  input_ = true;
  RefreshDisplay();
}
void XRLoader::StopSubsystems() {
  Record("StopSubsystems");
  display_ = input_ = false;
  RefreshDisplay();
}
void XRLoader::SetDisplayOff(bool off) {
  Record(std::string("LoaderDisplayOff ") + (off ? "on" : "off"));
  displayOff_ = off;
}

// An absent manager is only hidden from callers; the object stays alive, and RefreshDisplay still
// works from it.
XRManager* XRManager::Instance() { return S().managerPresent ? S().manager.get() : nullptr; }
void XRManager::SetManagerPresent(bool present) { S().managerPresent = present; }
void XRManager::SetLoaderFails(bool fails) { S().loaderFails = fails; }

Routine XRManager::InitializeLoader() {
  Record("InitializeLoader");
  complete_ = false;
  // The desktop has no headset to wait for: the loader is ready (or has failed) at once, as
  // the first loader that initialises ends the manager's routine without a frame.
  if (S().loaderFails || EnvLoaderFails()) {
    Record("InitializeLoader failed");
    active_ = false;
  } else {
    active_ = true;
  }
  // This is set after a failure too, so completion alone does not mean that a loader is active.
  complete_ = true;
  co_return;
}

void XRManager::DeinitializeLoader() {
  Record("DeinitializeLoader");
  // The subsystems are stopped while the loader is still active; without an active loader no
  // StopSubsystems call is recorded.
  if (active_) loader_->StopSubsystems();
  active_ = false;
  complete_ = false;
  RefreshDisplay();
}

void PhoneVrSdk::SetDisplayOff(bool off) {
  Record(std::string("ApiDisplayOff ") + (off ? "on" : "off"));
  S().sdkDisplayOff = off;
  RefreshDisplay();
}
bool PhoneVrSdk::displayOff() { return S().sdkDisplayOff; }
void PhoneVrSdk::UpdateScreenParams(ScreenParams params) {
  Record(params == ScreenParams::VR ? "UpdateScreenParams VR" : "UpdateScreenParams Flat");
  ++S().screenParamUpdates;
}
int PhoneVrSdk::screenParamUpdates() { return S().screenParamUpdates; }
bool PhoneVrSdk::HasDeviceParams() {
  Record("HasDeviceParams");
  return S().deviceParams;
}
void PhoneVrSdk::ScanDeviceParams() {
  Record("ScanDeviceParams");
  // A scan succeeds at once, so HasDeviceParams returns true from here until Reset.
  S().deviceParams = true;
}
// A scripted press in frame 10 reads true in frame 11 only, whereas the G key counts in the frame
// its press is pumped.
bool PhoneVrSdk::IsGearButtonPressed() { return SeenNow(S().gearAt) || Input::GetKeyDown(KeyCode::G); }
bool PhoneVrSdk::IsCloseButtonPressed() { return SeenNow(S().closeAt) || Input::GetKeyDown(KeyCode::C); }
void PhoneVrSdk::PressGearButton() { S().gearAt = Time::frameCount(); }
void PhoneVrSdk::PressCloseButton() { S().closeAt = Time::frameCount(); }

void RefreshDisplay() {
  auto* m = S().manager.get();
  auto* loader = m ? m->activeLoader() : nullptr;
  XRSettings::enabled = loader && loader->displayRunning() && !S().sdkDisplayOff;
}

void Reset() {
  auto& s = S();
  s.calls.clear();
  // The old manager is destroyed here, so a pointer from Instance must not be kept across a Reset.
  s.manager = std::make_unique<XRManager>();
  s.managerPresent = true;
  s.loaderFails = false;
  s.sdkDisplayOff = false;
  s.deviceParams = false;
  s.screenParamUpdates = 0;
  s.gearAt = s.closeAt = -10;
}

}  // namespace engine::xr
