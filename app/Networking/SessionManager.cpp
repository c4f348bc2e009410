/*
 * Finds, joins or creates the network room that belongs to the target gallery, and moves the
 * device on when the target changes. Each new target raises targetGalleryChangeIndex; the
 * coroutines note that number before a wait and compare it afterwards, so an attempt for an old
 * target stops or starts over. SessionSearcher supplies the room list, the joiner and creator act
 * on it, and their failures come back to OnRoomActionFailed for a delayed retry.
 * NetUserInitializer separately publishes the local player's properties and nickname.
 */
#include "Networking/SessionManager.h"

#include <ctime>
#include <stdexcept>

#include "Networking/NetStates/NetStateManager.h"
#include "Networking/SessionActions/SessionAction.h"
#include "Networking/SessionContentLink.h"
#include "Networking/SessionSearcher.h"
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "records/LoginPlugin/UserInfo.h"
#include "engine/Log.h"
#include "foundation/Settings/DevSettings.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/startup/VrDevice.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Networking {

using Varnok::Pano::Gallery;

namespace {
std::shared_ptr<Varnok::Pano::PanoramicContent> ViewedPano() {
  return SessionContentLink::ViewedPano ? SessionContentLink::ViewedPano() : nullptr;
}
// An empty gallery gives null here, which LoadPanoramic takes as nothing to load.
std::shared_ptr<Varnok::Pano::PanoramicContent> Landing(const Gallery& g) {
  return g.Panoramics.empty() ? nullptr : g.LandingPanoramic();
}
void LoadPanoramic(const std::shared_ptr<Varnok::Pano::PanoramicContent>& pano) {
  if (pano && SessionContentLink::LoadPanoramic) SessionContentLink::LoadPanoramic(pano, true, false);
}
void HideHUD() {
  if (SessionContentLink::HideHUD) SessionContentLink::HideHUD();
}
bool ViewedBelongsTo(const Gallery& g) {
  auto viewed = ViewedPano();
  return viewed && viewed->ParentId == g.Id();
}
const char* ModelName(Varnok::VrDevice::VrModel model) {
  using M = Varnok::VrDevice::VrModel;
  switch (model) {
    case M::Unknown: return "Unknown";
    case M::GearVR: return "GearVR";
    case M::OculusRift: return "OculusRift";
    case M::Cardboard: return "Cardboard";
    case M::Daydream: return "Daydream";
    case M::OculusGO: return "OculusGO";
    case M::HTCVive: return "HTCVive";
    case M::NonVRWin: return "NonVRWin";
    case M::Web: return "Web";
    case M::OculusQuest: return "OculusQuest";
  }
  // Reached only for a value outside the enum, as the switch covers the listed models without a
  // default.
  return "Unknown";
}

// Devices with equal keys look for the same room. For gallery "g1" with the cross-tour key "t1",
// CrossTour gives "t1", FreeRoam gives an empty key and the other modes give "g1". `mode` must
// hold a value, as it is dereferenced unchecked.
std::string FollowKey(std::optional<FollowMode> mode, const std::string& crossTourKey, const std::string& galleryId) {
  if (*mode == FollowMode::FreeRoam) return "";
  if (*mode == FollowMode::CrossTour) return crossTourKey;
  return galleryId;
}
}  // namespace

// The first rule that applies wins: the gallery's forced mode, then the user's, then an empty key
// for a public space, and last the gallery's own id.
std::string SharedExperienceNetExtensions::GetGuidedSessionKey(const std::shared_ptr<Gallery>& gallery) {
  if (!gallery) return "";
  if (gallery->ForcedFollowMode)
    return FollowKey(gallery->ForcedFollowMode, gallery->ParentId.empty() ? gallery->Id() : gallery->ParentId, gallery->Id());
  if (auto user = Varnok::UserInfo::Instance(); user && user->ForcedFollowMode) {
    int mode = *user->ForcedFollowMode;
    // The user's mode is a plain integer, so its range is tested before the cast. A value such as
    // 7 is ignored and the rules below decide.
    if (mode >= 0 && mode <= 3)
      return FollowKey(static_cast<FollowMode>(mode), user->MainOrganization ? user->MainOrganization->SpaceId : "", gallery->Id());
  }
  if (gallery->SpaceType == Varnok::Pano::SpaceType::PublicSpace) return "";
  return gallery->Id();
}

bool SessionManager::IsInSession() { return NetStateManager::CurrentStateType() == NetStateType::InRoom; }

// Raises the index even when the same gallery is set again, so each call makes waiting attempts
// out of date.
void SessionManager::SetTargetGallery(const GalleryPtr& gallery) {
  _targetGallery = gallery;
  ++targetGalleryChangeIndex;
}

void SessionManager::SetTargetGalleryDuringOffline(const GalleryPtr& gallery) { SetTargetGallery(gallery); }

// The exception leaves the waiting coroutine through its catch block, which logs it and ends the
// attempt.
void SessionManager::ThrowIfTargetGalleryChanged(int expected) const {
  if (expected != targetGalleryChangeIndex) throw std::runtime_error("Changed target gallery during changing room!");
}

void SessionManager::Awake() {
  Varnok::MonoSingleton<SessionManager>::Awake();
  // Without a controller on the scene object, one set earlier through RegisterSessionController
  // stays in place.
  if (SessionControllerObject)
    if (auto controller = SessionControllerObject->GetComponent<ISessionController>()) _sessionController = controller;
}

void SessionManager::Start() {
  _sessionSearcher = SessionSearcher::Instance();
  _sessionLeaver = SessionLeaver::Instance();
  _sessionJoiner = SessionJoiner::Instance();
  _sessionCreator = SessionCreator::Instance();
  _netStateManager = NetStateManager::Instance();
  // The targets are handed over as raw pointers, so OnDestroy has to take the same ones out again.
  NetworkService::AddCallbackTarget(_sessionLeaver.get());
  NetworkService::AddCallbackTarget(_sessionJoiner.get());
  NetworkService::AddCallbackTarget(_sessionCreator.get());
  NetworkService::AddCallbackTarget(this);
  InitializeConnectionRequirements();
  // A new user must not go on under the old connection: it is dropped, and DisconnectFromServer
  // sets up a new monitor for the next one.
  _userSetKey = Varnok::UserInfo::E_Set.Add([this] { DisconnectFromServer(); });
  _joinFailedKey = _sessionJoiner->E_Failed.Add([this] { OnRoomActionFailed(); });
  _createFailedKey = _sessionCreator->E_Failed.Add([this] {
    // A room of that name appeared meanwhile: join it rather than create again.
    if (_sessionCreator->LastFailureCode == engine::rooms::protocol::kGameIdAlreadyExists && NetworkService::InLobby()) {
      _sessionJoiner->JoinSession(_sessionCreator->LastRoomName);
      return;
    }
    OnRoomActionFailed();
  });
}

void SessionManager::OnDestroy() {
  NetworkService::RemoveCallbackTarget(this);
  // The null checks let this run even if Start never did.
  for (NetCallbacks* t : std::initializer_list<NetCallbacks*>{_sessionLeaver.get(), _sessionJoiner.get(), _sessionCreator.get()})
    if (t) NetworkService::RemoveCallbackTarget(t);
  if (m_sessionBaseRequirementsMonitor) m_sessionBaseRequirementsMonitor->Dispose();
  Varnok::UserInfo::E_Set.Remove(_userSetKey);
  if (_sessionJoiner) _sessionJoiner->E_Failed.Remove(_joinFailedKey);
  if (_sessionCreator) _sessionCreator->E_Failed.Remove(_createFailedKey);
}

// Takes the old monitor out before adding a new one, so a met requirement is not answered twice.
void SessionManager::InitializeConnectionRequirements() {
  auto requirements = NetActionRequirements::Instance();
  if (m_sessionBaseRequirementsMonitor) {
    requirements->RemoveMonitor(m_sessionBaseRequirementsMonitor);
    m_sessionBaseRequirementsMonitor->Dispose();
  }
  m_sessionBaseRequirementsMonitor =
      std::make_shared<NetActionRequirementsMonitor>(LobbyConnection, engine::Bind(this, &SessionManager::OnSessionConnectionRequirementsMet));
  requirements->AddMonitor(m_sessionBaseRequirementsMonitor);
}

// When not connected this does nothing at all, and the existing monitor stays in use.
void SessionManager::DisconnectFromServer() {
  if (!NetworkService::IsConnected()) return;
  NetworkService::Disconnect();
  InitializeConnectionRequirements();
}

void SessionManager::OnSessionConnectionRequirementsMet() {
  if (!_targetGallery) {
    auto selected = Varnok::Pano::ContentManagerLink::SelectedGallery ? Varnok::Pano::ContentManagerLink::SelectedGallery() : nullptr;
    SetTargetGallery(selected);
    if (!_targetGallery) return;
  }
  // Leaving a room leads back to the lobby while ChangeRoomRun is still searching; the flag keeps
  // a second search from starting beside it.
  if (!_changingRoom) JoinOrCreateSessionForGallery(_targetGallery);
}

void SessionManager::OnRoomListUpdate(const std::vector<RoomInfo>& roomList) {
  // Rooms marked as removed are filtered out, and a list left empty by that is still passed on.
  std::vector<RoomInfo> listed;
  for (auto& r : roomList)
    if (!r.RemovedFromList) listed.push_back(r);
  UpdateCachedRoomList(listed);
}

void SessionManager::UpdateCachedRoomList(const std::vector<RoomInfo>& rooms) {
  if (_sessionSearcher) _sessionSearcher->OnReceivedRoomListUpdate(rooms);
}

void SessionManager::JoinOrCreateSession() { JoinOrCreateSessionForGallery(_targetGallery); }

void SessionManager::JoinOrCreateSessionForGallery(const GalleryPtr& gallery) {
  // Asking again for the same gallery object leaves the index alone, so an attempt already waiting
  // stays valid.
  if (gallery != _targetGallery) SetTargetGallery(gallery);
  engine::Spawn(JoinOrCreateRun(gallery));
}

void SessionManager::OnRoomActionFailed() {
  // Retried with a growing pause, a few times per target, so a refusing service is not
  // asked again and again within one frame.
  if (_failedAttemptsIndex != targetGalleryChangeIndex) {
    _failedAttemptsIndex = targetGalleryChangeIndex;
    _failedAttempts = 0;
  }
  if (++_failedAttempts > MAX_ROOM_RETRIES) {
    engine::Log::Error("session: giving up joining a room after " + std::to_string(MAX_ROOM_RETRIES) + " failed attempts");
    return;
  }
  // The pause doubles with each failure: 0.5 s, 1 s, 2 s and so on, up to MAX_RETRY_DELAY. The
  // count was checked against MAX_ROOM_RETRIES above, which also bounds the shift.
  float delay = std::min(MAX_RETRY_DELAY, 0.5f * static_cast<float>(1 << (_failedAttempts - 1)));
  // Up to a quarter of a second at random keeps devices that failed together from retrying
  // together.
  delay += std::uniform_real_distribution<float>(0.0f, 0.25f)(_random);
  engine::Spawn(RetryLater(targetGalleryChangeIndex, delay));
}

engine::Task<void> SessionManager::RetryLater(int changeIndex, float delay) {
  co_await engine::Delay(static_cast<int>(delay * 1000));
  // The world may have moved on during the pause: a new target, a room already joined or a room
  // change under way each make this retry pointless.
  if (changeIndex != targetGalleryChangeIndex || NetworkService::InRoom() || _changingRoom) co_return;
  JoinOrCreateSession();
}

// Takes the gallery by value, so the coroutine keeps it alive across its waits even if the caller
// lets go of it.
engine::Task<void> SessionManager::JoinOrCreateRun(GalleryPtr gallery) {
  try {
    if (!gallery) {
      if (NetworkService::InRoom()) _sessionLeaver->LeaveSession();
      co_return;
    }
    std::string key = SharedExperienceNetExtensions::GetGuidedSessionKey(gallery);
    if (auto room = NetworkService::CurrentRoom()) {
      bool stay = false;
      if (_sessionController) stay = _sessionController->OnGallerySelected(gallery);
      // Without a controller, a device already in the gallery's own session stays.
      else stay = room->Name == gallery->Id() || SharedExperienceNetExtensions::GetGalleryId(room->CustomProperties) == gallery->Id();
      // Only leaves: no join is made here. The target stays stored, and
      // OnSessionConnectionRequirementsMet uses it once the lobby is reached.
      if (!stay) _sessionLeaver->LeaveSession();
      co_return;
    }
    // One waiter at a time is enough, since it picks up a changed target when it wakes.
    if (_awaitingForRoomInfo) co_return;
    while (true) {
      _awaitingForRoomInfo = true;
      int index = targetGalleryChangeIndex;
      {
        auto wait = _sessionSearcher->WaitForRoomInfo(WAIT_FOR_ROOM_INFO_TIMEOUT);
        co_await wait;
      }
      _awaitingForRoomInfo = false;
      if (index != targetGalleryChangeIndex && _targetGallery && !NetworkService::InRoom()) {
        // The target changed while this attempt waited: go on for the new one (the call
        // that changed it was dropped because this one was waiting).
        gallery = _targetGallery;
        key = SharedExperienceNetExtensions::GetGuidedSessionKey(gallery);
        continue;
      }
      // The index can differ here only if the target is now null or a room has been entered
      // meanwhile; either way the attempt ends.
      ThrowIfTargetGalleryChanged(index);
      while (!_sessionSearcher->RoomInfoAvailable) {
        // In the lobby a list that has not come yet is simply waited for again. Elsewhere the
        // connection is dropped, which sets up the monitor for a fresh start.
        if (NetStateManager::CurrentStateType() != NetStateType::InLobby) {
          DisconnectFromServer();
          co_return;
        }
        auto wait = _sessionSearcher->WaitForRoomInfo(WAIT_FOR_ROOM_INFO_TIMEOUT);
        co_await wait;
        ThrowIfTargetGalleryChanged(index);
      }
      break;
    }
    if (auto room = _sessionSearcher->GetAvailableSessionForGallery(_targetGallery->Id(), key)) JoinFound(*room);
    else CreateFor(_targetGallery, key);
    // The flag holds for one attempt only and is cleared even when a room was joined and CreateFor
    // never read it.
    HaxedStickyFollowOnNextCreateRoom = false;
  } catch (const std::exception& e) {
    // Left set, this flag would make each later call outside a room return at once.
    _awaitingForRoomInfo = false;
    engine::Log::Error(e.what());
  }
}

// In FreeRoam the device opens the gallery's landing pano, or only hides the HUD if it already
// views one of its panos. In the other modes it loads the pano recorded in the room. An empty pano
// id skips the load, but the waiting hide still starts.
void SessionManager::JoinFound(const RoomInfo& room) {
  _sessionJoiner->JoinSession(room.Name);
  if (SharedExperienceNetExtensions::GetFollowMode(room) == FollowMode::FreeRoam) {
    if (ViewedBelongsTo(*_targetGallery)) HideHUD();
    else LoadPanoramic(Landing(*_targetGallery));
    return;
  }
  std::string panoId = SharedExperienceNetExtensions::GetPanoId(room.CustomProperties);
  if (!panoId.empty() && SessionContentLink::LoadPanoById) SessionContentLink::LoadPanoById(panoId);
  if (SessionContentLink::StartHideWithWaitForPano) SessionContentLink::StartHideWithWaitForPano(panoId);
}

void SessionManager::CreateFor(const GalleryPtr& gallery, const std::string& key) {
  // The gallery's forced mode comes first, then the one-time Sticky request, and FreeRoam
  // otherwise.
  FollowMode mode = gallery->ForcedFollowMode ? *gallery->ForcedFollowMode
                                              : (HaxedStickyFollowOnNextCreateRoom ? FollowMode::Sticky : FollowMode::FreeRoam);
  if (ViewedBelongsTo(*gallery)) {
    // A device already inside the gallery creates the room around the pano it is viewing, so
    // nothing is reloaded.
    _sessionCreator->CreateSession(gallery->Id(), ViewedPano()->Id(), key, static_cast<int32_t>(mode));
    HideHUD();
    return;
  }
  auto landing = Landing(*gallery);
  _sessionCreator->CreateSession(gallery->Id(), landing ? landing->Id() : "", key, static_cast<int32_t>(mode));
  LoadPanoramic(landing);
}

void SessionManager::JoinOrCreateSession(const GalleryPtr& targetGallery, float waitForRoomTimeout) {
  engine::Spawn(ChangeRoomRun(targetGallery, waitForRoomTimeout));
}

// Moves from one room to another on purpose, so it insists on a target with a different id, no
// other change under way and a current room. A broken condition is thrown and ends up as a log
// line, with the target unchanged.
engine::Task<void> SessionManager::ChangeRoomRun(GalleryPtr target, float waitForRoomTimeout) {
  try {
    if (!target) throw std::runtime_error("Invalid state::no target gallery");
    if (_targetGallery && _targetGallery->Id() == target->Id()) throw std::runtime_error("Already in target session!");
    if (_changingRoom) throw std::runtime_error("Invalid state::changingRoom");
    if (!NetworkService::InRoom()) throw std::runtime_error("Invalid state::not in room");
    SetTargetGallery(target);
    // Read after SetTargetGallery, which has just raised it; read earlier, the first check would
    // fail against this run's own change.
    int index = targetGalleryChangeIndex;
    _changingRoom = true;
    std::optional<RoomInfo> room;
    try {
      _sessionLeaver->LeaveSession();
      do {
        auto wait = _sessionSearcher->WaitForRoomInfo(WAIT_FOR_ROOM_INFO_TIMEOUT);
        co_await wait;
        ThrowIfTargetGalleryChanged(index);
      } while (!_sessionSearcher->RoomInfoAvailable);
      std::string key = SharedExperienceNetExtensions::GetGuidedSessionKey(target);
      room = _sessionSearcher->GetSessionForGuidedKey(key);
      // Gives another device time to create the shared room before this one does. With
      // waitForRoomTimeout at 2, each of at most three pauses lasts 2 to 3 s, and the random part
      // spreads devices that arrive together.
      for (int i = 0; i < 3 && !room; ++i) {
        float wait = std::uniform_real_distribution<float>(0.0f, 1.0f)(_random) + waitForRoomTimeout;
        co_await engine::Delay(static_cast<int>(wait * 1000));
        ThrowIfTargetGalleryChanged(index);
        room = _sessionSearcher->GetSessionForGuidedKey(key);
      }
    } catch (...) {
      // Must be cleared on failure too, or later room changes would be refused and retries
      // dropped.
      _changingRoom = false;
      throw;
    }
    // Cleared before joining, because RetryLater gives up while the flag is set and a failed join
    // could then not be retried.
    _changingRoom = false;
    if (room) {
      _sessionJoiner->JoinSession(room->Name);
      std::string panoId = SharedExperienceNetExtensions::GetPanoId(room->CustomProperties);
      if (!panoId.empty() && SessionContentLink::LoadPanoById) SessionContentLink::LoadPanoById(panoId);
    } else {
      // Falls back to the gallery selected now, which becomes the target if it is a different
      // object. With none selected null is passed on, which means leaving any current room.
      JoinOrCreateSessionForGallery(Varnok::Pano::ContentManagerLink::SelectedGallery ? Varnok::Pano::ContentManagerLink::SelectedGallery()
                                                                                    : nullptr);
    }
  } catch (const std::exception& e) {
    engine::Log::Error(e.what());
  }
}

void SessionManager::TakeoverSession() {
  if (_sessionController) _sessionController->TakeoverSession();
}

void SessionManager::RegisterSessionController(std::shared_ptr<ISessionController> sessionController) {
  _sessionController = std::move(sessionController);
}

void SessionManager::EnableSharedExperience() {
  Varnok::SettingsManager::CurrentDevSettings()->SetSharedExperienceEnabled(true);
  if (!NetworkService::IsConnected()) NetworkService::ConnectToRegion("Eu");
}

void SessionManager::DisableSharedExperience() {
  Varnok::SettingsManager::CurrentDevSettings()->SetSharedExperienceEnabled(false);
  if (NetworkService::IsConnected()) NetworkService::Disconnect();
}

void SessionManager::Reset() {
  HaxedStickyFollowOnNextCreateRoom = false;
  _sessionController.reset();
}

// NetUserInitializer

void NetUserInitializer::Start() { StartCoroutine(StartAfterAFrame()); }

// Waits a frame before publishing the properties, then repeats that for each new user. _subscribed
// tells OnDestroy whether that point was reached, as the object can go before the frame has
// passed.
engine::Routine NetUserInitializer::StartAfterAFrame() {
  co_await engine::NextFrame{};
  RefreshCurrentNetUser();
  _userSetKey = Varnok::UserInfo::E_Set.Add(&NetUserInitializer::RefreshCurrentNetUser);
  _subscribed = true;
}

void NetUserInitializer::OnDestroy() {
  if (_subscribed) Varnok::UserInfo::E_Set.Remove(_userSetKey);
}

void NetUserInitializer::RefreshCurrentNetUser() {
  PropertyTable props{{SE_VERSION_KEY, SharedExperienceVersionCode},
                      {VR_MODEL_KEY, std::string(ModelName(Varnok::VrDevice::Model))},
                      {IS_NATIVE_USER, true}};
  // The key is added only for a mocked avatar and is otherwise absent from the table.
  if (Varnok::VrDevice::UsesMockedAvatar()) props["MockedAvatar"] = int32_t{1};
  NetworkService::SetLocalPlayerProperties(props);
  NetworkService::SetNickName(NickName(ChecksumSource ? ChecksumSource() : std::string(), std::chrono::system_clock::now()));
}

// Appends the local time on a 12-hour clock to the checksum: 15:04:05.678 becomes "030405678", and
// midnight counts as hour 12. The time of day therefore repeats after twelve hours.
std::string NetUserInitializer::NickName(const std::string& checksum, std::chrono::system_clock::time_point now) {
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  // The _r form writes into the local struct, not into a buffer shared with other threads.
  localtime_r(&t, &local);
  // Milliseconds are taken from the time since the epoch, because std::tm stops at whole seconds.
  int ms = static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
  int hour = local.tm_hour % 12 == 0 ? 12 : local.tm_hour % 12;
  char buf[16];
  std::snprintf(buf, sizeof buf, "%02d%02d%02d%03d", hour, local.tm_min, local.tm_sec, ms);
  return checksum + buf;
}

}  // namespace Networking
