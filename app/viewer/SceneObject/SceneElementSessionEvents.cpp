/*
 * Passes a presenter's hover over a spot to the shared session as a network event carrying the
 * spot's type and id; for other players RaiseHover returns without sending.
 */
#include "viewer/SceneObject/SceneElementSessionEvents.h"

#include "NetworkService/NetworkService.h"

namespace Varnok::Pano {

bool SceneElementSessionEvents::IsPresenter() {
  const auto& properties = Networking::NetworkService::LocalPlayer().CustomProperties();
  auto it = properties.find("presenterMode");
  if (it == properties.end()) return false;
  // A property of another type yields null here and counts as not presenting.
  const bool* value = std::get_if<bool>(&it->second);
  return value && *value;
}

void SceneElementSessionEvents::RaiseHover(bool hoverIn, SpotType spotType, const std::string& id) {
  if (!IsPresenter()) return;
  Networking::NetworkService::RaiseEvent(static_cast<uint8_t>(hoverIn ? SpotHoverIn : SpotHoverOut),
                                         {{"SpotType", static_cast<int>(spotType)}, {"Id", id}});
}

}  // namespace Varnok::Pano
