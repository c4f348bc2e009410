#pragma once
// Marks: short-lived markers a player drops on the pano sphere for everybody viewing the
// same pano. The local player places one at most every 3 s; it goes out as the remote call
// "PlaceMark" (shown by every player on the same pano, the sender included) and, when
// others are in the room, as event 4 for web peers. Web peers' marks (event 4 with "lon"
// and "lat") are shown under the same pano test and rate as native ones. Main thread only.
#include <glm/vec3.hpp>
#include <limits>
#include <map>
#include <memory>
#include <string>

#include "NetworkService/NetworkService.h"
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Networking {

// On a mark's object: removes it 6 s after its creation.
class Mark : public engine::Component {
 public:
  static constexpr float s_destroyDelay = 6.0f;
  void Start() override;

 private:
  engine::Routine DestroyLater();
};

class MarkController : public engine::Component {
 public:
  static constexpr int VIEW_ID = 2;
  // The look of a mark: an orange ring facing the viewer (the template a mark is made of).
  static constexpr const char* MarkTemplateName = "Networking/Mark";
  static constexpr float MarkRingRadius = 0.06f;
  std::string m_markTemplate = MarkTemplateName;
  static constexpr const char* MARK_LONGITUDE_KEY = "x";
  static constexpr const char* MARK_LATITUDE_KEY = "y";
  float m_markRadius = 1.5f;
  float m_markPlacementInterval = 3.0f;
  // Marks of one remote sender closer than this are dropped (a little under the sender's
  // own interval, for the network's jitter).
  float m_receivedMarkInterval = 2.5f;
  // Minus infinity: the first placement of a run is never dropped.
  double m_lastMarkPlacementTime = -std::numeric_limits<double>::infinity();

  static std::shared_ptr<MarkController> Find();
  // Every mark shown, for whoever watches (the scene's look of a mark hangs off these).
  static inline engine::Delegate<void(const std::shared_ptr<engine::Object>&)> E_MarkShown;

  void Awake() override;
  void OnDestroy() override;

  void PlaceMark();
  void PlaceMarkAt(const glm::vec3& markPosition);
  // The "PlaceMark" remote call.
  void PlaceMark(const glm::vec3& position, const Player* sender);
  void OnMarkPlacedInWeb(const EventData& eventData);
  std::shared_ptr<engine::Object> PlaceMark_Internal(const glm::vec3& position);

  static void Reset() {
    _instance.reset();
    E_MarkShown.Clear();
  }

 private:
  bool SamePanoAndInRate(int senderActor, const Player& sender);
  static inline std::weak_ptr<MarkController> _instance;
  PropertyTable m_markPlacementEventData{{MARK_LONGITUDE_KEY, PropertyValue{}}, {MARK_LATITUDE_KEY, PropertyValue{}}};
  std::map<int, double> m_lastReceived;  // by sender actor
  engine::CallbackKey _webKey;
};

}  // namespace Networking
