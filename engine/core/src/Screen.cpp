/*
 * Holds process-wide display and XR settings in globals; setters store values without touching a
 * window or device. Some getters work out their answer on each call: safeArea fits the stored area
 * to the current size, and orientation resolves auto-rotation from the phone's last known
 * position. A device switch is put off to the Engine's Input phase through a one-time hook.
 * ResetDisplaySettings restores the starting state.
 */
#include "engine/Screen.h"

#include <algorithm>
#include <string>

#include "engine/Engine.h"

namespace engine {
namespace {
// ResetDisplaySettings repeats these starting values and those of the public settings below, so
// change both places together.
int g_width = 540, g_height = 960;
ScreenOrientation g_orientation = ScreenOrientation::Portrait;
std::string g_loadedDevice;
std::string g_pendingDevice;
// Non-zero while a device switch is waiting for its hook.
int g_hook = 0;
Rect g_safeArea;  // empty: the whole screen
std::vector<Resolution> g_modes;
}  // namespace

bool Screen::autorotateToPortrait = true, Screen::autorotateToPortraitUpsideDown = true,
     Screen::autorotateToLandscapeLeft = true, Screen::autorotateToLandscapeRight = true;
int Screen::sleepTimeout = -2;
bool Screen::fullScreen = false;
FullScreenMode Screen::fullScreenMode = FullScreenMode::Windowed;
bool XRSettings::enabled = false;
float XRSettings::eyeTextureResolutionScale = 1.0f;
float XRSettings::renderViewportScale = 1.0f;
int QualitySettings::antiAliasing = 0;

int Screen::width() { return g_width; }
int Screen::height() { return g_height; }
void Screen::SetSize(int w, int h) {
  g_width = w;
  g_height = h;
}
Rect Screen::safeArea() {
  const float w = static_cast<float>(g_width), h = static_cast<float>(g_height);
  // The area is fitted on reading, not on setting, so it stays right after a later SetSize.
  if (g_safeArea.width <= 0 || g_safeArea.height <= 0) return Rect{0, 0, w, h};
  const float x0 = std::clamp(g_safeArea.x, 0.0f, w), y0 = std::clamp(g_safeArea.y, 0.0f, h);
  // The lower bound x0 keeps the width from going negative. On a 540 wide screen, an area at x 500
  // with width 100 gives x1 = 540 and a width of 40.
  const float x1 = std::clamp(g_safeArea.x + g_safeArea.width, x0, w);
  const float y1 = std::clamp(g_safeArea.y + g_safeArea.height, y0, h);
  return Rect{x0, y0, x1 - x0, y1 - y0};
}
void Screen::SetSafeArea(const Rect& area) { g_safeArea = area; }
Resolution Screen::currentResolution() { return Resolution{g_width, g_height, 60}; }
std::vector<Resolution> Screen::resolutions() {
  if (g_modes.empty()) return {currentResolution()};
  return g_modes;
}
void Screen::SetDisplayResolutions(std::vector<Resolution> modes) { g_modes = std::move(modes); }
void Screen::SetResolution(int w, int h, bool full) {
  SetSize(w, h);
  fullScreen = full;
  // A full-screen mode chosen earlier is kept; only the two windowed modes are replaced when going
  // full screen.
  if (!full)
    fullScreenMode = FullScreenMode::Windowed;
  else if (fullScreenMode == FullScreenMode::Windowed || fullScreenMode == FullScreenMode::MaximizedWindow)
    fullScreenMode = FullScreenMode::FullScreenWindow;
}
static ScreenOrientation g_physical = ScreenOrientation::Portrait;
// The last orientation shown under auto-rotation, kept so the screen can stay there when the phone
// turns to a forbidden one.
static ScreenOrientation g_lastResolved = ScreenOrientation::Portrait;

namespace {
bool Allowed(ScreenOrientation o) {
  switch (o) {
    case ScreenOrientation::Portrait: return Screen::autorotateToPortrait;
    case ScreenOrientation::PortraitUpsideDown: return Screen::autorotateToPortraitUpsideDown;
    case ScreenOrientation::LandscapeLeft: return Screen::autorotateToLandscapeLeft;
    case ScreenOrientation::LandscapeRight: return Screen::autorotateToLandscapeRight;
    // Unknown and AutoRotation are not positions the screen can take.
    default: return false;
  }
}
}  // namespace

// Under auto-rotation the screen follows the phone among the allowed orientations; held in a
// forbidden one it stays where it is, or takes the first allowed one.
ScreenOrientation Screen::orientation() {
  // Under auto-rotation this getter also updates g_lastResolved, so its answer can depend on
  // earlier calls. With only LandscapeLeft allowed and both stored values Portrait, the first two
  // tests fail and the loop picks LandscapeLeft.
  if (g_orientation != ScreenOrientation::AutoRotation) return g_orientation;
  if (Allowed(g_physical)) return g_lastResolved = g_physical;
  if (Allowed(g_lastResolved)) return g_lastResolved;
  for (auto o : {ScreenOrientation::Portrait, ScreenOrientation::LandscapeLeft, ScreenOrientation::LandscapeRight,
                 ScreenOrientation::PortraitUpsideDown})
    if (Allowed(o)) return g_lastResolved = o;
  // Reached when no orientation is allowed; the screen keeps its last one.
  return g_lastResolved;
}
void Screen::SetPhysicalOrientation(ScreenOrientation o) {
  // Readings without a definite position are ignored, so the last real one stays in force.
  if (o != ScreenOrientation::Unknown && o != ScreenOrientation::AutoRotation) g_physical = o;
}
void Screen::SetOrientation(ScreenOrientation o) {
  // Entering auto-rotation starts from the fixed orientation in use, so the screen doesn't jump if
  // the phone is held in a forbidden one.
  if (o == ScreenOrientation::AutoRotation && g_orientation != ScreenOrientation::AutoRotation)
    g_lastResolved = g_orientation == ScreenOrientation::Unknown ? ScreenOrientation::Portrait : g_orientation;
  g_orientation = o;
}

void ResetDisplaySettings() {
  g_width = 540, g_height = 960;
  g_safeArea = Rect{};
  g_modes.clear();
  g_orientation = ScreenOrientation::Portrait;
  g_physical = g_lastResolved = ScreenOrientation::Portrait;
  Screen::autorotateToPortrait = Screen::autorotateToPortraitUpsideDown = Screen::autorotateToLandscapeLeft =
      Screen::autorotateToLandscapeRight = true;
  Screen::sleepTimeout = -2;
  Screen::fullScreen = false;
  Screen::fullScreenMode = FullScreenMode::Windowed;
  XRSettings::enabled = false;
  XRSettings::eyeTextureResolutionScale = 1.0f;
  XRSettings::renderViewportScale = 1.0f;
  QualitySettings::antiAliasing = 0;
  g_loadedDevice.clear();
  g_pendingDevice.clear();
  // A pending device switch's hook may have gone with an engine reset; drop it either way.
  if (g_hook) Engine::Get().RemoveHook(g_hook);
  g_hook = 0;
}

// The pointer refers to the global string and may dangle once the device name changes, so copy it
// to keep it.
const char* XRSettings::loadedDeviceName() { return g_loadedDevice.c_str(); }
void XRSettings::LoadDeviceByName(const char* name) {
  g_pendingDevice = name ? name : "";
  // With a hook already waiting, only the pending name is replaced, so the last of several calls
  // wins.
  if (g_hook) return;
  g_hook = Engine::Get().AddHook(HookPhase::Input, [] {
    g_loadedDevice = g_pendingDevice;
    // The hook removes itself to run once, and clearing g_hook lets the next load request add a
    // new one.
    Engine::Get().RemoveHook(g_hook);
    g_hook = 0;
  });
}

}  // namespace engine
