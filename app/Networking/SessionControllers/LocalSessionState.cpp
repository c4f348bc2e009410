/*
 * Reads presenter mode from the local player's custom properties; a missing key or a non-bool
 * value counts as not presenting.
 */
#include "Networking/SessionControllers/LocalSessionState.h"

#include <variant>

#include "NetworkService/NetworkService.h"

namespace Networking {

bool LocalSessionState::IsPresenter() {
  const auto& props = NetworkService::LocalPlayer().CustomProperties();
  auto it = props.find(PresenterModeKey);
  return it != props.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second);
}

}  // namespace Networking
