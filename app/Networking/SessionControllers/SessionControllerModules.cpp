/*
 * Runs both ends of a shared viewing session. A host sends its chosen pano, video time and look
 * direction to the room through remote calls, events and room properties; followers load that
 * pano, lock their own navigation to suit the follow mode and turn their view with the host's. The
 * state they share lives in network properties: the room's follow mode, and player keys that count
 * simply by being present. A phone follower can ask the master for a temporary takeover, lead for
 * one pano and then follow again. Activation adds callbacks and routines bound to the object, so
 * it must be paired with deactivation.
 */
#include "Networking/SessionControllers/SessionControllerModules.h"

#include "Networking/NetClient.h"
#include "Networking/SessionContentLink.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "Networking/SessionManager.h"
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "analytics/AnalyticsLogger.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "foundation/Extensions/Extensions.h"
#include "foundation/singletons/Coroutiner.h"
#include "engine/platform/DeviceInfo.h"
#include "ui/widgets/Toast.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Networking {

using Key = SessionControllerBase;

namespace {
SessionModuleCore::PanoramicPtr Selected() {
  return SessionContentLink::SelectedPanoramic ? SessionContentLink::SelectedPanoramic() : nullptr;
}
std::string SelectedGalleryId() { return SessionContentLink::SelectedGalleryId ? SessionContentLink::SelectedGalleryId() : ""; }
// Tests only that the key is present, not its value: a key stored as false would still count as
// set.
bool LocalHas(const char* key) { return NetworkService::LocalPlayer().CustomProperties().count(key) > 0; }
// Gives the single text argument of a remote call, or null when the count or type is wrong. The
// pointer refers into args, so it must not outlive them.
const std::string* TextArg(const std::vector<PropertyValue>& args) {
  if (args.size() != 1 || !std::holds_alternative<std::string>(args[0])) return nullptr;
  return &std::get<std::string>(args[0]);
}
bool HasTempTakeover(const Player& p) { return p.CustomProperties().count(Key::TempTakeoverKey) > 0; }
}  // namespace

// ---- shared ----

::FollowMode SessionModuleCore::RoomFollowMode() {
  // With no room the answer is Sticky, not FreeRoam, so a caller that must act only inside a room
  // has to test InRoom itself, as StartHeadFollowing does.
  auto room = NetworkService::CurrentRoom();
  return room ? SharedExperienceNetExtensions::GetFollowMode(*room) : ::FollowMode::Sticky;
}

// Announces a pano twice: as a remote call to the other players and, when others are present and
// the mode isn't FreeRoam, as an event. The caller's table is reused between sends, and only its
// "id" entry is overwritten here.
void SessionModuleCore::RelayPanoSelection(const PanoramicPtr& pano, PropertyTable& eventData) {
  if (!pano) return;
  // This goes out even in FreeRoam; HandleLoadPano on the receiving side refuses it in that mode.
  NetworkService::Rpc(SESSION_CONTROLLER_VIEW_ID, "LoadPano", RpcTarget::Others, {pano->Id()});
  if (NetClient::IsInRoomWithPlayers() && RoomFollowMode() != ::FollowMode::FreeRoam) {
    eventData["id"] = pano->Id();
    NetClient::RaiseEvent(NetClient::LoadPano, eventData);
  }
}

// Polls once a frame for up to 5 seconds for the local presenter key. If it shows up, the room is
// put back to Sticky; in either case the reconnect marker is then cleared, so it can't outlast the
// wait.
engine::Routine SessionModuleCore::ReconnectPresenterTimeout() {
  double start = engine::Time::time();
  while (engine::Time::time() - start < 5.0) {
    if (LocalHas(Key::PresenterModeKey)) {
      NetworkService::SetRoomProperties({{Key::FollowModeKey, static_cast<int32_t>(::FollowMode::Sticky)}});
      break;
    }
    co_await engine::NextFrame{};
  }
  RemoveReconnectPresenter();
}

// Clears the marker from the room player and from the voice player, but only if it is stored as
// true. The takeover button is revalidated even when there was no marker to clear.
void SessionModuleCore::RemoveReconnectPresenter() {
  const auto& props = NetworkService::LocalPlayer().CustomProperties();
  auto it = props.find(Key::ReconnectPresenterKey);
  if (it != props.end() && std::holds_alternative<bool>(it->second) && std::get<bool>(it->second)) {
    NetworkService::SetLocalPlayerProperties({{Key::ReconnectPresenterKey, PropertyValue{}}});
    if (VoiceLink::SetVoicePlayerProperties) VoiceLink::SetVoicePlayerProperties({{Key::ReconnectPresenterKey, PropertyValue{}}});
  }
  if (auto button = TakeoverButton::Registered(); engine::IsAlive(button)) button->Revalidate(!SessionControllerBase::IsPresenter());
}

void SessionModuleCore::SetPresenterMode(bool enabled) {
  // Switching off writes an empty value rather than false, because LocalHas looks only for the key
  // and would take a stored false for a presenter.
  PropertyTable props{{Key::PresenterModeKey, enabled ? PropertyValue{true} : PropertyValue{}}};
  NetworkService::SetLocalPlayerProperties(props);
  if (!NetworkService::IsQuitting() && VoiceLink::SetVoicePlayerProperties) VoiceLink::SetVoicePlayerProperties(props);
}

// Marks this player as having presented when the room was left. RemoveReconnectPresenter is the
// counterpart that clears it.
void SessionModuleCore::AddReconnectPresenter() {
  PropertyTable props{{Key::ReconnectPresenterKey, true}};
  NetworkService::SetLocalPlayerProperties(props);
  if (!NetworkService::IsQuitting() && VoiceLink::SetVoicePlayerProperties) VoiceLink::SetVoicePlayerProperties(props);
}

// ---- host ----

void HostCore::Activate(std::function<glm::vec2()> lookLatLon) {
  // The callbacks and both routines use this object, so it must stay alive and in place until
  // Deactivate has removed them.
  m_panoSelectedKey = SessionContentLink::E_PanoSelected.Add([this](SessionContentLink::PanoramicPtr pano) {
    SessionModuleCore::RelayPanoSelection(pano, m_panoLoadEventData);
  });
  m_changePanoKey = NetClient::E_ChangePanoRequestReceived.Add([this](const EventData& e) { HandleChangePanoRequest(e); });
  // In FreeRoam nobody leads, so hosting alone doesn't make this player the presenter;
  // TakeoverSession does that later, together with the switch to Sticky.
  if (SessionModuleCore::RoomFollowMode() != ::FollowMode::FreeRoam) SessionModuleCore::SetPresenterMode(true);
  m_panoSyncRoutine = Varnok::Coroutiner::RunCoroutine(PanoSync());
  m_headTrackingSyncRoutine = Varnok::Coroutiner::RunCoroutine(HeadSync(std::move(lookLatLon)));
}

void HostCore::Deactivate() {
  SessionContentLink::E_PanoSelected.Remove(m_panoSelectedKey);
  NetClient::E_ChangePanoRequestReceived.Remove(m_changePanoKey);
  // Clears the presenter key whatever the mode. OnLeftRoom reads that key, so it has to run before
  // this for the reconnect marker to be set.
  SessionModuleCore::SetPresenterMode(false);
  Varnok::Coroutiner::HaltCoroutine(m_panoSyncRoutine);
  Varnok::Coroutiner::HaltCoroutine(m_headTrackingSyncRoutine);
  m_panoSyncRoutine.reset();
  m_headTrackingSyncRoutine.reset();
}

// Repeats the current pano for followers that missed a selection. The loop ends once the room is
// left, and if started outside a room it ends at once; only another Activate starts it again.
engine::Routine HostCore::PanoSync() {
  while (NetworkService::InRoom()) {
    co_await engine::WaitSeconds{1.5};
    bool loading = SessionContentLink::IsPanoLoadingIntoMemory && SessionContentLink::IsPanoLoadingIntoMemory();
    // The room may have been left during the wait, so it is tested again. While the host is still
    // loading a pano the round is skipped, and the next try comes 1.5 seconds later.
    if (!loading && NetworkService::InRoom()) SyncCurrentlyViewedPano();
  }
}

// Sends the look direction about ten times a second. Unlike PanoSync it doesn't end with the room:
// it idles while the host is alone or in FreeRoam, and runs until Deactivate halts it.
engine::Routine HostCore::HeadSync(std::function<glm::vec2()> lookLatLon) {
  while (true) {
    if (NetClient::IsInRoomWithPlayers() && SessionModuleCore::RoomFollowMode() != ::FollowMode::FreeRoam) {
      glm::vec2 lonLat = lookLatLon();
      m_headRotationEventData["y"] = lonLat.y;
      m_headRotationEventData["x"] = lonLat.x;
      NetClient::RaiseEvent(NetClient::HostHeadRotation, m_headRotationEventData);
    }
    co_await engine::WaitSeconds{0.1};
  }
}

void HostCore::SyncCurrentlyViewedPano() {
  if (SessionModuleCore::RoomFollowMode() == ::FollowMode::FreeRoam) return;
  auto pano = Selected();
  // Written before the pano is announced, because a follower's LoadPano reads the video time from
  // the room right after loading.
  WriteVideoTimeIntoRoom(pano);
  if (!pano) return;
  NetworkService::Rpc(SESSION_CONTROLLER_VIEW_ID, "LoadPano", RpcTarget::Others, {pano->Id()});
  if (NetClient::IsInRoomWithPlayers()) {
    m_panoLoadEventData["id"] = pano->Id();
    NetClient::RaiseEvent(NetClient::SyncPano, m_panoLoadEventData);
  }
}

// Stores 0 when there is no pano, no frame source or no current frame, so a time left from an
// earlier video doesn't stay in the room.
void HostCore::WriteVideoTimeIntoRoom(const SessionModuleCore::PanoramicPtr& pano) {
  std::optional<float> frame = pano && SessionContentLink::VideoFrame ? SessionContentLink::VideoFrame() : std::nullopt;
  NetworkService::SetRoomProperties({{Key::VideoTimeKey, frame.value_or(0.0f)}});
}

// Returns true only when the gallery belongs to the room's guided session and the room was moved
// to it in place. False means the room was not changed here, though in Sticky mode the followers
// have been told to change rooms.
bool HostCore::OnGallerySelected(const SessionModuleCore::GalleryPtr& gallery) {
  if (!gallery) return false;
  std::string key = SharedExperienceNetExtensions::GetGuidedSessionKey(gallery);
  if (key.empty()) return false;
  auto room = NetworkService::CurrentRoom();
  if (!room) return false;
  // Equal session keys mean the same guided session, so the players stay in this room and only its
  // gallery id changes.
  if (SharedExperienceNetExtensions::GetGuidedSessionKey(room->CustomProperties) == key) {
    NetworkService::SetRoomProperties({{Key::GalleryIdParamKey, gallery->Id()}});
    if (SessionContentLink::LoadPanoramic && gallery->LandingPanoramic())
      SessionContentLink::LoadPanoramic(gallery->LandingPanoramic(), true, false);
    return true;
  }
  if (SessionModuleCore::RoomFollowMode() != ::FollowMode::Sticky) return false;
  // The others are told while this player still shares a room with them; the flag set next is
  // meant for the room created afterwards.
  NetworkService::Rpc(SESSION_CONTROLLER_VIEW_ID, "ChangeRoom", RpcTarget::Others, {gallery->Id()});
  SessionManager::HaxedStickyFollowOnNextCreateRoom = true;
  return false;
}

// Makes this player the presenter. The mode is set to Sticky first, so followers have a mode to
// follow in, and then one controller is notified: the session manager's if it has one, otherwise
// the given root.
void HostCore::TakeoverSession(ISessionController* root) {
  NetworkService::SetRoomProperties({{Key::FollowModeKey, static_cast<int32_t>(::FollowMode::Sticky)}});
  SessionModuleCore::SetPresenterMode(true);
  if (SessionManager::_sessionController) SessionManager::_sessionController->OnMasterAcquiredPresenter();
  else if (root) root->OnMasterAcquiredPresenter();
  auto pano = Selected();
  Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::PresenterModeEnabled>(SelectedGalleryId(), pano ? pano->Id() : ""));
}

// Hands the session to another player. The Sticky mode and the removal of the own presenter key
// are sent before mastership is passed on.
void HostCore::PassMasterClientStatus(int actorNumber) {
  NetworkService::SetRoomProperties({{Key::FollowModeKey, static_cast<int32_t>(::FollowMode::Sticky)}});
  SessionModuleCore::SetPresenterMode(false);
  NetworkService::SetMasterClient(actorNumber);
}

// Lets another player ask the host to change pano. A request with no text "pano" entry or with a
// pano the library doesn't know is dropped; otherwise the pano is relayed to the room and then
// loaded here.
void HostCore::HandleChangePanoRequest(const EventData& eventData) {
  auto it = eventData.CustomData.find("pano");
  if (it == eventData.CustomData.end() || !std::holds_alternative<std::string>(it->second)) return;
  if (!SessionContentLink::TryGetPanoFromLibrary) return;
  auto pano = SessionContentLink::TryGetPanoFromLibrary(std::get<std::string>(it->second));
  if (!pano) return;
  SessionModuleCore::RelayPanoSelection(pano, m_panoLoadEventData);
  if (SessionContentLink::LoadPanoById) SessionContentLink::LoadPanoById(pano->Id());
}

void HostCore::OnJoinedRoom() {
  engine::json::Json params = engine::json::Json::object();
  params["HostPlatform"] = engine::platform::DeviceInfo::bundleIdentifier();
  params["HostDevice"] = engine::platform::DeviceInfo::deviceModel();
  Varnok::AnalyticsLogger::LogEvent("SharedSessionStarted", params);
  auto room = NetworkService::CurrentRoom();
  std::string panoId = room ? SharedExperienceNetExtensions::GetPanoId(room->CustomProperties) : "";
  std::string galleryId = room ? SharedExperienceNetExtensions::GetGalleryId(room->CustomProperties) : "";
  Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::SharedExperienceStart>(panoId, galleryId));
  _sessionTime = engine::Time::time();
  // The local player counts even if the room is missing or reports 0 players, so both figures
  // start at 1 or more.
  _numCurrentUsers = room ? std::max(1, room->PlayerCount) : 1;
  _maxUsersConnected = _numCurrentUsers;
}

void HostCore::TakeOverFromRoom() {
  // A host by a master switch never ran the joined-room handler: the session started
  // when this player joined, and the room tells how many are in it.
  _sessionTime = SessionModuleCore::JoinedRoomAt();
  auto room = NetworkService::CurrentRoom();
  _numCurrentUsers = room ? std::max(1, room->PlayerCount) : 1;
  // Keeps an earlier peak: with a previous maximum of 4 and 3 players now in the room, it stays 4.
  // OnJoinedRoom starts the peak afresh instead.
  _maxUsersConnected = std::max(_maxUsersConnected, _numCurrentUsers);
}

void HostCore::OnLeftRoom() {
  // A presenter who leaves gets the marker that ReconnectPresenterTimeout later clears.
  if (LocalHas(Key::PresenterModeKey)) SessionModuleCore::AddReconnectPresenter();
  float duration = static_cast<float>(engine::Time::time() - _sessionTime);
  engine::json::Json params = engine::json::Json::object();
  params["MaxUsers"] = _maxUsersConnected;
  params["SessionTime"] = duration;
  Varnok::AnalyticsLogger::LogEvent("SharedSessionEnded", params);
  Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::SharedSessionEnded>(_maxUsersConnected, duration));
}

void HostCore::OnPlayerEntered() {
  // Sends the current pano at once, so the newcomer doesn't have to wait for the next PanoSync
  // round.
  SyncCurrentlyViewedPano();
  ++_numCurrentUsers;
  _maxUsersConnected = std::max(_maxUsersConnected, _numCurrentUsers);
}

glm::quat HostSessionController_CBD::GetHeadRotation() {
  glm::vec3 f = SessionContentLink::CameraForward ? SessionContentLink::CameraForward() : glm::vec3(0, 0, 1);
  // glm's default look-at points local -Z along the given direction, so the negated vector makes
  // +Z the forward axis. The fallback forward (0, 0, 1) therefore gives the identity rotation.
  return glm::quatLookAt(-glm::normalize(f), glm::vec3(0, 1, 0));
}

glm::vec2 HostSessionController_CBD::GetLookLatLonCoordinates() {
  glm::vec3 f = SessionContentLink::CameraForward ? SessionContentLink::CameraForward() : glm::vec3(0, 0, 1);
  return Varnok::Vector3Extensions::CartesianToCylindrical(f);
}

// ---- client ----

void ClientCore::HideHUD() {
  if (SessionContentLink::HideHUD) SessionContentLink::HideHUD();
}

// FreeRoam locks nothing, Sticky locks warps only, and CrossTour locks warps and content
// selection. The viewer is called only for a lock that changes, so going from Sticky to CrossTour
// touches just the content lock.
void ClientCore::ApplyLocks(::FollowMode mode) {
  bool content = mode == ::FollowMode::CrossTour;
  bool warps = mode != ::FollowMode::FreeRoam;
  if (content != contentLocked && SessionContentLink::SpectateContentSelection) SessionContentLink::SpectateContentSelection(content);
  if (warps != warpsLocked && SessionContentLink::SpectateWarps) SessionContentLink::SpectateWarps(warps);
  contentLocked = content;
  warpsLocked = warps;
}

// Releases only the locks held here and resets both flags, so a later ApplyLocks sees a change and
// locks again.
void ClientCore::Unlock() {
  if (contentLocked && SessionContentLink::SpectateContentSelection) SessionContentLink::SpectateContentSelection(false);
  if (warpsLocked && SessionContentLink::SpectateWarps) SessionContentLink::SpectateWarps(false);
  contentLocked = warpsLocked = false;
}

void ClientCore::LoadPano(const std::string& panoId) {
  if (SessionModuleCore::RoomFollowMode() == ::FollowMode::FreeRoam) return;
  auto viewed = SessionContentLink::ViewedPano ? SessionContentLink::ViewedPano() : nullptr;
  if (!viewed || !SessionContentLink::TryGetPanoFromLibrary || !SessionContentLink::LoadPanoramic) return;
  // The host repeats its pano every 1.5 seconds or so; without this test each repeat would load
  // the same pano again.
  if (viewed->Id() == panoId) return;
  auto pano = SessionContentLink::TryGetPanoFromLibrary(panoId);
  if (!pano) return;
  SessionContentLink::LoadPanoramic(pano, true, true);
  auto room = NetworkService::CurrentRoom();
  SyncVideoTime(room ? SharedExperienceNetExtensions::GetVideoTime(*room) : 0.0f);
}

void ClientCore::SyncVideoTime(float frame) {
  if (!SessionContentLink::VideoFrame || !SessionContentLink::SeekVideoFrame) return;
  auto current = SessionContentLink::VideoFrame();
  // Small drift is left alone to avoid constant seeking. With the host at 1200, a local frame of
  // 800 differs by 400 and stays, while 600 differs by 600 and jumps to 1200.
  if (current && std::abs(frame - *current) > 500) SessionContentLink::SeekVideoFrame(frame);
}

// ---- phone follower ----

bool PhoneFollowerCore::TakeoverEnabled() { return LocalHas(Key::TempTakeoverKey); }
bool PhoneFollowerCore::VRMode() { return SessionContentLink::IsVRMode && SessionContentLink::IsVRMode(); }

// Does nothing if already following, outside a room or in a mode other than Sticky, so callers may
// use it freely whenever one of these may have changed.
void PhoneFollowerCore::StartHeadFollowing() {
  if (_trackHostHeadRotation) return;
  if (!NetworkService::InRoom() || SessionModuleCore::RoomFollowMode() != ::FollowMode::Sticky) return;
  if (auto b = TempTakeoverButton::Find()) b->RefreshVisibility();
  if (SessionContentLink::LockHostHeadTracking) SessionContentLink::LockHostHeadTracking(true);
  m_headKey = NetClient::E_HostHeadRotationReceived.Add([this](const EventData& e) { OnHeadRotation(e); });
  _trackHostHeadRotation = true;
}

void PhoneFollowerCore::StopHeadFollowing() {
  if (auto b = TempTakeoverButton::Find()) {
    b->RefreshVisibility();
    b->SetVisualState(TakeoverEnabled());
  }
  // The view lock is released only if following had been on, so a repeated stop doesn't send a
  // second unlock.
  if (_trackHostHeadRotation && SessionContentLink::LockHostHeadTracking) SessionContentLink::LockHostHeadTracking(false);
  _trackHostHeadRotation = false;
  NetClient::E_HostHeadRotationReceived.Remove(m_headKey);
}

// Turns the host's angles, in degrees, into a target rotation that Update applies. An event
// lacking either angle, or holding one that isn't a float, is ignored and the last target stays.
void PhoneFollowerCore::OnHeadRotation(const EventData& e) {
  auto x = e.CustomData.find("x");
  auto y = e.CustomData.find("y");
  if (x == e.CustomData.end() || y == e.CustomData.end()) return;
  if (!std::holds_alternative<float>(x->second) || !std::holds_alternative<float>(y->second)) return;
  float yaw = std::get<float>(x->second), pitch = -std::get<float>(y->second);
  // The pitch is applied first and the yaw after it, so the tilt stays free of roll. For x = 90
  // and y = 30, the view tilts by -30 degrees about X, which raises +Z, and then turns 90 degrees
  // about the vertical.
  m_targetRotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0)) * glm::angleAxis(glm::radians(pitch), glm::vec3(1, 0, 0));
}

void PhoneFollowerCore::Update() {
  if (_trackHostHeadRotation && SessionContentLink::SetHostHeadRotation) SessionContentLink::SetHostHeadRotation(m_targetRotation);
}

// Ending a takeover is done locally at once, while starting one only sends a request to the
// master. Neither happens in VR mode.
void PhoneFollowerCore::ToggleTempTakeover(ClientCore& client) {
  if (VRMode()) return;
  if (TakeoverEnabled()) {
    NetworkService::SetLocalPlayerProperties({{Key::TempTakeoverKey, PropertyValue{}}});
    _awaitingGrant = false;
    // Reads the key back through TakeoverEnabled, so the removal above must already show in the
    // local properties. If a property update runs it again, following is already on and the locks
    // don't change.
    OnOwnTakeoverChanged(client);
    return;
  }
  // The master grants it through the room keeper; the change arrives as a property update.
  _awaitingGrant = NetworkService::Rpc(SESSION_CONTROLLER_VIEW_ID, "RequestTempTakeover", RpcTarget::MasterClient);
}

// Brings the locks, head following and button in line with the takeover key. Gaining it frees the
// player to choose a pano; losing it resumes following under the room's current mode.
void PhoneFollowerCore::OnOwnTakeoverChanged(ClientCore& client) {
  if (TakeoverEnabled()) {
    _awaitingGrant = false;
    client.Unlock();
    StopHeadFollowing();
  } else {
    StartHeadFollowing();
    client.ApplyLocks(SessionModuleCore::RoomFollowMode());
  }
  if (auto b = TempTakeoverButton::Find()) b->SetVisualState(TakeoverEnabled());
}

void ClientSessionController_CBD::Initialize(ISessionControllerT<SessionControllerBase_CBD>* root, ISessionController* rootInterface) {
  SessionControllerClientModule::Initialize(root, rootInterface);
  // The click handler is bound only if the button already exists at this point.
  if (auto b = TempTakeoverButton::Find()) {
    b->RefreshTempTakeoverButton();
    phone.m_clickKey = b->E_OnButtonClicked.Add([this] { ToggleTempTakeover(); });
  }
}

void ClientSessionController_CBD::ActivateModule() {
  SessionControllerClientModule::ActivateModule();
  phone.m_panoKey = SessionContentLink::E_PanoSelected.Add([this](SessionContentLink::PanoramicPtr pano) {
    if (!PhoneFollowerCore::TakeoverEnabled()) return;
    // The pano must be sent before the takeover ends, because HandleLoadPano accepts a sender
    // other than the master only while that sender holds the takeover key.
    SessionModuleCore::RelayPanoSelection(pano, phone.m_panoLoadEventData);
    ToggleTempTakeover();  // one chosen pano ends it
  });
  if (!PhoneFollowerCore::VRMode()) phone.StartHeadFollowing();
  // A takeover key still set from before is dropped, so that the module starts as a follower.
  if (TakeoverEnabled()) ToggleTempTakeover();
  if (auto b = TempTakeoverButton::Find()) b->RefreshTempTakeoverButton();
}

void ClientSessionController_CBD::DeactivateModule() {
  SessionControllerClientModule::DeactivateModule();
  SessionContentLink::E_PanoSelected.Remove(phone.m_panoKey);
  if (!PhoneFollowerCore::VRMode()) phone.StopHeadFollowing();
  if (auto b = TempTakeoverButton::Find()) b->Hide();
}

void ClientSessionController_CBD::OnPlayerPropertiesUpdate(const engine::rooms::PlayerState& p, const PropertyTable& changed) {
  SessionControllerClientModule::OnPlayerPropertiesUpdate(p, changed);
  // This is where the master's grant arrives. It is handled apart from the presenter case below,
  // since gaining a takeover must stop head following rather than start it.
  if (p.ActorNumber == NetworkService::LocalPlayer().ActorNumber && changed.count(Key::TempTakeoverKey)) {
    phone.OnOwnTakeoverChanged(client);
    return;
  }
  // A change of presenter is another chance to start following; StartHeadFollowing still checks
  // the room and the mode.
  if (!phone._trackHostHeadRotation && !PhoneFollowerCore::VRMode() && p.ActorNumber != 0 && changed.count(Key::PresenterModeKey))
    phone.StartHeadFollowing();
}

void ClientSessionController_CBD::OnCustomRoomPropertiesChanged(const PropertyTable& changed) {
  if (TakeoverEnabled()) return;  // leading for a pano: unlocked until it ends
  SessionControllerClientModule::OnCustomRoomPropertiesChanged(changed);
  if (PhoneFollowerCore::VRMode()) return;
  if (SessionModuleCore::RoomFollowMode() == ::FollowMode::Sticky) phone.StartHeadFollowing();
  else phone.StopHeadFollowing();
}

// ---- remote calls ----

bool SessionRemoteCalls::HandleLoadPano(const std::vector<PropertyValue>& args, const Player* sender,
                                        const std::function<void(const std::string&)>& load) {
  const std::string* id = TextArg(args);
  if (!id || !sender) return false;
  if (SessionModuleCore::RoomFollowMode() == ::FollowMode::FreeRoam) return false;
  auto room = NetworkService::CurrentRoom();
  bool master = room && room->MasterClientId == sender->ActorNumber;
  // The sender's key is read from this client's own player list, so a sender who is no longer in
  // the room is refused unless it is the master.
  const Player* seated = NetworkService::FindPlayer(sender->ActorNumber);
  if (!master && !(seated && HasTempTakeover(*seated))) return false;
  load(*id);
  // A temporary takeover leads for one pano: the master takes it back once it is used.
  if (!master && NetworkService::IsMasterClient() && sender->ActorNumber != NetworkService::LocalPlayer().ActorNumber)
    NetworkService::GrantTempTakeover(sender->ActorNumber, false);
  return true;
}

// Follows the master into another gallery's session. A call from anyone else is refused, and if
// the gallery can't be found here the player stays and sees a message.
bool SessionRemoteCalls::HandleChangeRoom(const std::vector<PropertyValue>& args, const Player* sender) {
  const std::string* id = TextArg(args);
  auto room = NetworkService::CurrentRoom();
  if (!id || !sender || !room || room->MasterClientId != sender->ActorNumber) return false;
  auto gallery = SessionContentLink::FindGallery ? SessionContentLink::FindGallery(*id) : nullptr;
  if (!gallery) {
    Varnok::GlobalToastPoster::Post("Can't follow host: Missing tour", 0);
    return false;
  }
  if (auto manager = SessionManager::Instance()) manager->JoinOrCreateSession(gallery, 2.0f);
  return true;
}

// Only answers whether the request may be granted: this client must be master, and the sender must
// be another player present in the room.
bool SessionRemoteCalls::MayAssignNewMaster(const Player* sender) {
  return sender && NetworkService::IsMasterClient() && NetworkService::FindPlayer(sender->ActorNumber) &&
         sender->ActorNumber != NetworkService::LocalPlayer().ActorNumber;
}

bool SessionRemoteCalls::HandleTempTakeoverRequest(const Player* sender) {
  if (!sender || !NetworkService::IsMasterClient() || sender->ActorNumber == NetworkService::LocalPlayer().ActorNumber) return false;
  if (SessionModuleCore::RoomFollowMode() == ::FollowMode::FreeRoam) return false;
  // The master decides: one follower leads at a time, and only while the master is not
  // in the middle of loading a pano of its own.
  auto room = NetworkService::CurrentRoom();
  if (!room || !NetworkService::FindPlayer(sender->ActorNumber)) return false;
  // The sender's own key is skipped, so asking again isn't blocked by it. If player 4 holds the
  // takeover, a request from 5 fails here, while one from 4 passes on to the next test.
  for (auto& p : room->Players)
    if (p.ActorNumber != sender->ActorNumber && HasTempTakeover(p)) return false;
  if (SessionContentLink::IsPanoLoadingIntoMemory && SessionContentLink::IsPanoLoadingIntoMemory()) return false;
  return NetworkService::GrantTempTakeover(sender->ActorNumber, true);
}

}  // namespace Networking
