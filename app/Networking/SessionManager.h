#pragma once
// Which room of the networking service this device should be in. Every tour (gallery) has
// at most one session that devices look for: the room named after the gallery's id,
// created with its properties when none is listed. The manager joins or creates it when
// the gallery in view changes or the device reaches the lobby, moves a follower to the
// presenter's new room when the presenter changes tour, and leaves the room when the
// viewer returns to its start screen.
#include "engine/Seam.h"
#include <memory>
#include <random>
#include <functional>
#include <string>

#include "Networking/ISessionController.h"
#include "Networking/NetStates/NetActionRequirements.h"
#include "NetworkService/NetworkService.h"
#include "engine/Task.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok::Pano {
class Gallery;
}

namespace Networking {

class NetStateManager;
class SessionSearcher;
class SessionCreator;
class SessionJoiner;
class SessionLeaver;

class SessionManager : public Varnok::MonoSingleton<SessionManager>, public NetCallbacks {
 public:
  using GalleryPtr = std::shared_ptr<Varnok::Pano::Gallery>;

  static constexpr float WAIT_FOR_ROOM_INFO_TIMEOUT = 5.0f;
  static constexpr uint8_t MaxAvatarsInRoom = 6;
  // Consecutive failed creates or joins retried for one target, and the longest pause.
  static constexpr int MAX_ROOM_RETRIES = 6;
  static constexpr float MAX_RETRY_DELAY = 8.0f;
  static inline bool HaxedStickyFollowOnNextCreateRoom = false;
  static inline std::shared_ptr<ISessionController> _sessionController;

  std::shared_ptr<engine::Object> SessionControllerObject;

  static bool IsInSession();
  void JoinOrCreateSessionForGallery(const GalleryPtr& gallery);
  void SetTargetGalleryDuringOffline(const GalleryPtr& gallery);
  const GalleryPtr& TargetGallery() const { return _targetGallery; }
  void SetTargetGallery(const GalleryPtr& gallery);
  bool ChangingRoom() const { return _changingRoom; }
  // Moves with the presenter to the guided session of `targetGallery`.
  void JoinOrCreateSession(const GalleryPtr& targetGallery, float waitForRoomTimeout);
  void JoinOrCreateSession();
  void UpdateCachedRoomList(const std::vector<RoomInfo>& rooms);
  static void TakeoverSession();
  static void RegisterSessionController(std::shared_ptr<ISessionController> sessionController);
  static void EnableSharedExperience();
  static void DisableSharedExperience();
  void HandleSeatCollision() { JoinOrCreateSessionForGallery(_targetGallery); }
  virtual void InitializeConnectionRequirements();
  void DisconnectFromServer();
  void ThrowIfTargetGalleryChanged(int expectedChangeIndex) const;

  int targetGalleryChangeIndex = 0;

  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  // The lobby's list goes to the searcher (until the session controller takes this over).
  void OnRoomListUpdate(const std::vector<RoomInfo>& roomList) override;
  void OnJoinedRoom() override { _failedAttempts = 0; }

  // Forgets the static state (tests).
  static void Reset();

 private:
  void OnSessionConnectionRequirementsMet();
  void OnRoomActionFailed();
  engine::Task<void> JoinOrCreateRun(GalleryPtr gallery);
  engine::Task<void> ChangeRoomRun(GalleryPtr targetGallery, float waitForRoomTimeout);
  engine::Task<void> RetryLater(int changeIndex, float delay);
  void JoinFound(const RoomInfo& room);
  void CreateFor(const GalleryPtr& gallery, const std::string& key);

  std::shared_ptr<SessionSearcher> _sessionSearcher;
  std::shared_ptr<SessionLeaver> _sessionLeaver;
  std::shared_ptr<SessionJoiner> _sessionJoiner;
  std::shared_ptr<SessionCreator> _sessionCreator;
  std::shared_ptr<NetStateManager> _netStateManager;
  std::shared_ptr<NetActionRequirementsMonitor> m_sessionBaseRequirementsMonitor;
  GalleryPtr _targetGallery;
  bool _awaitingForRoomInfo = false;
  bool _changingRoom = false;
  int _failedAttempts = 0;
  int _failedAttemptsIndex = -1;
  std::mt19937 _random{std::random_device{}()};
  engine::CallbackKey _userSetKey, _joinFailedKey, _createFailedKey;
};

// Writes the local player's properties and nickname, one frame after it starts and again
// whenever the current user record changes.
class NetUserInitializer : public engine::Component {
 public:
  static constexpr const char* VR_MODEL_KEY = "Platform";
  static constexpr const char* SE_VERSION_KEY = "SEVersion";
  static constexpr const char* IS_NATIVE_USER = "IsNativeUser";
  static constexpr const char* GALLERIES_KEY = "Galleries";
  static constexpr const char* OCULUS_ID_KEY = "OculusID";
  static constexpr const char* OCULUS_SCOPEID_KEY = "OculusScopeID";
  static constexpr int32_t SharedExperienceVersionCode = 3;

  // The installation checksum the nickname is made from; the app entry above the sessions
  // fills it at start (scenes::ConnectSeams). Unset reads empty.
  static inline engine::Seam<std::string()> ChecksumSource{"NetUserInitializer::ChecksumSource"};

  void Start() override;
  void OnDestroy() override;
  static void RefreshCurrentNetUser();
  // Checksum + local time as "hhmmssfff" on a 12-hour clock.
  static std::string NickName(const std::string& checksum, std::chrono::system_clock::time_point now);

 private:
  engine::Routine StartAfterAFrame();
  engine::CallbackKey _userSetKey;
  bool _subscribed = false;
};

}  // namespace Networking
