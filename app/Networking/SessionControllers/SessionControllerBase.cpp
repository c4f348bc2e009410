/*
 * Carries what the editions' session controllers share: the voice-chat switch, silencing music and
 * video while someone talks, the presenter menu entry, the selected pano's properties and mark
 * placement. Initialize, CreationStep and StartStep run in that order, and DestroyStep removes the
 * four event subscriptions they made. Voice state travels as the VoipSendingKey player property:
 * EnableVoipRun writes it, DisableVoip clears it, and CheckIfAnyoneIsTalking reduces the players'
 * copies to one flag whose change sets the volumes. The static Instance marks the live base; the
 * mic command and the delayed switch-on compare against it before touching the object.
 */
#include "Networking/SessionControllers/SessionControllerBase.h"

#include <algorithm>

#include "Networking/Avatars/AvatarPointer.h"
#include "Networking/Mark/MarkController.h"
#include "Networking/SessionContentLink.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "Networking/SessionManager.h"
#include "records/LoginPlugin/UserInfo.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/platform/Input.h"
#include "foundation/singletons/Coroutiner.h"
#include "ui/widgets/Toast.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Networking {

namespace {
// An unset seam reads as no headset, which keeps voice chat from being switched on.
bool HeadsetPlugged() { return SessionContentLink::IsHeadsetPlugged && SessionContentLink::IsHeadsetPlugged(); }
void PlayClip(const char* clip) {
  if (VoiceLink::PlayClip) VoiceLink::PlayClip(clip);
}
// The phone burger menu's session commands.
void BurgerIcon(const char* command, bool state) {
  if (auto menu = Varnok::BurgerMenuCBD::Instance()) menu->SetButtonIconState(command, state);
}
}  // namespace

// The icon state is the inverse of presenting: a presenter inside a room gives false, anyone else
// true.
void SessionControllerBase::RefreshPresenterIcon() { BurgerIcon("presenter", !(IsPresenter() && NetworkService::InRoom())); }

SessionControllerBase::~SessionControllerBase() {
  // A newer base may already have taken Instance, so only the base's own registration is cleared.
  if (Instance == this) Instance = nullptr;
}

void SessionControllerBase::PlaceMark() {
  if (m_markController) m_markController->PlaceMark();
}

void SessionControllerBase::PlaceMarkAt(const glm::vec3& position) {
  if (m_markController) m_markController->PlaceMarkAt(position);
}

bool SessionControllerBase::Initialize(int networkViewId) {
  // A second call stops here, before it could subscribe to the same events twice; the false result
  // also tells the headset edition to skip its own set-up.
  if (_initialized) return false;
  _initialized = true;
  Instance = this;
  m_networkViewId = networkViewId;
  m_markController = MarkController::Find();
  _tempTakeoverButton = TempTakeoverButton::Find();
  m_voipButtonKey = VoIPButton::E_OnButtonClicked.Add([this] { ToggleVoip(); });
  m_talkingKey = E_RoomVoIPStateChanged.Add([this] { SetBgmAndVideoVolume(IsAnyoneTalking); });
  return true;
}

void SessionControllerBase::CreationStep() {
  // Both commands start with their condition unmet; SetupVoip and OnJoinedRoom change that on
  // entering a room.
  Varnok::BurgerMenuCBD::ConditionMet("mic", false);
  BurgerIcon("mic", false);
  Varnok::BurgerMenuCBD::ConditionMet("presenter", false);
  // The menu may outlive this base: the command acts only while it is the live one.
  Varnok::BurgerMenuCBD::RegisterAction("mic", [this] {
    if (Instance == this) ToggleVoip();
  });
  Varnok::BurgerMenuCBD::RegisterAction("presenter", [] { SessionManager::TakeoverSession(); });
  // The room callbacks reach the base through the active module only, so that joining and
  // leaving a room run its voice-chat set-up and teardown once.
  // Peers may only make the voice and the pointer templates here; anything else they name
  // is refused.
  AvatarPointer::RegisterTemplate();
  NetworkService::SetInstantiateHandlers(
      [](const std::string& templateName, int viewId, const Player* sender) {
        const int actor = sender ? sender->ActorNumber : 0;
        if (templateName == AvatarPointer::TemplateName) {
          AvatarPointer::OnInstantiated(NetworkService::Client(), viewId, actor);
          return;
        }
        if (templateName != "VoIP") {
          engine::Log::Warning("sessions: refused a network instantiation of an unknown template");
          return;
        }
        if (VoiceLink::OnVoiceInstance) VoiceLink::OnVoiceInstance(viewId, actor, true);
      },
      [](int viewId, const Player* sender) {
        const int actor = sender ? sender->ActorNumber : 0;
        // The destroy call brings a view id but no template name, so looking the id up among the
        // pointers decides whether it was a pointer or a voice.
        if (AvatarPointer::Find(NetworkService::Client(), viewId)) {
          AvatarPointer::OnDestroyed(NetworkService::Client(), viewId, actor);
          return;
        }
        if (VoiceLink::OnVoiceInstance) VoiceLink::OnVoiceInstance(viewId, actor, false);
      });
}

void SessionControllerBase::StartStep() {
  m_unpluggedKey = SessionContentLink::E_HeadsetUnplugged.Add([this] { DisableVoip(); });
  m_panoSelectedKey = SessionContentLink::E_PanoSelected.Add([this](SessionContentLink::PanoramicPtr p) { OnPanoSelected(p); });
  // A pano may have been selected before the subscription above existed, so the current one is
  // handled here once; with none selected, OnPanoSelected returns at once.
  OnPanoSelected(SessionContentLink::SelectedPanoramic ? SessionContentLink::SelectedPanoramic() : nullptr);
}

void SessionControllerBase::OnPanoSelected(const std::shared_ptr<Varnok::Pano::PanoramicContent>& panoramic) {
  if (!panoramic) return;
  // Only the master client writes the landing angle for the room. With a pano angle of 90 and an
  // override of 30, the room gets 30.
  if (NetworkService::InRoom() && NetworkService::IsMasterClient()) {
    PropertyValue angle;  // empty: the key goes
    if (panoramic->IsAngleSet) angle = panoramic->PanoLandingAngle;
    // A warp's one-shot angle for this selection beats the pano's own.
    if (panoramic->OverridePanoLandingAngle()) angle = panoramic->GetLandingAngleOverride();
    // Written even when the angle is empty; otherwise the previous pano's angle would stay in the
    // room.
    NetworkService::SetRoomProperties({{LandingAngleKey, angle}});
  }
  // Unlike the angle, the pano id is written for host and followers alike, in a room or not.
  NetworkService::SetLocalPlayerProperties({{PanoIdKey, panoramic->Id()}});
}

void SessionControllerBase::UpdateStep() { HandleMarkPlacement(); }

void SessionControllerBase::DestroyStep() {
  SessionContentLink::E_HeadsetUnplugged.Remove(m_unpluggedKey);
  SessionContentLink::E_PanoSelected.Remove(m_panoSelectedKey);
  E_RoomVoIPStateChanged.Remove(m_talkingKey);
  VoIPButton::E_OnButtonClicked.Remove(m_voipButtonKey);
  if (Instance == this) Instance = nullptr;
}

void SessionControllerBase::OnJoinedRoom() {
  // SetupVoip sets IsAnyoneTalking to false, so the check after it raises the event, and silences
  // the music, if someone in the room is already sending.
  SetupVoip();
  CheckIfAnyoneIsTalking();
  Varnok::BurgerMenuCBD::ConditionMet("presenter", Varnok::UserInfo::HasInstance());
  RefreshPresenterIcon();
}

void SessionControllerBase::OnLeftRoom() {
  // Teardown goes first, so that the check afterwards no longer works from a microphone this
  // device still has on.
  TeardownVoip();
  CheckIfAnyoneIsTalking();
  if (!NetworkService::IsQuitting()) {
    Varnok::BurgerMenuCBD::ConditionMet("presenter", false);
    BurgerIcon("presenter", false);
  }
}

void SessionControllerBase::OnPlayerEnteredRoom(const engine::rooms::PlayerState&) { CheckIfAnyoneIsTalking(); }
void SessionControllerBase::OnPlayerLeftRoom(const engine::rooms::PlayerState&) { CheckIfAnyoneIsTalking(); }

void SessionControllerBase::OnPlayerPropertiesUpdate(const engine::rooms::PlayerState& player, const PropertyTable& changed) {
  if (changed.count(VoipSendingKey)) CheckIfAnyoneIsTalking();
  if (player.ActorNumber != 0 && player.IsMasterClient) {
    if (engine::IsAlive(_tempTakeoverButton)) _tempTakeoverButton->RefreshVisibility();
    RefreshPresenterIcon();
  }
}

void SessionControllerBase::OnMasterClientSwitched(const engine::rooms::PlayerState&) { RefreshPresenterIcon(); }

// ---- voice chat ----

void SessionControllerBase::ToggleVoip() {
  if (NetworkService::IsQuitting()) return;
  // m_voipEnabled turns true only once EnableVoipRun succeeds, so a second press during the wait
  // takes the switch-on path again. Either way voice chat and the voice assistant change places
  // with a second between them: switched off at 10 s, the assistant starts at 11 s if its setting
  // is on.
  if (m_voipEnabled) {
    DisableVoip();
    Varnok::Coroutiner::InvokeDelayed(1.0f, [] {
      if (VoiceAssistantSettingOn && VoiceAssistantSettingOn() && StartVoiceAssistant) StartVoiceAssistant();
    });
    return;
  }
  if (!HeadsetPlugged()) {
    Varnok::GlobalToastPoster::Post("Please connect a headset", 0);
    return;
  }
  if (StopVoiceAssistant) StopVoiceAssistant();
  auto* self = this;
  Varnok::Coroutiner::InvokeDelayed(1.0f, [self] {
    // The pointer is compared before it is used, so a base destroyed during the one-second delay
    // is not touched.
    if (Instance == self) self->EnableVoip();
  });
}

void SessionControllerBase::EnableVoip() {
  // Checked again because the headset can be unplugged during ToggleVoip's delay, and because
  // SetupVoip and OnVoiceLinkLost call this directly.
  if (!HeadsetPlugged()) {
    Varnok::GlobalToastPoster::Post("Please connect a headset", 0);
    return;
  }
  // Ends an earlier wait first, so that two runs cannot both switch the microphone on.
  Varnok::Coroutiner::HaltCoroutine(m_enableRoutine);
  m_enableRoutine = Varnok::Coroutiner::RunCoroutine(EnableVoipRun());
}

engine::Routine SessionControllerBase::EnableVoipRun() {
  double start = engine::Time::time();
  // Polls once per frame. An unset JoinedVoiceRoom counts as not joined, so the run then ends
  // through the time limit or by leaving the room.
  while (!(VoiceLink::JoinedVoiceRoom && VoiceLink::JoinedVoiceRoom())) {
    // A voice room that never comes ends the wait instead of leaving it open for ever.
    if (engine::Time::time() - start >= VOICE_ROOM_WAIT || !NetworkService::InRoom()) {
      Varnok::GlobalToastPoster::Post("Voice chat is not available", 0);
      co_return;
    }
    co_await engine::NextFrame{};
  }
  // Tells the handler below how far the run got: a failure before the property was written leaves
  // nothing to clear, while an exception from an E_VoipStateChanged listener comes after the write
  // and has the property removed again.
  bool sendingSet = false;
  try {
    if (!VoiceLink::SetTransmit || m_voipInstance == 0) throw std::runtime_error("no voice instance");
    VoiceLink::SetTransmit(true);
    PlayClip("voipOnClip");
    // This is what the talking check looks for. It tests whether the key is present, not its
    // value.
    if (!NetworkService::SetLocalPlayerProperties({{VoipSendingKey, int32_t{1}}})) throw std::runtime_error("not written");
    sendingSet = true;
    E_VoipStateChanged(true);
    m_voipEnabled = true;
    BurgerIcon("mic", true);
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::VoipToggle>(true));
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("voice chat: could not switch on: ") + e.what());
    // Nobody's music may stay ducked for a microphone that does not transmit.
    if (VoiceLink::SetTransmit) VoiceLink::SetTransmit(false);
    if (sendingSet && !m_voipEnabled) NetworkService::SetLocalPlayerProperties({{VoipSendingKey, PropertyValue{}}});
  }
}

void SessionControllerBase::DisableVoip() {
  // Cleared before the steps that may throw, so a failure there still leaves voice chat marked as
  // off and the next toggle tries to switch it on.
  m_voipEnabled = false;
  // A run still waiting for the voice room would otherwise turn the microphone on after this call.
  Varnok::Coroutiner::HaltCoroutine(m_enableRoutine);
  m_enableRoutine.reset();
  try {
    if (VoiceLink::SetTransmit) VoiceLink::SetTransmit(false);
    PlayClip("voipOffClip");
    // The key has to go rather than hold 0, since CheckIfAnyoneIsTalking counts any value under it
    // as talking.
    NetworkService::SetLocalPlayerProperties({{VoipSendingKey, PropertyValue{}}});
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::VoipToggle>(false));
    E_VoipStateChanged(false);
    BurgerIcon("mic", false);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("voice chat: ") + e.what());
  }
}

void SessionControllerBase::OnVoiceLinkLost() {
  if (!m_voipEnabled) return;
  DisableVoip();
  // Back on once the voice link has reconnected (or a toast when it does not in time).
  EnableVoip();
}

void SessionControllerBase::SetupVoip() {
  IsAnyoneTalking = false;
  // The instance must exist before EnableVoip below, because EnableVoipRun fails when
  // m_voipInstance is 0.
  m_voipInstance = NetworkService::Instantiate("VoIP", glm::vec3(0), glm::quat(1, 0, 0, 0), 0);
  Varnok::BurgerMenuCBD::ConditionMet("mic", true);
  if (shouldReconnectToVoip) {
    // Cleared before the attempt, so one remembered microphone leads to one automatic switch-on.
    shouldReconnectToVoip = false;
    EnableVoip();
  }
}

void SessionControllerBase::TeardownVoip() {
  if (m_voipEnabled) {
    // Remembers that the microphone was on, so SetupVoip turns it back on in the next room. Going
    // through ToggleVoip rather than DisableVoip also lets the voice assistant return.
    shouldReconnectToVoip = true;
    ToggleVoip();
  }
  if (m_voipInstance) NetworkService::DestroyInstance(m_voipInstance);
  m_voipInstance = 0;
  if (!NetworkService::IsQuitting()) Varnok::BurgerMenuCBD::ConditionMet("mic", false);
}

void SessionControllerBase::CheckIfAnyoneIsTalking() {
  bool talking = false;
  if (auto room = NetworkService::CurrentRoom())
    for (auto& p : room->Players) talking = talking || p.CustomProperties().count(VoipSendingKey) > 0;
  // Only a change of the room's overall state is announced: when one of two talkers stops, the
  // flag stays true and no event is raised; when the second stops, it turns false and the volumes
  // come back.
  if (talking == IsAnyoneTalking) return;
  IsAnyoneTalking = talking;
  E_RoomVoIPStateChanged();
}

void SessionControllerBase::SetBgmAndVideoVolume(bool tuneDown) {
  if (NetworkService::IsQuitting()) return;
  // While someone talks, music and video both get multiplier 0 and the music is flagged as muted
  // for voice; afterwards both get 1 and the flag is false.
  if (SessionContentLink::SetMusicVolumeMultiplier) SessionContentLink::SetMusicVolumeMultiplier(tuneDown ? 0.0f : 1.0f, tuneDown);
  if (SessionContentLink::SetVideoVolumeMultiplier) SessionContentLink::SetVideoVolumeMultiplier(tuneDown ? 0.0f : 1.0f);
}

void SessionControllerBase::Reset() {
  IsAnyoneTalking = false;
  E_RoomVoIPStateChanged.Clear();
  E_VoipStateChanged.Clear();
  StopVoiceAssistant = nullptr;
  StartVoiceAssistant = nullptr;
  VoiceAssistantSettingOn = nullptr;
  Instance = nullptr;
  VoiceLink::Reset();
}

// ---- edition mark input ----

bool SessionControllerBase_CBD::Initialize(int networkViewId) { return SessionControllerBase::Initialize(networkViewId); }

void SessionControllerBase_CBD::HandleMarkPlacement() {
  using engine::Input;
  // A long press is followed over several frames: Began stores the time and place, a move beyond
  // the slop or a vanished touch cancels it, and Ended decides. After a cancel, nothing happens
  // until a new touch begins.
  if (Input::touchCount() > 0) {
    auto t = Input::GetTouch(0);
    if (t.phase == engine::TouchPhase::Began) {
      touchBegan = true;
      touchBeganTime = engine::Time::time();
      touchBeganPosition = t.position;
    }
  }
  if (!touchBegan) return;
  if (Input::touchCount() == 0) {
    touchBegan = false;
    touchBeganTime = 0;
    return;
  }
  auto t = Input::GetTouch(0);
  // The distance is measured from where the touch began, not from the previous frame, so a slow
  // drag adds up and cancels too.
  if (t.phase == engine::TouchPhase::Moved && glm::length(t.position - touchBeganPosition) > longPressSlop) {
    touchBegan = false;
    touchBeganTime = 0;
    return;
  }
  if (t.phase != engine::TouchPhase::Ended) return;
  // The hold is judged on release: a touch begun at 3.0 s and ended at 3.4 s lasted 0.4 s and
  // places a mark only if the threshold is no greater than that.
  if (engine::Time::time() - touchBeganTime >= longPressThreshold) {
    if (SessionContentLink::IsVRMode && SessionContentLink::IsVRMode()) PlaceMark();
    else {
      glm::vec3 point = SessionContentLink::ScreenToWorldAtDepth1 ? SessionContentLink::ScreenToWorldAtDepth1(t.position)
                                                                  : glm::vec3(0, 0, 1);
      PlaceMarkAt(point);
    }
  }
  touchBegan = false;
  touchBeganTime = 0;
}

void SessionControllerBase_HTC::HandleMarkPlacement() {
  if (!LaserTipOnScreen) return;
  auto tip = LaserTipOnScreen();
  if (!tip || !SessionContentLink::ScreenToWorldAtDepth1) return;
  glm::vec3 dir = SessionContentLink::ScreenToWorldAtDepth1(*tip);
  // Normalizing a vector of almost no length would give unusable coordinates.
  if (glm::length(dir) < 1e-6f) return;
  // The point serves as a direction from the origin, and the mark goes 2 units along it: (3, 0, 4)
  // has length 5, becomes (0.6, 0, 0.8) and ends at (1.2, 0, 1.6).
  PlaceMarkAt(glm::normalize(dir) * 2.0f);
}

// ---- headset editions ----

bool SessionControllerBase_Oculus::Initialize(int networkViewId) {
  if (!SessionControllerBase::Initialize(networkViewId)) return false;
  // The players' pointers travel in their own interest group.
  NetworkService::SetInterestGroups({AvatarPointer::InterestGroup}, {});
  return true;
}

void SessionControllerBase_Oculus::OnJoinedRoom() {
  SessionControllerBase::OnJoinedRoom();
  // No avatar scene holds one in this build: each room gets the local player's pointer.
  auto pointers = AvatarPointer::All(&NetworkService::Client());
  // An empty list passes this test as well, so the first join creates the pointer; a local pointer
  // that is still listed prevents a second one.
  if (std::none_of(pointers.begin(), pointers.end(), [](auto& p) { return p->m_isLocalPointer; }))
    AvatarPointer::CreateLocal(NetworkService::Client());
}

}  // namespace Networking
