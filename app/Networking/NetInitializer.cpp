/*
 * Picks by the `host` flag which of two session controllers to disable and which to enable,
 * disabling first so they do not overlap.
 */
#include "Networking/NetInitializer.h"

#include "NetworkService/NetworkService.h"

namespace Networking {

void NetInitializer::SetSessionControllerActive(bool host) {
  if (!NetworkService::InRoom()) return;
  auto& off = host ? m_clientSessionController : m_hostSessionController;
  auto& on = host ? m_hostSessionController : m_clientSessionController;
  if (engine::IsAlive(off)) off->SetEnabled(false);
  if (engine::IsAlive(on)) on->SetEnabled(true);
}

}  // namespace Networking
