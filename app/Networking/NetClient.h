#pragma once
// The session's raised events: the one place that sends them (RaiseEvent, static) and the
// scene component that dispatches the ones received while it is enabled. Peers cannot
// drive each other unchecked: head rotations and change-pano requests count only from the
// master client, spot hovers only from a master client that presents.
#include <cstdint>
#include <string>

#include "NetworkService/NetworkService.h"
#include "engine/Delegate.h"
#include "engine/Object.h"

namespace Networking {

class NetClient : public engine::Component, public NetCallbacks {
 public:
  enum Event : uint8_t {
    HostHeadRotation = 1,
    LoadPano = 2,
    SyncPano = 3,
    MarkPlacement = 4,
    SpotHoverIn = 5,
    SpotHoverOut = 6,
    ChangePanoRequest = 7,
  };
  enum SpotType : int32_t {
    UNRECOGNIZED = 0,
    InfoSpot = 1,
    ImageSpot = 2,
    VideoSpot = 3,
    FloorPlan = 4,
    TransparentSpot = 5,
    Warp = 6,
  };

  static inline engine::Delegate<void(const EventData&)> E_HostHeadRotationReceived;
  static inline engine::Delegate<void(const EventData&)> E_MarkPlacementReceived;
  static inline engine::Delegate<void(const EventData&)> E_ChangePanoRequestReceived;

  // To every other player of the room, reliable, not cached; refused outside a room.
  static void RaiseEvent(uint8_t eventType, const PropertyTable& data);
  static bool IsInRoomWithPlayers();
  static void HandleEvent(const EventData& eventData);
  static void HandleSpotHover(bool hover, const EventData& eventData);
  // The sender leads the room: it is its master client (who alone presents).
  static bool IsMasterOrPresenter(int actorNumber);

  void OnEventCall(const EventData& eventData) { HandleEvent(eventData); }
  void OnEvent(const EventData& eventData) override { OnEventCall(eventData); }
  void OnEnable() override;
  void OnDisable() override;

  static void Reset();

 private:
  bool _registered = false;
};

}  // namespace Networking
