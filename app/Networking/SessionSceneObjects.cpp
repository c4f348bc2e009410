#include "Networking/SessionSceneObjects.h"

#include "Networking/NetStates/NetActionRequirements.h"
#include "Networking/NetStates/NetStateManager.h"
#include "Networking/SessionActions/SessionAction.h"
#include "Networking/SessionManager.h"
#include "Networking/SessionSearcher.h"

namespace Networking {

void SessionSceneObjects::Build() {
  engine::Object::Create("NetStateManager")->AddComponent<NetStateManager>();
  engine::Object::Create("NetActionRequirements")->AddComponent<NetActionRequirements>();
  auto session = engine::Object::Create("SessionManager");
  session->AddComponent<SessionSearcher>();
  session->AddComponent<SessionCreator>();
  session->AddComponent<SessionJoiner>();
  session->AddComponent<SessionLeaver>();
  session->AddComponent<SessionManager>();
  session->AddComponent<NetUserInitializer>();
}

}  // namespace Networking
