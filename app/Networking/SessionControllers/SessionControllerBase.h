#pragma once
// The per-edition state a session controller owns: mark input, the presenter test, the
// pano-selection writes and voice chat. A plain object: the room callbacks reach it through
// the controller's active module, and the controller runs its start, per-frame and
// destruction steps. Main thread only.
#include "engine/Seam.h"
#include <functional>
#include <glm/vec2.hpp>
#include <glm/vec3.hpp>
#include <memory>
#include <optional>
#include <string>

#include "NetworkService/NetworkService.h"
#include "Networking/Avatars/AvatarPointerKeys.h"
#include "Networking/SessionControllers/LocalSessionState.h"
#include "engine/Delegate.h"
#include "engine/Routine.h"

namespace Varnok::Pano {
class PanoramicContent;
}

namespace Networking {

class MarkController;
class TempTakeoverButton;

// What voice chat asks of the networking service's voice add-on; unset reads as a voice
// room never joined and a recorder that cannot transmit.
struct VoiceLink {
  static inline engine::Seam<bool()> JoinedVoiceRoom{"VoiceLink::JoinedVoiceRoom"};
  static inline engine::Seam<void(bool)> SetTransmit{"VoiceLink::SetTransmit"};
  // The voice connection's own local player.
  static inline engine::Seam<void(const PropertyTable&)> SetVoicePlayerProperties{"VoiceLink::SetVoicePlayerProperties"};
  static inline engine::Seam<void(const std::string& clip)> PlayClip{"VoiceLink::PlayClip"};
  // A player's voice instance made (true) or gone (false): view id, owner actor.
  static inline engine::Seam<void(int, int, bool)> OnVoiceInstance{"VoiceLink::OnVoiceInstance"};
  static void Reset() {
    OnVoiceInstance = nullptr;
    JoinedVoiceRoom = nullptr;
    SetTransmit = nullptr;
    SetVoicePlayerProperties = nullptr;
    PlayClip = nullptr;
  }
};

class SessionControllerBase : public NetCallbacks, public LocalSessionState {
 public:
  static constexpr int SharedExperienceVersionCode = 3;
  static constexpr const char* GalleryIdParamKey = "galleryId";
  static constexpr const char* GuidedSessionKey = "guidedSession";
  static constexpr const char* PanoIdKey = "panoId";
  static constexpr const char* FollowModeKey = "followMode";
  static constexpr const char* VideoTimeKey = "videoTime";
  static constexpr const char* ReconnectPresenterKey = "ReconnectPresenter";
  static constexpr const char* LandingAngleKey = "LandingAngle";
  static constexpr const char* TempTakeoverKey = "TempTakeover";
  static constexpr const char* VoipSendingKey = "VoIP_sending";
  // How long voice chat waits for its voice room before giving up.
  static constexpr float VOICE_ROOM_WAIT = 10.0f;

  virtual ~SessionControllerBase();

  void PlaceMark();
  void PlaceMarkAt(const glm::vec3& position);

  virtual void OnRoomPropertiesUpdate(const PropertyTable&) override {}
  virtual void OnMasterClientSwitched(const engine::rooms::PlayerState&) override;
  virtual void HandleMarkPlacement() = 0;
  virtual bool Initialize(int networkViewId);
  virtual void StartStep();
  virtual void OnPanoSelected(const std::shared_ptr<Varnok::Pano::PanoramicContent>& panoramic);
  virtual void UpdateStep();
  virtual void DestroyStep();
  virtual void OnJoinedRoom() override;
  virtual void OnLeftRoom() override;
  virtual void OnPlayerEnteredRoom(const engine::rooms::PlayerState&) override;
  virtual void OnPlayerLeftRoom(const engine::rooms::PlayerState&) override;
  virtual void OnPlayerPropertiesUpdate(const engine::rooms::PlayerState& player, const PropertyTable& changed) override;
  virtual void OnSerializationUpdate() {}
  // The burger command "presenter" shows its disabled icon while this player presents.
  void RefreshPresenterIcon();
  // Run by the controller at its creation.
  void CreationStep();

  // ---- voice chat ----
  void ToggleVoip();
  void EnableVoip();
  void DisableVoip();
  // The voice link alone dropped while sending: switched off at once, and on again once the
  // link is back.
  void OnVoiceLinkLost();
  void SetupVoip();
  void TeardownVoip();
  void CheckIfAnyoneIsTalking();
  void SetBgmAndVideoVolume(bool tuneDown);
  bool VoipEnabled() const { return m_voipEnabled; }
  static inline bool IsAnyoneTalking = false;
  static inline engine::Delegate<void()> E_RoomVoIPStateChanged;
  // The voice assistant stopped for voice chat and started again after it (set in the scene).
  static inline engine::Seam<void()> StopVoiceAssistant{"SessionControllerBase::StopVoiceAssistant"};
  static inline engine::Seam<void()> StartVoiceAssistant{"SessionControllerBase::StartVoiceAssistant"};
  static inline engine::Seam<bool()> VoiceAssistantSettingOn{"SessionControllerBase::VoiceAssistantSettingOn"};

  static inline SessionControllerBase* Instance = nullptr;
  static void Reset();

  std::shared_ptr<MarkController> m_markController;
  std::shared_ptr<TempTakeoverButton> _tempTakeoverButton;

 protected:
  bool _initialized = false;
  int m_networkViewId = 0;
  int m_voipInstance = 0;
  bool m_voipEnabled = false;
  bool shouldReconnectToVoip = false;
  engine::CallbackKey m_talkingKey, m_panoSelectedKey, m_unpluggedKey, m_voipButtonKey;
  engine::Coroutine m_enableRoutine;
  engine::Routine EnableVoipRun();
};

class SessionControllerBase_CBD : public SessionControllerBase {
 public:
  static constexpr float longPressThreshold = 1.0f;
  static constexpr float longPressSlop = 20.0f;  // pixels
  bool Initialize(int networkViewId) override;
  void HandleMarkPlacement() override;

  bool touchBegan = false;
  double touchBeganTime = 0;
  glm::vec2 touchBeganPosition{0.0f};
};

class SessionControllerBase_HTC : public SessionControllerBase {
 public:
  // The laser pointer's tip on screen (set in the scene); none: no mark input.
  static inline engine::Seam<std::optional<glm::vec2>()> LaserTipOnScreen{"SessionControllerBase_HTC::LaserTipOnScreen"};
  void HandleMarkPlacement() override;
};

class SessionControllerBase_Oculus : public SessionControllerBase, public AvatarPointerKeys {
 public:
  static constexpr const char* AVATAR_POSITION_KEY = "AvatarPosition";
  static constexpr const char* AVATAR_SEAT_INDEX_KEY = "AvatarSeatIndex";
  static constexpr const char* AVATAR_HAND_USED_KEY = "AvatarRightHanded";
  static constexpr const char* AVATAR_VIEW_CORRECTION_KEY = "AvatarViewCorrection";
  static constexpr const char* AVATAR_MAX_SEATS_KEY = "MaxAvatarsInRoom";
  static constexpr const char* MOCKED_AVATAR_KEY = "MockedAvatar";
  static constexpr glm::vec3 POINTER_OFFSET_GEARVR{0.1f, -0.5f, 0.0f};
  void HandleMarkPlacement() override {}
  // Also receives the players' pointers (their interest group).
  bool Initialize(int networkViewId) override;
  // Also makes the local player's pointer for the room.
  void OnJoinedRoom() override;
};
class SessionControllerBase_NVW : public SessionControllerBase_Oculus {};
class SessionControllerBase_RFT : public SessionControllerBase_Oculus {};

}  // namespace Networking
