#pragma once
// The shared-session hover events of the scene-element views: while the local player
// presents (its player property "presenterMode" is true), pointing at an element raises
// session event 5 (hover in) and leaving it event 6 (hover out), with {"SpotType": the
// element kind, "Id": its id}.
#include <string>

namespace Varnok::Pano {

struct SceneElementSessionEvents {
  static constexpr int SpotHoverIn = 5, SpotHoverOut = 6;
  enum SpotType { UNRECOGNIZED = 0, InfoSpot = 1, ImageSpot = 2, VideoSpot = 3, FloorPlan = 4, TransparentSpot = 5, Warp = 6 };

  static bool IsPresenter();
  // Nothing unless the local player presents.
  static void RaiseHover(bool hoverIn, SpotType spotType, const std::string& id);
};

}  // namespace Varnok::Pano
