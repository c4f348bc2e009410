#pragma once
// The device screen as the app sees it. The runner sets the size; orientation requests are
// recorded and read back (the desktop window does not rotate).
#include <vector>

namespace engine {

struct Resolution {
  int width = 0, height = 0;
  int refreshRate = 60;
};

enum class ScreenOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
  // The orientation set, or under AutoRotation the one the screen has turned to.
  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation o);
  // How the phone is held (the platform's sensors report it).
  static void SetPhysicalOrientation(ScreenOrientation o);
  static bool autorotateToPortrait, autorotateToPortraitUpsideDown, autorotateToLandscapeLeft,
      autorotateToLandscapeRight;
  static int sleepTimeout;
  static bool fullScreen;
  // The display's resolution (the window size on the desktop).
  static Resolution currentResolution();
  // Sets the size and the full-screen flag.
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

// The screen, XR and quality settings back at their start-up values (540x960 portrait, XR
// off, no device, scales 1, no anti-aliasing).
void ResetDisplaySettings();

}  // namespace engine
