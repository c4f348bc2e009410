/*
 * Splits each role in a session into a thin template shell and a plain core. The shells implement
 * ISessionControllerModule<T> and pass room events back to the edition's own controller through
 * Base(), while HostCore, ClientCore and PhoneFollowerCore hold the state and logic that need no
 * template parameter. Initialize must run before an event that uses Base(), since Base()
 * dereferences the pointer stored there. SessionControllersFactory picks an edition's client or
 * host module at compile time from the controller type.
 */
#pragma once
// The behaviours a session controller switches between: the host module (the presenter:
// relays its pano selections, sends its gaze ten times a second, re-sends its pano every
// 1.5 s, hands the master role on), the client module (a follower: locks its navigation by
// the room's follow mode, loads the panos it is told, aligns video time) and the null
// module outside rooms. The phone edition adds head following and the temporary takeover.
#include <functional>
#include <glm/gtc/quaternion.hpp>
#include <glm/vec2.hpp>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "Networking/ISessionController.h"
#include "NetworkService/NetworkService.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "records/Remote/RemoteEnums.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"

namespace Varnok::Pano {
class Gallery;
class PanoramicContent;
}  // namespace Varnok::Pano

namespace Networking {

// The session controller's network view, the same on every peer.
inline constexpr int SESSION_CONTROLLER_VIEW_ID = 1;

// Remote calls the controller accepts, and their effects, for every edition.
struct SessionRemoteCalls {
  // Each answers whether it acted.
  static bool HandleLoadPano(const std::vector<PropertyValue>& args, const Player* sender,
                             const std::function<void(const std::string&)>& load);
  static bool HandleChangeRoom(const std::vector<PropertyValue>& args, const Player* sender);
  static bool MayAssignNewMaster(const Player* sender);
  static bool HandleTempTakeoverRequest(const Player* sender);
};

enum class SessionControllerModuleType { Null = 0, Client = 1, Host = 2 };

// The controller as its modules see it.
template <class T>
class ISessionControllerT {
 public:
  virtual ~ISessionControllerT() = default;
  // Returns the edition's controller with its concrete type, so a module can call handlers such as
  // UpdateStep that belong to T.
  virtual T& Base() = 0;
  virtual void OnMasterAcquiredPresenter() = 0;
};

// Non-generic halves of the modules (SessionControllerModules.cpp).
struct SessionModuleCore {
  using PanoramicPtr = std::shared_ptr<Varnok::Pano::PanoramicContent>;
  using GalleryPtr = std::shared_ptr<Varnok::Pano::Gallery>;

  static ::FollowMode RoomFollowMode();
  // "LoadPano" to the others, then event 2 while the room has others and is not FreeRoam.
  static void RelayPanoSelection(const PanoramicPtr& pano, PropertyTable& eventData);
  static engine::Routine ReconnectPresenterTimeout();
  static void RemoveReconnectPresenter();
  static void SetPresenterMode(bool enabled);
  static void AddReconnectPresenter();
  // When the local player last joined a room (app time).
  static inline double s_joinedRoomAt = 0;
  // Reads 0 until a join has been recorded. The value is one static for the whole process, shared
  // by the modules of every edition because this struct is not a template.
  static double JoinedRoomAt() { return s_joinedRoomAt; }
};

// Presenter state that each host module holds by value, so the counts, event tables and coroutine
// handles live exactly as long as the module.
struct HostCore {
  // Both user counts start at 1, so a presenter alone is already counted. OnPlayerLeft lowers only
  // _numCurrentUsers and leaves the maximum as it was.
  int _maxUsersConnected = 1;
  int _numCurrentUsers = 1;
  double _sessionTime = 0;
  PropertyTable m_headRotationEventData{{"y", PropertyValue{}}, {"x", PropertyValue{}}};
  PropertyTable m_panoLoadEventData{{"id", PropertyValue{}}};
  engine::Coroutine m_panoSyncRoutine, m_headTrackingSyncRoutine;
  engine::CallbackKey m_panoSelectedKey, m_changePanoKey;

  // The gaze comes in as a callback because this struct knows nothing of the module's type and so
  // cannot call its GetLookLatLonCoordinates.
  void Activate(std::function<glm::vec2()> lookLatLon);
  void Deactivate();
  void SyncCurrentlyViewedPano();
  static void WriteVideoTimeIntoRoom(const SessionModuleCore::PanoramicPtr& pano);
  bool OnGallerySelected(const SessionModuleCore::GalleryPtr& gallery);
  void TakeoverSession(ISessionController* root);
  static void PassMasterClientStatus(int actorNumber);
  void HandleChangePanoRequest(const EventData& eventData);
  void OnJoinedRoom();
  void OnLeftRoom();
  void OnPlayerEntered();
  void OnPlayerLeft() { --_numCurrentUsers; }
  void TakeOverFromRoom();

 private:
  engine::Routine PanoSync();
  engine::Routine HeadSync(std::function<glm::vec2()> lookLatLon);
};

struct ClientCore {
  bool contentLocked = false, warpsLocked = false;
  // Applies the follower's locks for the room's follow mode.
  void ApplyLocks(::FollowMode mode);
  void Unlock();
  // This and the two calls below are static: they act on the app's content and have no access to a
  // follower's lock flags.
  static void HideHUD();
  static void LoadPano(const std::string& panoId);
  static void SyncVideoTime(float frame);
};

// The phone follower's head following and temporary takeover.
struct PhoneFollowerCore {
  // glm::quat takes w first, so {1, 0, 0, 0} is the identity: no turn at all until a rotation is
  // written.
  glm::quat m_targetRotation{1, 0, 0, 0};
  bool _trackHostHeadRotation = false;
  bool _awaitingGrant = false;
  PropertyTable m_panoLoadEventData{{"id", PropertyValue{}}};
  engine::CallbackKey m_headKey, m_panoKey, m_clickKey;

  static bool TakeoverEnabled();
  static bool VRMode();
  void StartHeadFollowing();
  void StopHeadFollowing();
  void OnHeadRotation(const EventData& eventData);
  // The locks live in ClientCore, a separate member of the follower module, so the caller hands
  // them in instead of this struct keeping a pointer to them.
  void ToggleTempTakeover(ClientCore& client);
  // The master's grant arrived (or was withdrawn).
  void OnOwnTakeoverChanged(ClientCore& client);
  void Update();
};

// The hooks have do-nothing defaults, so a role overrides only what it reacts to; Type is the one
// member a module must supply.
template <class T>
class ISessionControllerModule {
 public:
  virtual ~ISessionControllerModule() = default;
  virtual SessionControllerModuleType Type() const = 0;
  // Stores two non-owning pointers, so both must outlive the module. The typed one serves Base();
  // the plain interface serves code that is not a template, such as HostCore::TakeoverSession.
  virtual void Initialize(ISessionControllerT<T>* root, ISessionController* rootInterface) {
    RootSessionController = root;
    RootInterface = rootInterface;
  }
  virtual void ActivateModule() {}
  virtual void DeactivateModule() {}
  virtual void Update() {}
  virtual void OnJoinedRoom() {}
  virtual void OnLeftRoom() {}
  virtual void OnPlayerEnteredRoom(const engine::rooms::PlayerState&) {}
  virtual void OnPlayerLeftRoom(const engine::rooms::PlayerState&) {}
  virtual void OnPlayerPropertiesUpdate(const engine::rooms::PlayerState&, const PropertyTable&) {}
  virtual void OnCustomRoomPropertiesChanged(const PropertyTable&) {}
  // A module with nothing to say answers false, and SessionManager takes a false answer from the
  // controller as the order to leave the current room.
  virtual bool OnGallerySelected(const SessionModuleCore::GalleryPtr&) { return false; }
  virtual void TakeoverSession() {}
  virtual void LoadPano(const std::string&) {}
  virtual void PassMasterClientStatus(int) {}
  virtual void OnBecameMasterBySwitch() {}
  // Works before Initialize too, since it goes to a static function and not through Base().
  virtual engine::Routine ReconnectPresenterTimeout() { return SessionModuleCore::ReconnectPresenterTimeout(); }

  ISessionControllerT<T>* RootSessionController = nullptr;
  ISessionController* RootInterface = nullptr;
  T& Base() { return RootSessionController->Base(); }
};

// Keeps the empty hooks, so while this module is the active one no UpdateStep and no room event
// reaches the edition's controller through it.
template <class T>
class NullSessionControllerModule : public ISessionControllerModule<T> {
 public:
  SessionControllerModuleType Type() const override { return SessionControllerModuleType::Null; }
};

// The layer both roles share: it sends events back to the edition's controller. A subclass that
// overrides one of these hooks must call this version as well if the controller is still to hear
// of the event.
template <class T>
class SessionControllerModule : public ISessionControllerModule<T> {
 public:
  // These must stay equal to the literal "x", "y" and "id" keys with which the event tables are
  // filled in advance; nothing at compile time ties the two together.
  static constexpr const char* HEAD_ROTATION_LONGITUDE_KEY = "x";
  static constexpr const char* HEAD_ROTATION_LATITUDE_KEY = "y";
  static constexpr const char* PANO_LOAD_ID_KEY = "id";

  // An override that does not call this one drops UpdateStep. ClientSessionController_CBD does so,
  // which is how mark input is left out on a phone follower.
  void Update() override { this->Base().UpdateStep(); }
  void OnJoinedRoom() override { this->Base().OnJoinedRoom(); }
  void OnLeftRoom() override { this->Base().OnLeftRoom(); }
  void OnPlayerEnteredRoom(const engine::rooms::PlayerState& p) override { this->Base().OnPlayerEnteredRoom(p); }
  void OnPlayerLeftRoom(const engine::rooms::PlayerState& p) override { this->Base().OnPlayerLeftRoom(p); }
  void OnPlayerPropertiesUpdate(const engine::rooms::PlayerState& p, const PropertyTable& c) override {
    this->Base().OnPlayerPropertiesUpdate(p, c);
  }
  // Passes the member table by reference, so the relay can fill the same "id" entry for each
  // selection instead of building a new table.
  void HandlePanoSelected(const SessionModuleCore::PanoramicPtr& pano) {
    SessionModuleCore::RelayPanoSelection(pano, m_panoLoadEventData);
  }
  void RemoveReconnectPresenter() { SessionModuleCore::RemoveReconnectPresenter(); }

 protected:
  // Separate from the table of the same name in HostCore: this one serves HandlePanoSelected, for
  // hosts and followers alike.
  PropertyTable m_panoLoadEventData{{"id", PropertyValue{}}};
};

// Joins the edition's controller with a HostCore. In the join, leave and player hooks both get the
// event, and the order of the two calls decides which state the controller's handler finds.
template <class T>
class SessionControllerHostModule : public SessionControllerModule<T> {
 public:
  SessionControllerModuleType Type() const override { return SessionControllerModuleType::Host; }
  virtual glm::quat GetHeadRotation() = 0;
  virtual glm::vec2 GetLookLatLonCoordinates() = 0;
  // Gate for OnPlayerEnteredRoom: answering false keeps a newcomer from both the controller and
  // the core. The default admits everyone.
  virtual bool CanPlayerJoin(const engine::rooms::PlayerState&) { return true; }

  void ActivateModule() override {
    // The lambda holds a bare pointer to this module, so the core must not call it once the module
    // is gone. The call is virtual and reaches the edition's own gaze.
    core.Activate([this] { return GetLookLatLonCoordinates(); });
  }
  void DeactivateModule() override { core.Deactivate(); }
  void OnJoinedRoom() override {
    // The core goes first, so its state for the new room is in place when the controller's handler
    // runs.
    core.OnJoinedRoom();
    SessionControllerModule<T>::OnJoinedRoom();
  }
  void OnLeftRoom() override {
    core.OnLeftRoom();
    SessionControllerModule<T>::OnLeftRoom();
  }
  void OnPlayerEnteredRoom(const engine::rooms::PlayerState& p) override {
    if (!CanPlayerJoin(p)) return;
    // The controller handles the newcomer before the core does, the reverse of the order on
    // leaving.
    SessionControllerModule<T>::OnPlayerEnteredRoom(p);
    core.OnPlayerEntered();
  }
  void OnPlayerLeftRoom(const engine::rooms::PlayerState& p) override {
    // The count drops first, so during the controller's handler _numCurrentUsers no longer
    // includes the player who left.
    core.OnPlayerLeft();
    SessionControllerModule<T>::OnPlayerLeftRoom(p);
  }
  bool OnGallerySelected(const SessionModuleCore::GalleryPtr& gallery) override { return core.OnGallerySelected(gallery); }
  // HostCore cannot name T, so it gets the untyped controller stored by Initialize.
  void TakeoverSession() override { core.TakeoverSession(this->RootInterface); }
  void PassMasterClientStatus(int actor) override { core.PassMasterClientStatus(actor); }
  void OnBecameMasterBySwitch() override { core.TakeOverFromRoom(); }
  void SyncCurrentlyViewedPano() { core.SyncCurrentlyViewedPano(); }

  HostCore core;
};

template <class T>
class SessionControllerClientModule : public SessionControllerModule<T> {
 public:
  SessionControllerModuleType Type() const override { return SessionControllerModuleType::Client; }
  // Reads the follow mode from the room at this moment, so a module activated long after the mode
  // was set still starts with the right locks.
  void ActivateModule() override {
    ClientCore::HideHUD();
    client.ApplyLocks(SessionModuleCore::RoomFollowMode());
  }
  // Without this the follower's locks would outlast the role, for example after this device became
  // the presenter.
  void DeactivateModule() override { client.Unlock(); }
  // The follow mode changed while following: the locks follow it.
  void OnCustomRoomPropertiesChanged(const PropertyTable&) override { client.ApplyLocks(SessionModuleCore::RoomFollowMode()); }
  void LoadPano(const std::string& panoId) override { ClientCore::LoadPano(panoId); }
  void TakeoverSession() override {
    // A follower does not take the role itself: it asks the current master, the only receiver of
    // this call. The method is named by a string, so renaming it on one side breaks the request
    // without a compile error.
    NetworkService::Rpc(SESSION_CONTROLLER_VIEW_ID, "AssignNewMasterClient", RpcTarget::MasterClient);
  }

  ClientCore client;
};

// ---- editions ----

template <class T>
class FixedGazeHostModule : public SessionControllerHostModule<T> {
 public:
  // A constant gaze: no rotation here and (0, 0) below, so the callback handed to HostCore yields
  // the same coordinates at each call.
  glm::quat GetHeadRotation() override { return glm::quat(1, 0, 0, 0); }
  glm::vec2 GetLookLatLonCoordinates() override { return glm::vec2(0); }
};

// The one edition here whose host supplies a gaze of its own instead of the constant one.
class HostSessionController_CBD : public SessionControllerHostModule<SessionControllerBase_CBD> {
 public:
  glm::quat GetHeadRotation() override;
  glm::vec2 GetLookLatLonCoordinates() override;
};
class HostSessionController_HTC : public FixedGazeHostModule<SessionControllerBase_HTC> {};
class HostSessionController_NVW : public FixedGazeHostModule<SessionControllerBase_NVW> {};
class HostSessionController_RFT : public FixedGazeHostModule<SessionControllerBase_RFT> {};

class ClientSessionController_CBD : public SessionControllerClientModule<SessionControllerBase_CBD> {
 public:
  void Initialize(ISessionControllerT<SessionControllerBase_CBD>* root, ISessionController* rootInterface) override;
  void ActivateModule() override;
  void DeactivateModule() override;
  // On the phone only the presenter places marks: no mark input here.
  void Update() override { phone.Update(); }
  void OnPlayerPropertiesUpdate(const engine::rooms::PlayerState& p, const PropertyTable& changed) override;
  void OnCustomRoomPropertiesChanged(const PropertyTable& changed) override;
  void ToggleTempTakeover() { phone.ToggleTempTakeover(client); }
  bool TakeoverEnabled() const { return PhoneFollowerCore::TakeoverEnabled(); }
  // Refers to the core's own field, so the caller sees later changes and must not keep the
  // reference beyond the module's life.
  const glm::quat& TargetRotation() const { return phone.m_targetRotation; }
  bool Following() const { return phone._trackHostHeadRotation; }

  PhoneFollowerCore phone;
};
class ClientSessionController_HTC : public SessionControllerClientModule<SessionControllerBase_HTC> {};
class ClientSessionController_NVW : public SessionControllerClientModule<SessionControllerBase_NVW> {};
class ClientSessionController_RFT : public SessionControllerClientModule<SessionControllerBase_RFT> {};

template <class T>
struct SessionControllersFactory {
  static std::shared_ptr<ISessionControllerModule<T>> GetClientController() {
    // The branches for other editions are discarded at compile time. An unknown T still compiles
    // and throws std::invalid_argument when the function is called.
    if constexpr (std::is_same_v<T, SessionControllerBase_CBD>) return std::make_shared<ClientSessionController_CBD>();
    else if constexpr (std::is_same_v<T, SessionControllerBase_RFT>) return std::make_shared<ClientSessionController_RFT>();
    else if constexpr (std::is_same_v<T, SessionControllerBase_HTC>) return std::make_shared<ClientSessionController_HTC>();
    else if constexpr (std::is_same_v<T, SessionControllerBase_NVW>) return std::make_shared<ClientSessionController_NVW>();
    else throw std::invalid_argument("no session modules for this edition");
  }
  // Mirrors GetClientController: a new edition needs a branch in both, or one of its two roles
  // throws.
  static std::shared_ptr<ISessionControllerModule<T>> GetHostController() {
    if constexpr (std::is_same_v<T, SessionControllerBase_CBD>) return std::make_shared<HostSessionController_CBD>();
    else if constexpr (std::is_same_v<T, SessionControllerBase_RFT>) return std::make_shared<HostSessionController_RFT>();
    else if constexpr (std::is_same_v<T, SessionControllerBase_HTC>) return std::make_shared<HostSessionController_HTC>();
    else if constexpr (std::is_same_v<T, SessionControllerBase_NVW>) return std::make_shared<HostSessionController_NVW>();
    else throw std::invalid_argument("no session modules for this edition");
  }
};

}  // namespace Networking
