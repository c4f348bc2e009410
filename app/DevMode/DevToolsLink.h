#pragma once
// What the developer tools ask of a neighbour this build does not have yet: the frame-rate
// counter. An unset entry means the neighbour does not exist, and the tools skip it.
#include <functional>

namespace Varnok {

struct DevToolsLink {
  // FpsCounter.Fps and FpsCounter.FpsAverage.
  static inline std::function<float()> Fps;
  static inline std::function<float()> FpsAverage;

  static void Reset() {
    Fps = nullptr;
    FpsAverage = nullptr;
  }
};

}  // namespace Varnok
