#pragma once
// The device screen as the app sees it. The runner sets the size; orientation requests are
// recorded and read back (the desktop window does not rotate).
#include <vector>

#include "engine/Math.h"

namespace engine {

struct Resolution {
  int width = 0, height = 0;
  int refreshRate = 60;
};

// How the app's picture fills the display: FullScreenWindow covers the whole display with a
// borderless window, Windowed is an ordinary window.
enum class FullScreenMode { ExclusiveFullScreen = 0, FullScreenWindow = 1, MaximizedWindow = 2, Windowed = 3 };

enum class ScreenOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
  // The part of the screen that notches and rounded corners leave free, in pixels with the
  // origin at the top left (as rects are laid out). The whole screen unless the platform
  // layer gave insets; SetSafeArea with an empty rect goes back to the whole screen. A
  // given area is kept inside the screen when the size changes.
  static Rect safeArea();
  static void SetSafeArea(const Rect& area);
  // The orientation set, or under AutoRotation the one the screen has turned to.
  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation o);
  // How the phone is held (the platform's sensors report it).
  static void SetPhysicalOrientation(ScreenOrientation o);
  static bool autorotateToPortrait, autorotateToPortraitUpsideDown, autorotateToLandscapeLeft,
      autorotateToLandscapeRight;
  static int sleepTimeout;
  static bool fullScreen;
  // Windowed at start. The attached renderer's window follows it once per frame.
  static FullScreenMode fullScreenMode;
  // The display's resolution (the window size on the desktop).
  static Resolution currentResolution();
  // The resolutions the picture can be shown at, smallest first. On the desktop the frame
  // keeps the size it was started with (the window scales it), so that is the only one
  // unless the platform layer listed the display's modes.
  static std::vector<Resolution> resolutions();
  // The display's modes, smallest first; empty: the current size only.
  static void SetDisplayResolutions(std::vector<Resolution> modes);
  // Sets the size and the full-screen flag; full screen leaves a windowed mode for
  // FullScreenWindow, windowed leaves any full-screen mode.
  static void SetResolution(int width, int height, bool fullScreen);
};

// The XR device layer's device selection (the XR runtime itself is simulated elsewhere).
class XRSettings {
 public:
  static const char* loadedDeviceName();
  // Takes effect at the start of the next frame.
  static void LoadDeviceByName(const char* name);
  // The XR display is on (renders to the headset view).
  static bool enabled;
  // Eye-texture size relative to the device default, and the part of it rendered.
  static float eyeTextureResolutionScale;
  static float renderViewportScale;
};

class QualitySettings {
 public:
  // Multisample anti-aliasing sample count (0, 2, 4 or 8).
  static int antiAliasing;
};

// The screen, XR and quality settings back at their start-up values (540x960 portrait, the
// whole screen safe, XR off, no device, scales 1, no anti-aliasing).
void ResetDisplaySettings();

}  // namespace engine
