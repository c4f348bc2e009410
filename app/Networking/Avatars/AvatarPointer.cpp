/*
 * Shows a player's hand pointer to the others in the room and lets it draw lines in the air. The
 * owner's pointer writes its visibility, offset, colour and drawing flag as player properties and
 * sends its hand pose by remote call. Copies on other devices read both and replay them through
 * the same Enable, Disable and StartDrawing paths. OnNetworkInstantiate decides which side a
 * pointer is on, so it must run before the rest. Pointers are listed weakly in one process-wide
 * list, and each drawn line is a separate AvatarDrawer object.
 */
#include "Networking/Avatars/AvatarPointer.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "Networking/Avatars/AvatarDrawer.h"
#include "Networking/Avatars/AvatarPointerKeys.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Rotation.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "foundation/Settings/DevSettings.h"
#include "foundation/Settings/SettingsManager.h"
#include "input/InputManagement/HandInputSelector.h"
#include "input/InputManagement/LaserPointer.h"

namespace Networking {
namespace {

using Keys = AvatarPointerKeys;

std::vector<std::weak_ptr<AvatarPointer>>& Pointers() {
  static std::vector<std::weak_ptr<AvatarPointer>> pointers;
  return pointers;
}

// Where the pointer sits on its hand anchor when no hand drives it.
glm::vec3 DefaultPosition(bool right) { return right ? glm::vec3(0, -0.025f, -0.025f) : glm::vec3(0, 0.025f, -0.025f); }
glm::vec3 DefaultEuler(bool right) { return right ? glm::vec3(0, -90, 0) : glm::vec3(0, 90, 0); }

// Spherical interpolation of two vectors: the direction turns by the angle, the length
// goes linearly.
glm::vec3 SlerpVector(const glm::vec3& a, const glm::vec3& b, float t) {
  t = std::clamp(t, 0.0f, 1.0f);
  const float la = glm::length(a), lb = glm::length(b);
  if (la < 1e-6f || lb < 1e-6f) return glm::mix(a, b, t);
  const glm::vec3 da = a / la, db = b / lb;
  const float cosine = std::clamp(glm::dot(da, db), -1.0f, 1.0f);
  // The part of db at right angles to da; the two span the plane of the turn.
  glm::vec3 across = db - da * cosine;
  // Parallel vectors leave no such part. If they point the same way, just the length changes. If
  // they are opposite, any perpendicular will do, and the x axis replaces y when da is nearly
  // vertical, as the cross product would then almost vanish.
  if (glm::length(across) < 1e-6f) {
    if (cosine > 0) return da * glm::mix(la, lb, t);
    across = std::abs(da.y) < 0.9f ? glm::cross(da, glm::vec3(0, 1, 0)) : glm::cross(da, glm::vec3(1, 0, 0));
  }
  // From (2, 0, 0) to (0, 4, 0) at t = 0.5 the direction turns 45 degrees and the length is 3,
  // giving about (2.12, 2.12, 0).
  const float angle = std::acos(cosine) * t;
  const glm::vec3 direction = da * std::cos(angle) + glm::normalize(across) * std::sin(angle);
  return direction * glm::mix(la, lb, t);
}

// Null for a missing key and also for a value of another type, so a property of the wrong type is
// ignored.
template <class T>
const T* ValueOf(const PropertyTable& props, const char* key) {
  auto it = props.find(key);
  return it == props.end() ? nullptr : std::get_if<T>(&it->second);
}
// An update carries a removed key with a null value; a key that is not in it has not changed.
bool Removed(const PropertyTable& props, const char* key) {
  auto it = props.find(key);
  return it != props.end() && std::holds_alternative<std::monostate>(it->second);
}

std::shared_ptr<engine::Object> BuildTemplate() {
  // The networked object holds both hand anchors; the pointer hangs on the right one first.
  auto root = engine::Object::Create(AvatarPointer::TemplateName);
  auto right = engine::Object::Create("RightHandAnchor", root);
  auto left = engine::Object::Create("LeftHandAnchor", root);
  left->SetActive(false);
  auto object = engine::Object::Create("Pointer", right);
  auto beam = object->AddComponent<engine::render::LineRenderer>();
  beam->SetMaterial(std::make_shared<engine::render::Material>("Unlit/VertexColor"));
  beam->useWorldSpace = false;
  beam->SetPositions({glm::vec3(0.0f), glm::vec3(AvatarPointer::BeamLength, 0, 0)});
  beam->startWidth = 0.01f;
  beam->endWidth = 0.005f;
  auto pointer = object->AddComponent<AvatarPointer>();
  pointer->rightHand = right;
  pointer->leftHand = left;
  return root;
}

}  // namespace

void AvatarPointer::RegisterTemplate() {
  if (!engine::Resources::HasTemplate(TemplateName)) engine::Resources::RegisterTemplate(TemplateName, BuildTemplate);
}

// View 3002 is accepted from actor 3 alone, as 3002 / 1000 is 3. Returns null when refused or when
// the view already has a pointer.
std::shared_ptr<AvatarPointer> AvatarPointer::OnInstantiated(engine::rooms::RoomClient& client, int viewId, int senderActor) {
  // View ids are the owner's actor number times 1000 plus a serial: nobody makes another
  // player's pointer, or takes over a view that exists.
  if (senderActor <= 0 || viewId / 1000 != senderActor) {
    engine::Log::Warning("sessions: refused a pointer whose view its sender does not own");
    return nullptr;
  }
  if (Find(client, viewId)) return nullptr;
  RegisterTemplate();
  auto root = engine::Resources::Instantiate(TemplateName);
  auto pointer = root ? root->GetComponentInChildren<AvatarPointer>(true) : nullptr;
  if (!pointer) return nullptr;
  pointer->OnNetworkInstantiate({&client, viewId, senderActor});
  return pointer;
}

void AvatarPointer::OnDestroyed(const engine::rooms::RoomClient& client, int viewId, int senderActor) {
  auto pointer = Find(client, viewId);
  if (pointer && pointer->m_ownerActor == senderActor) pointer->RemoveObject();
}

int AvatarPointer::CreateLocal(engine::rooms::RoomClient& client) {
  if (!client.InRoom()) return 0;
  return client.Instantiate(TemplateName, glm::vec3(0.0f), glm::quat(1, 0, 0, 0), InterestGroup,
                            engine::rooms::EventCaching::AddToRoomCache);
}

// Sweeps dead entries out of the shared list as it reads it, since OnDestroy does not take its own
// entry out. A null client gives the pointers of every client.
std::vector<std::shared_ptr<AvatarPointer>> AvatarPointer::All(const engine::rooms::RoomClient* client) {
  std::vector<std::shared_ptr<AvatarPointer>> out;
  auto& pointers = Pointers();
  pointers.erase(std::remove_if(pointers.begin(), pointers.end(), [](auto& w) { return !engine::IsAlive(w); }), pointers.end());
  for (auto& w : pointers)
    if (auto p = w.lock(); p && (!client || p->m_client == client)) out.push_back(p);
  return out;
}

std::shared_ptr<AvatarPointer> AvatarPointer::Find(const engine::rooms::RoomClient& client, int viewId) {
  for (auto& p : All(&client))
    if (p->m_viewId == viewId) return p;
  return nullptr;
}

void AvatarPointer::Reset() { Pointers().clear(); }

// Binds the pointer to its client, view and owner. A copy registers for poses and catches up on
// the owner's properties; the owner's own pointer needs neither and takes its ray from the laser
// pointer instead.
void AvatarPointer::OnNetworkInstantiate(const NetworkInstantiateInfo& info) {
  m_client = info.client;
  m_viewId = info.viewId;
  m_ownerActor = info.senderActor;
  // The top object is remembered because removal must take the whole tree, whichever anchor the
  // pointer hangs on by then.
  auto top = gameObject();
  while (top && top->parent()) top = top->parent();
  m_root = top;
  m_lineRenderer = GetComponent<engine::render::LineRenderer>();
  if (m_lineRenderer) m_lineRenderer->SetEnabled(false);
  Pointers().push_back(std::static_pointer_cast<AvatarPointer>(shared_from_this()));
  if (!m_client) return;
  m_client->AddCallbackTarget(this);
  // The pose and the owner's properties travel in the pointer's interest group.
  if (m_ownerActor != m_client->LocalPlayer().ActorNumber) {
    // Held weakly, so a pose that arrives after the pointer has gone is dropped.
    std::weak_ptr<AvatarPointer> weak = std::static_pointer_cast<AvatarPointer>(shared_from_this());
    m_client->RegisterView(m_viewId, [weak](const std::string& method, const std::vector<PropertyValue>& args,
                                            const engine::rooms::PlayerState* sender) {
      auto self = engine::Live(weak);
      if (self && method == PoseMethod) self->OnPose(args, sender);
    });
    // Later updates carry only changes, so what the owner set before this copy existed is read
    // from the room once.
    if (auto* room = m_client->CurrentRoom())
      if (auto* owner = room->Player(m_ownerActor)) ApplyOwnerProperties(owner->CustomProperties);
    return;
  }
  m_isLocalPointer = true;
  if (auto laser = Varnok::InputManagement::LaserPointer::Instance()) _rayOrigin = laser->_rayOrigin;
}

bool AvatarPointer::BeamVisible() const { return m_lineRenderer && m_lineRenderer->enabled(); }

// Used by the owner and by copies. On a copy the property write does nothing, so replaying a
// remote change is not echoed back.
void AvatarPointer::SetBeamVisible(bool visible) {
  if (!m_lineRenderer) return;
  m_lineRenderer->SetEnabled(visible);
  WriteOwnProperties({{Keys::DRAWING_RAY_VISIBLE_KEY, visible}});
}

void AvatarPointer::WriteOwnProperties(const PropertyTable& props) {
  // Only the owner speaks for its player; a copy never writes.
  if (!m_isLocalPointer || !m_client) return;
  // The app's own client is written through the service, whose local player keeps the properties;
  // another client is written directly.
  if (NetworkService::IsAppClient(m_client)) NetworkService::SetLocalPlayerProperties(props);
  else m_client->SetLocalPlayerProperties(props);
}

// Settles the hand and the offset, then shows the beam. The owner takes the hand from its input
// settings and publishes the offset; a copy uses the hand of the last pose and the offset last
// received.
void AvatarPointer::Enable() {
  using Varnok::InputManagement::HandInputSelector;
  if (m_isLocalPointer) {
    rightHandness = HandInputSelector::rightHand;
    useHandControl = HandInputSelector::UseHands;
  } else {
    rightHandness = remoteHandness;
    useHandControl = false;
  }
  auto object = gameObject();
  if (rightHandness != prevHandness) {
    prevHandness = rightHandness;
    const auto& anchor = rightHandness ? rightHand : leftHand;
    if (anchor) {
      object->SetParent(anchor);
      anchor->SetActive(true);
    }
  }
  if (m_isLocalPointer && useHandControl) {
    if (_rayOrigin) {
      object->SetPosition(_rayOrigin->position());
      object->SetRotation(_rayOrigin->rotation());
    }
    // The world placement is set first, so the local values read here are the offset from the hand
    // anchor.
    WriteOwnProperties({{Keys::POINTER_POSITION_OFFSET, object->localPosition},
                        {Keys::POINTER_ROTATION_OFFSET, engine::EulerAngles(object->localRotation)}});
  } else if (m_isLocalPointer) {
    object->localPosition = DefaultPosition(rightHandness);
    object->localRotation = engine::Euler(DefaultEuler(rightHandness));
    // Null removes both keys, which sends the copies back to their default offset.
    WriteOwnProperties({{Keys::POINTER_POSITION_OFFSET, PropertyValue{}}, {Keys::POINTER_ROTATION_OFFSET, PropertyValue{}}});
  } else if (hasRemoteOffset) {
    object->localPosition = remotePositionOffset;
    object->localRotation = engine::Euler(remoteRotationOffset);
  } else {
    object->localPosition = DefaultPosition(rightHandness);
    object->localRotation = engine::Euler(DefaultEuler(rightHandness));
  }
  SetBeamVisible(true);
}

void AvatarPointer::Disable() { SetBeamVisible(false); }

// Remembers whether the beam was showing, so that OnTrackingAcquired does not turn on a beam that
// was hidden before the loss.
void AvatarPointer::OnTrackingLost() {
  if (!m_isLocalPointer || !m_lineRenderer) return;
  wasEnabled = BeamVisible();
  SetBeamVisible(false);
}

void AvatarPointer::OnTrackingAcquired() {
  if (!m_isLocalPointer) return;
  if (m_lineRenderer) SetBeamVisible(wasEnabled);
  wasEnabled = false;
}

void AvatarPointer::SetRemoteOffset(const glm::vec3& positionOffset, const glm::vec3& rotationOffset) {
  if (m_isLocalPointer) return;
  hasRemoteOffset = true;
  remotePositionOffset = positionOffset;
  remoteRotationOffset = rotationOffset;
}

void AvatarPointer::ClearRemoteOffset() {
  if (m_isLocalPointer) return;
  hasRemoteOffset = false;
  remotePositionOffset = remoteRotationOffset = glm::vec3(0.0f);
}

glm::vec3 AvatarPointer::BeamTarget() const {
  if (!m_lineRenderer || m_lineRenderer->positionCount() == 0) return glm::vec3(0.0f);
  const glm::vec3 last = m_lineRenderer->GetPosition(m_lineRenderer->positionCount() - 1);
  // Taken as a direction: the pointer's turn and scale, not its place.
  return glm::vec3(gameObject()->LocalToWorld() * glm::vec4(last, 0.0f));
}

void AvatarPointer::StartPointerDrawing() {
  m_drawType = DrawType::Pointer;
  StartDrawing();
}

// Does nothing while already drawing. The drawer has no parent, so the line stays where it was
// drawn while the hand moves on, and it lives out its own time after StopDrawing.
void AvatarPointer::StartDrawing() {
  if (m_isDrawing) return;
  m_isDrawing = true;
  auto drawer = engine::Object::Create("Drawer")->AddComponent<AvatarDrawer>();
  drawer->RendererMaterial = m_lineRenderer ? m_lineRenderer->material() : nullptr;
  m_drawer = drawer;
  // Smoothing starts at the present target, so a new line does not trail in from the end of the
  // last one.
  prevDrawnPoint = BeamTarget();
  if (auto dev = Varnok::SettingsManager::CurrentDevSettings()) smoothing = dev->DrawingSmoothing();
  if (m_drawType == DrawType::Pointer) Draw();
  // With -1 the colour index stays as it is and its colour goes to the new drawer, which needs
  // m_isDrawing to be set already.
  UpdateColor(-1);
  m_drawRoutine = StartCoroutine(DrawingRoutine());
  WriteOwnProperties({{Keys::IS_DRAWING_KEY, true}});
}

// Adds a point at the end of each frame. The loop ends with the object, or earlier when
// StopDrawing stops the coroutine.
engine::Routine AvatarPointer::DrawingRoutine() {
  co_await engine::EndOfFrame{};
  while (engine::IsAlive(gameObject())) {
    if (m_isDrawing && engine::IsAlive(m_drawer) && m_drawType == DrawType::Pointer) Draw();
    co_await engine::EndOfFrame{};
  }
}

void AvatarPointer::Draw() {
  if (m_drawType != DrawType::Pointer) return;
  // With a frame of 0.02 s and a smoothing of 1, k is 0.02 * (11 - 1) = 0.2, a fifth of the way to
  // the target. More smoothing gives a smaller k and a line that follows more slowly; the clamp
  // keeps a long frame from overshooting.
  const float k = std::clamp(engine::Time::deltaTime() * (11.0f - smoothing), 0.0f, 1.0f);
  prevDrawnPoint = SlerpVector(prevDrawnPoint, BeamTarget(), k);
  if (engine::IsAlive(m_drawer)) m_drawer->Draw(prevDrawnPoint);
}

// Only the feeding of points stops; the drawer is left to remove itself. The flag is written just
// when drawing was on, so a repeated call sends nothing.
void AvatarPointer::StopDrawing() {
  const bool was = m_isDrawing;
  m_isDrawing = false;
  StopCoroutine(m_drawRoutine);
  m_drawRoutine.reset();
  if (was) WriteOwnProperties({{Keys::IS_DRAWING_KEY, false}});
}

// An index outside the palette, such as -1, leaves ColorIndex unchanged and refreshes the present
// colour. This also keeps an out-of-range index received from another player away from the array.
void AvatarPointer::UpdateColor(int overrideColor) {
  if (overrideColor >= 0 && overrideColor < static_cast<int>(m_drawingColors.size())) ColorIndex = overrideColor;
  const engine::Color colour = m_drawingColors[static_cast<size_t>(ColorIndex)];
  if (m_isDrawing && engine::IsAlive(m_drawer)) m_drawer->SetColor(colour);
  if (m_lineRenderer) m_lineRenderer->endColor = colour;
  WriteOwnProperties({{Keys::DRAWING_COLOR_INDEX_KEY, int32_t{ColorIndex}}});
}

void AvatarPointer::NextDrawingColor() {
  if (!engine::IsAlive(m_drawer)) return;
  ColorIndex = (ColorIndex + 1) % static_cast<int>(m_drawingColors.size());
  UpdateColor(-1);
}

void AvatarPointer::PreviousDrawingColor() {
  if (!engine::IsAlive(m_drawer)) return;
  // Zero wraps to the end: with four colours, 0 steps back to 3.
  ColorIndex = ColorIndex == 0 ? static_cast<int>(m_drawingColors.size()) - 1 : ColorIndex - 1;
  UpdateColor(-1);
}

// ---- keeping copies in step ----

void AvatarPointer::ApplyOwnerProperties(const PropertyTable& props) {
  // Takes a full table or just the changes. Offsets are handled before visibility, because Enable
  // places the pointer from them.
  bool offsetChanged = false;
  const auto* position = ValueOf<glm::vec3>(props, Keys::POINTER_POSITION_OFFSET);
  const auto* rotation = ValueOf<glm::vec3>(props, Keys::POINTER_ROTATION_OFFSET);
  if (position && rotation) {
    SetRemoteOffset(*position, *rotation);
    offsetChanged = true;
  } else if (Removed(props, Keys::POINTER_POSITION_OFFSET) || Removed(props, Keys::POINTER_ROTATION_OFFSET)) {
    ClearRemoteOffset();
    offsetChanged = true;
  }
  if (const auto* index = ValueOf<int32_t>(props, Keys::DRAWING_COLOR_INDEX_KEY)) UpdateColor(*index);
  if (const auto* visible = ValueOf<bool>(props, Keys::DRAWING_RAY_VISIBLE_KEY)) {
    if (*visible) Enable();
    else Disable();
  } else if (Removed(props, Keys::DRAWING_RAY_VISIBLE_KEY)) {
    Disable();
  } else if (offsetChanged && BeamVisible()) {
    // A visible beam is placed again to take up the new offset; a hidden one gets it at its next
    // Enable.
    Enable();
  }
  const auto* drawing = ValueOf<bool>(props, Keys::IS_DRAWING_KEY);
  if (drawing && *drawing) {
    // Until its first pose a copy does not stand at the owner's hand, and a line begun now would
    // start in the wrong place. OnPose starts it instead.
    if (m_posed) StartDrawing();
    else m_drawOnFirstPose = true;
  } else if (drawing || Removed(props, Keys::IS_DRAWING_KEY)) {
    m_drawOnFirstPose = false;
    StopDrawing();
  }
}

void AvatarPointer::OnPlayerPropertiesUpdate(const engine::rooms::PlayerState& player, const PropertyTable& changed) {
  if (m_isLocalPointer || player.ActorNumber != m_ownerActor) return;
  ApplyOwnerProperties(changed);
}

// Expects the position, Euler angles and right-hand flag that SendPose packs; a call of another
// shape is dropped before anything changes.
void AvatarPointer::OnPose(const std::vector<PropertyValue>& args, const engine::rooms::PlayerState* sender) {
  // Only the owner moves its copies.
  if (m_isLocalPointer || !sender || sender->ActorNumber != m_ownerActor || args.size() != 3) return;
  const auto* position = std::get_if<glm::vec3>(&args[0]);
  const auto* euler = std::get_if<glm::vec3>(&args[1]);
  const auto* right = std::get_if<bool>(&args[2]);
  if (!position || !euler || !right) return;
  remoteHandness = *right;
  // Comes before the pose is applied, since Enable may change the parent that is moved below.
  if (remoteHandness != prevHandness && BeamVisible()) Enable();
  if (auto anchor = gameObject()->parent()) {
    anchor->SetPosition(*position);
    anchor->SetRotation(engine::Euler(*euler));
  }
  m_posed = true;
  if (m_drawOnFirstPose) {
    m_drawOnFirstPose = false;
    StartDrawing();
  }
}

void AvatarPointer::SendPose() {
  if (!m_isLocalPointer || !m_client) return;
  const auto* room = m_client->CurrentRoom();
  if (!room || room->PlayerCount() < 2) return;
  const double now = std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  // A negative m_lastPoseSent lets the pose through at once; otherwise PoseInterval limits the
  // rate, however fast frames come. The steady clock keeps this independent of changes to the
  // system time.
  if (m_lastPoseSent >= 0 && now - m_lastPoseSent < PoseInterval) return;
  m_lastPoseSent = now;
  auto anchor = gameObject()->parent();
  const glm::vec3 position = anchor ? anchor->position() : glm::vec3(0.0f);
  const glm::vec3 euler = anchor ? engine::EulerAngles(anchor->rotation()) : glm::vec3(0.0f);
  m_client->Rpc(m_viewId, PoseMethod, RpcTarget::Others, {position, euler, rightHandness}, InterestGroup, false);
}

void AvatarPointer::Update() { SendPose(); }

void AvatarPointer::OnPlayerLeftRoom(const engine::rooms::PlayerState& player) {
  if (!m_isLocalPointer && player.ActorNumber == m_ownerActor) RemoveObject();
}

void AvatarPointer::OnLeftRoom() { RemoveObject(); }

void AvatarPointer::RemoveObject() {
  auto root = m_root.lock();
  if (!root) root = gameObject();
  if (engine::IsAlive(root)) engine::Destroy(root);
}

// Undoes what OnNetworkInstantiate registered. The drawing flag is cleared here directly, not
// through StopDrawing, so no property is written on the way out.
void AvatarPointer::OnDestroy() {
  m_isDrawing = false;
  StopCoroutine(m_drawRoutine);
  m_drawRoutine.reset();
  if (!m_client) return;
  m_client->RemoveCallbackTarget(this);
  if (!m_isLocalPointer) m_client->UnregisterView(m_viewId);
  // The owner's pointer going away while in the room takes its copies with it.
  else if (m_client->InRoom()) m_client->DestroyInstance(m_viewId);
  // From here on WriteOwnProperties and SendPose do nothing.
  m_client = nullptr;
}

}  // namespace Networking
