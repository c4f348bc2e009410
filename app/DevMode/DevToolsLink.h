#pragma once
// What the developer tools ask of neighbours this build does not have yet: the
// transparent-spot manager's debug view and the frame-rate counter. An unset entry means
// the neighbour does not exist, and the tools skip it.
#include <functional>

namespace Varnok {

struct DevToolsLink {
  // TransparentSpotManager.EnableDebug, while the content manager and it exist.
  static inline std::function<void(bool)> EnableTransparentSpotDebug;
  // FpsCounter.Fps and FpsCounter.FpsAverage.
  static inline std::function<float()> Fps;
  static inline std::function<float()> FpsAverage;

  static void Reset() {
    EnableTransparentSpotDebug = nullptr;
    Fps = nullptr;
    FpsAverage = nullptr;
  }
};

}  // namespace Varnok
