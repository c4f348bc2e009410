#pragma once
// The session controller of the viewer scene: in a room it runs the host module (the local
// player is the master client: the presenter) or the client module (a follower); outside
// rooms a null module that does nothing. It carries the remote calls "LoadPano",
// "ChangeRoom", "AssignNewMasterClient" and the temporary-takeover request, and owns the
// edition base T. Main thread only.
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Networking/ISessionController.h"
#include "NetworkService/NetworkService.h"
#include "Networking/SessionManager.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "Networking/SessionControllers/SessionControllerModules.h"
#include "engine/Engine.h"
#include "engine/Object.h"

namespace Networking {

template <class T>
class SessionController : public engine::Component, public ISessionController, public ISessionControllerT<T>, public NetCallbacks {
  static_assert(std::is_base_of_v<SessionControllerBase, T>);

 public:
  using Module = ISessionControllerModule<T>;

  std::shared_ptr<T> BaseObject;
  std::shared_ptr<Module> ClientModule, HostModule;
  bool AwakeErrorWorkaround = false;
  bool wasUpdateAtLeastOnce = false;

  T& Base() override { return *BaseObject; }
  Module& CurrentControllerModule() { return *_current; }
  SessionControllerModuleType ActiveType() const { return _current->Type(); }
  int NetworkView() const { return SESSION_CONTROLLER_VIEW_ID; }

  void Awake() override {
    if (!BaseObject) BaseObject = std::make_shared<T>();
    BaseObject->Initialize(SESSION_CONTROLLER_VIEW_ID);
    ClientModule = SessionControllersFactory<T>::GetClientController();
    ClientModule->Initialize(this, this);
    HostModule = SessionControllersFactory<T>::GetHostController();
    HostModule->Initialize(this, this);
    _current = NullModule();
    if (auto self = std::dynamic_pointer_cast<ISessionController>(shared_from_this()))
      SessionManager::RegisterSessionController(self);
    BaseObject->CreationStep();
    NetworkService::AddCallbackTarget(this);
    std::weak_ptr<Component> weak = weak_from_this();
    NetworkService::RegisterView(SESSION_CONTROLLER_VIEW_ID, [this, weak](const std::string& method,
                                                                          const std::vector<PropertyValue>& args,
                                                                          const Player* sender) {
      if (!engine::IsAlive(weak.lock())) return;
      OnRemoteCall(method, args, sender);
    });
  }
  void Start() override { BaseObject->StartStep(); }
  void OnDisable() override {
    // Disabled by the engine before its first frame: the controller turns itself back on.
    if (!wasUpdateAtLeastOnce && !AwakeErrorWorkaround) {
      AwakeErrorWorkaround = true;
      SetEnabled(true);
    }
  }
  void OnDestroy() override {
    SetModuleActive(NullModule());
    NetworkService::UnregisterView(SESSION_CONTROLLER_VIEW_ID);
    NetworkService::RemoveCallbackTarget(this);
    BaseObject->DestroyStep();
  }
  void Update() override {
    wasUpdateAtLeastOnce = true;
    _current->Update();
  }

  // ---- ISessionController ----
  bool OnGallerySelected(const std::shared_ptr<Varnok::Pano::Gallery>& gallery) override {
    return _current->OnGallerySelected(gallery);
  }
  void TakeoverSession() override { _current->TakeoverSession(); }
  void OnMasterAcquiredPresenter() override { ISessionController::OnMasterAcquiredPresenter(); }
  void EnableVoip() { BaseObject->EnableVoip(); }
  void DisableVoip() { BaseObject->DisableVoip(); }

  // ---- room callbacks ----
  void OnJoinedRoom() override {
    SessionModuleCore::s_joinedRoomAt = engine::Time::time();
    SetModuleActive(NetworkService::IsMasterClient() ? HostModule : ClientModule);
    _current->OnJoinedRoom();
    if (NetworkService::LocalPlayer().CustomProperties().count(SessionControllerBase::ReconnectPresenterKey))
      StartCoroutine(_current->ReconnectPresenterTimeout());
  }
  void OnLeftRoom() override {
    _current->OnLeftRoom();
    SetModuleActive(NullModule());
  }
  // A lost link is a leave: locks, presenting and voice end, and the presenter's rejoin
  // mark is written for the next room.
  void OnDisconnected(DisconnectCause) override {
    if (_current != NullModule()) OnLeftRoom();
  }
  void OnMasterClientSwitched(const engine::rooms::PlayerState& player) override {
    ISessionController::E_OnMasterSwitched();
    bool becameHost = player.ActorNumber == NetworkService::LocalPlayer().ActorNumber;
    SetModuleActive(becameHost ? HostModule : ClientModule);
    if (becameHost) _current->OnBecameMasterBySwitch();
  }
  void OnRoomPropertiesUpdate(const PropertyTable& changed) override {
    if (changed.count(SessionControllerBase::FollowModeKey)) {
      ISessionController::E_OnMasterSwitched();
      _current->OnCustomRoomPropertiesChanged(changed);
    }
  }
  // The lobby's room list stays with the session manager, which is a target of its own.
  void OnPlayerEnteredRoom(const engine::rooms::PlayerState& p) override { _current->OnPlayerEnteredRoom(p); }
  void OnPlayerLeftRoom(const engine::rooms::PlayerState& p) override { _current->OnPlayerLeftRoom(p); }
  void OnPlayerPropertiesUpdate(const engine::rooms::PlayerState& p, const PropertyTable& changed) override {
    _current->OnPlayerPropertiesUpdate(p, changed);
  }

  void SetModuleActive(const std::shared_ptr<Module>& module) {
    if (module == _current) return;
    _current->DeactivateModule();
    _current = module;
    _current->ActivateModule();
  }

  void OnRemoteCall(const std::string& method, const std::vector<PropertyValue>& args, const Player* sender) {
    if (method == "LoadPano") {
      SessionRemoteCalls::HandleLoadPano(args, sender, [this](const std::string& id) { ClientModule->LoadPano(id); });
    } else if (method == "ChangeRoom") {
      SessionRemoteCalls::HandleChangeRoom(args, sender);
    } else if (method == "AssignNewMasterClient") {
      if (SessionRemoteCalls::MayAssignNewMaster(sender)) HostModule->PassMasterClientStatus(sender->ActorNumber);
    } else if (method == "RequestTempTakeover") {
      SessionRemoteCalls::HandleTempTakeoverRequest(sender);
    }
    // "UpdateAvatar", "UpdateMockedAvatar" and anything else: nothing.
  }

  // One null module per edition, shared by its controllers.
  static std::shared_ptr<Module> NullModule() {
    static auto module = std::make_shared<NullSessionControllerModule<T>>();
    return module;
  }

 private:
  std::shared_ptr<Module> _current = NullModule();
};

template <class T>
class SessionControllerOculus : public SessionController<T> {};

class SessionControllerCBD : public SessionController<SessionControllerBase_CBD> {};
class SessionControllerHTC : public SessionController<SessionControllerBase_HTC> {};
class SessionControllerNVW : public SessionControllerOculus<SessionControllerBase_NVW> {};
class SessionControllerRFT : public SessionControllerOculus<SessionControllerBase_RFT> {};

// A scene component naming the scene's controller.
class SessionControllerHolder : public engine::Component {
 public:
  std::shared_ptr<engine::Component> SessionController;
};

}  // namespace Networking
