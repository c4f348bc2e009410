/*
 * Creates the networking objects of a scene in one pass and links the last of them back to the
 * session manager. The shared services come first, then the on-screen controls, then one
 * controller chosen by edition. That order matters, because the controller depends on objects made
 * before it.
 */
#include "Networking/SessionSceneObjects.h"

#include "Networking/Mark/MarkController.h"
#include "Networking/NetClient.h"
#include "Networking/NetStates/NetActionRequirements.h"
#include "Networking/SessionControllers/SessionController.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "Networking/NetStates/NetStateManager.h"
#include "Networking/SessionActions/SessionAction.h"
#include "Networking/SessionManager.h"
#include "Networking/SessionSearcher.h"
#include "Networking/Voice/VoiceChat.h"

namespace Networking {

void SessionSceneObjects::Build(SessionEdition edition, const SessionControlObjects& controls) {
  engine::Object::Create("NetStateManager")->AddComponent<NetStateManager>();
  engine::Object::Create("NetActionRequirements")->AddComponent<NetActionRequirements>();
  // The searcher and the three room actions share one object with the manager and are added before
  // it, so they are already in place when it is added.
  auto session = engine::Object::Create("SessionManager");
  session->AddComponent<SessionSearcher>();
  session->AddComponent<SessionCreator>();
  session->AddComponent<SessionJoiner>();
  session->AddComponent<SessionLeaver>();
  session->AddComponent<SessionManager>();
  session->AddComponent<NetUserInitializer>();
  engine::Object::Create("NetClient")->AddComponent<NetClient>();
  engine::Object::Create("VoiceChat")->AddComponent<VoiceChat>();
  engine::Object::Create("MarkController")->AddComponent<MarkController>();
  // Each on its own object: the buttons show and hide theirs.
  auto control = [](const std::shared_ptr<engine::Object>& given, const char* name) {
    // The name serves only a newly made object; a given one is used as it stands.
    return given ? given : engine::Object::Create(name);
  };
  control(controls.takeoverPanel, "TakeoverPanel")->AddComponent<TakeoverButton>();
  control(controls.tempTakeoverButton, "TempTakeoverButton")->AddComponent<TempTakeoverButton>();
  control(controls.voipButton, "VoIPButton")->AddComponent<VoIPButton>();
  // The controller looks the mark controller and the takeover button up as it is made.
  auto controller = engine::Object::Create("SessionController");
  // There is no default case: a value outside the four editions leaves the object without a
  // controller component.
  switch (edition) {
    case SessionEdition::CBD: controller->AddComponent<SessionControllerCBD>(); break;
    case SessionEdition::HTC: controller->AddComponent<SessionControllerHTC>(); break;
    case SessionEdition::NVW: controller->AddComponent<SessionControllerNVW>(); break;
    case SessionEdition::RFT: controller->AddComponent<SessionControllerRFT>(); break;
  }
  // The manager keeps a shared pointer to the object, not to the controller component on it.
  if (auto manager = session->GetComponent<SessionManager>()) manager->SessionControllerObject = controller;
}

}  // namespace Networking
