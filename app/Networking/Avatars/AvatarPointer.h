#pragma once
// The headset editions' networked hand pointer: a beam (its line renderer) that shows where
// a player points, and lines drawn in the air with it (AvatarDrawer). Each player's pointer
// is network-instantiated from the template "AvatarPointer" in interest group 1; the copy
// on every other player follows its owner:
// - the owner's hand pose goes out about ten times a second as the unreliable call
//   "PointerPose" on the pointer's view, in group 1; a copy takes it from its owner only;
// - the beam, the drawing and the colour are the owner's player properties
//   "DrawingRayVisible", "IsDrawing" and "DrawingColorIndex", and a copy runs the same
//   Enable/Disable, StartDrawing/StopDrawing and UpdateColor when they change, so its lines
//   expire on the same rule (a copy starts drawing once its owner's first pose is in). A
//   copy never writes player properties.
// A pointer speaks through the room client that made it (the app's, or in tests a second
// device's), which must outlive it. Main thread only.
#include <array>
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "NetworkService/NetworkService.h"
#include "engine/Math.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace engine::render {
class LineRenderer;
}

namespace Networking {

class AvatarDrawer;

// What a network instantiation tells the object it made.
struct NetworkInstantiateInfo {
  engine::rooms::RoomClient* client = nullptr;  // the service the object speaks through
  int viewId = 0;
  int senderActor = 0;  // who instantiated it (0: unknown)
};

class AvatarPointer : public engine::Component, public NetCallbacks {
 public:
  enum class DrawType { Pointer = 0, Pencil = 1 };

  static constexpr const char* TemplateName = "AvatarPointer";
  static constexpr uint8_t InterestGroup = 1;
  static constexpr const char* PoseMethod = "PointerPose";
  static constexpr double PoseInterval = 0.1;  // seconds of real time
  static constexpr float BeamLength = 10.0f;
  static constexpr std::array<engine::Color, 8> m_drawingColors{{{0, 1, 1, 1},
                                                                 {1, 1, 1, 1},
                                                                 {1, 0, 0, 1},
                                                                 {0, 1, 0, 1},
                                                                 {0, 0, 1, 1},
                                                                 {1, 0.92156863f, 0.015686275f, 1},
                                                                 {1, 0, 1, 1},
                                                                 {0, 0, 0, 1}}};

  // Registers the template the instantiation handler builds (idempotent).
  static void RegisterTemplate();
  // The app's handler for the pointer template: builds the pointer unless the sender may
  // not own that view id or the view exists already. The pointer made, or none.
  static std::shared_ptr<AvatarPointer> OnInstantiated(engine::rooms::RoomClient& client, int viewId, int senderActor);
  // The owner went away or destroyed it: a pointer of that view and owner is removed.
  static void OnDestroyed(const engine::rooms::RoomClient& client, int viewId, int senderActor);
  // The local player's pointer, instantiated for everyone in the room (also those who join
  // later); its view id, 0 outside a room.
  static int CreateLocal(engine::rooms::RoomClient& client);
  // Live pointers of one client (all clients when none).
  static std::vector<std::shared_ptr<AvatarPointer>> All(const engine::rooms::RoomClient* client = nullptr);
  static std::shared_ptr<AvatarPointer> Find(const engine::rooms::RoomClient& client, int viewId);
  static void Reset();

  bool m_isDrawing = false;
  bool IsDrawing() const { return m_isDrawing; }
  std::shared_ptr<engine::render::LineRenderer> m_lineRenderer;
  std::shared_ptr<AvatarDrawer> m_drawer;
  bool rightHandness = true, remoteHandness = true, prevHandness = true;
  int ColorIndex = 0;
  DrawType m_drawType = DrawType::Pointer;
  bool m_isLocalPointer = false;
  std::shared_ptr<engine::Object> rightHand, leftHand;
  bool wasEnabled = false;
  bool hasRemoteOffset = false;
  glm::vec3 remotePositionOffset{0.0f}, remoteRotationOffset{0.0f};
  bool useHandControl = false;
  std::shared_ptr<engine::Object> _rayOrigin;
  glm::vec3 prevDrawnPoint{0.0f};
  float smoothing = 5.0f;

  void OnNetworkInstantiate(const NetworkInstantiateInfo& info);
  void Enable();
  void Disable();
  void OnTrackingLost();
  void OnTrackingAcquired();
  void SetRemoteOffset(const glm::vec3& positionOffset, const glm::vec3& rotationOffset);
  void ClearRemoteOffset();
  void StartPointerDrawing();
  void StartDrawing();
  void StopDrawing();
  void Draw();
  void NextDrawingColor();
  void PreviousDrawingColor();
  void UpdateColor(int overrideColor);

  bool BeamVisible() const;
  int ViewId() const { return m_viewId; }
  int OwnerActor() const { return m_ownerActor; }
  // The object the network made (the hand anchors and the pointer hang below it).
  std::shared_ptr<engine::Object> Root() const { return m_root.lock(); }
  // The point the beam's end marks when drawing, in world space.
  glm::vec3 BeamTarget() const;

  void Update() override;
  void OnDestroy() override;
  void OnPlayerPropertiesUpdate(const engine::rooms::PlayerState& player, const PropertyTable& changed) override;
  void OnPlayerLeftRoom(const engine::rooms::PlayerState& player) override;
  void OnLeftRoom() override;

 private:
  engine::Routine DrawingRoutine();
  void SetBeamVisible(bool visible);
  void WriteOwnProperties(const PropertyTable& props);
  void ApplyOwnerProperties(const PropertyTable& props);
  void OnPose(const std::vector<PropertyValue>& args, const engine::rooms::PlayerState* sender);
  void SendPose();
  void RemoveObject();

  engine::rooms::RoomClient* m_client = nullptr;
  int m_viewId = 0, m_ownerActor = 0;
  std::weak_ptr<engine::Object> m_root;
  engine::Coroutine m_drawRoutine;
  double m_lastPoseSent = -1;
  // A copy draws from its owner's pose, so it starts once the first pose is in.
  bool m_posed = false, m_drawOnFirstPose = false;
};

}  // namespace Networking
