#pragma once
// The device screen as the app sees it. The runner sets the size; orientation requests are
// recorded and read back (the desktop window does not rotate).
#include <vector>

namespace engine {

enum class ScreenOrientation { Unknown = 0, Portrait = 1, PortraitUpsideDown = 2, LandscapeLeft = 3, LandscapeRight = 4, AutoRotation = 5 };

class Screen {
 public:
  static int width();
  static int height();
  static void SetSize(int width, int height);
  static ScreenOrientation orientation();
  static void SetOrientation(ScreenOrientation o);
  static bool autorotateToPortrait, autorotateToPortraitUpsideDown, autorotateToLandscapeLeft,
      autorotateToLandscapeRight;
  static int sleepTimeout;
  static bool fullScreen;
};

// The XR device layer's device selection (the XR runtime itself is simulated elsewhere).
class XRSettings {
 public:
  static const char* loadedDeviceName();
  // Takes effect at the start of the next frame.
  static void LoadDeviceByName(const char* name);
  static bool enabled;
};

}  // namespace engine
