#pragma once
// The system browser. OpenURL hands a web address to it: on the desktop `xdg-open` is
// started with the address as its one argument (no shell) and not waited for. Only
// "http://" and "https://" addresses (scheme in any case) are opened; others are refused
// with a log line. Tests put a recorder in place of the browser with SetOpener.
// Main thread only.
#include <functional>
#include <string>

namespace engine::platform {

class Browser {
 public:
  using Opener = std::function<void(const std::string& url)>;

  // True when the address was handed on.
  static bool OpenURL(const std::string& url);
  static bool IsWebAddress(const std::string& url);
  // None restores the system browser.
  static void SetOpener(Opener opener);
  static void Reset() { SetOpener(nullptr); }
};

}  // namespace engine::platform
