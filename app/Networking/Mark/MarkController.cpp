/*
 * Sends the local player's marks out and shows the marks that arrive. PlaceMarkAt limits the rate
 * and makes the remote call; the handler registered in Awake receives it, and SamePanoAndInRate
 * decides whether it is shown. Web events take their own path through OnMarkPlacedInWeb, and both
 * paths end in PlaceMark_Internal. Each shown object carries a Mark, which destroys it after a
 * delay. Awake's two registrations are undone in OnDestroy.
 */
#include "Networking/Mark/MarkController.h"

#include <charconv>
#include <cmath>
#include <vector>

#include "Networking/NetClient.h"
#include "Networking/SessionContentLink.h"
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Material.h"
#include "foundation/Extensions/Extensions.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Networking {

namespace {
std::shared_ptr<engine::Object> BuildMark() {
  auto root = engine::Object::Create("Mark");
  auto ring = root->AddComponent<engine::render::LineRenderer>();
  ring->SetMaterial(std::make_shared<engine::render::Material>("Unlit/VertexColor"));
  // Points in local space let the ring follow the position and rotation set on the mark later.
  ring->useWorldSpace = false;
  std::vector<glm::vec3> points;
  constexpr int kSegments = 24;
  // The inclusive bound gives 25 points for 24 segments; the last falls back on the first and
  // closes the ring.
  for (int i = 0; i <= kSegments; ++i) {
    const float a = 6.2831853f * static_cast<float>(i) / kSegments;
    points.emplace_back(MarkController::MarkRingRadius * std::cos(a), MarkController::MarkRingRadius * std::sin(a), 0.0f);
  }
  ring->SetPositions(std::move(points));
  ring->startWidth = ring->endWidth = 0.02f;
  ring->startColor = ring->endColor = engine::Color{1.0f, 0.55f, 0.1f, 1.0f};
  root->AddComponent<Mark>();
  return root;
}
}  // namespace

void Mark::Start() { StartCoroutine(DestroyLater()); }

engine::Routine Mark::DestroyLater() {
  co_await engine::WaitSeconds{s_destroyDelay};
  // The object may have been destroyed during the wait, so it is looked up again afterwards.
  if (auto o = gameObject()) engine::Destroy(o);
}

// A destroyed controller can still be held by someone, so locking the weak pointer is not enough
// and liveness is checked too.
std::shared_ptr<MarkController> MarkController::Find() {
  auto c = _instance.lock();
  return engine::IsAlive(c) ? c : nullptr;
}

void MarkController::Awake() {
  _instance = std::static_pointer_cast<MarkController>(shared_from_this());
  std::weak_ptr<Component> weak = weak_from_this();
  NetworkService::RegisterView(VIEW_ID, [this, weak](const std::string& method, const std::vector<PropertyValue>& args,
                                                     const Player* sender) {
    // The callback holds a raw `this`; the weak pointer shows whether the component is still alive
    // before any member is touched.
    if (!engine::IsAlive(weak.lock()) || method != "PlaceMark") return;
    if (args.size() == 1 && std::holds_alternative<glm::vec3>(args[0])) PlaceMark(std::get<glm::vec3>(args[0]), sender);
  });
  _webKey = NetClient::E_MarkPlacementReceived.Add([this, weak](const EventData& e) {
    if (engine::IsAlive(weak.lock())) OnMarkPlacedInWeb(e);
  });
}

void MarkController::OnDestroy() {
  NetworkService::UnregisterView(VIEW_ID);
  NetClient::E_MarkPlacementReceived.Remove(_webKey);
}

void MarkController::PlaceMark() {
  glm::vec3 forward = SessionContentLink::CameraForward ? SessionContentLink::CameraForward() : glm::vec3(0, 0, 1);
  PlaceMarkAt(forward * m_markRadius);
}

void MarkController::PlaceMarkAt(const glm::vec3& markPosition) {
  double now = engine::Time::time();
  // The bound is inclusive: with the last mark at 10 s and an interval of 3 s, a call at exactly
  // 13 s is dropped and one just after it passes. A dropped call is neither sent nor logged and
  // does not move the stored time.
  if (m_lastMarkPlacementTime >= now - m_markPlacementInterval) return;
  m_lastMarkPlacementTime = now;
  // Nothing is drawn here: the sender's own mark also comes back through the registered handler.
  NetworkService::Rpc(VIEW_ID, "PlaceMark", RpcTarget::All, {markPosition});
  auto pano = SessionContentLink::SelectedPanoramic ? SessionContentLink::SelectedPanoramic() : nullptr;
  std::optional<std::string> gallery;
  if (SessionContentLink::SelectedGalleryId)
    if (auto id = SessionContentLink::SelectedGalleryId(); !id.empty()) gallery = id;
  Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::SEMark>(pano ? pano->Id() : "", gallery));
  if (NetClient::IsInRoomWithPlayers()) {
    glm::vec2 lonLat = Varnok::Vector3Extensions::CartesianToCylindrical(markPosition);
    m_markPlacementEventData[MARK_LONGITUDE_KEY] = lonLat.x;
    m_markPlacementEventData[MARK_LATITUDE_KEY] = lonLat.y;
    NetClient::RaiseEvent(NetClient::MarkPlacement, m_markPlacementEventData);
  }
}

bool MarkController::SamePanoAndInRate(int senderActor, const Player& sender) {
  // One's own mark: placed on the pano in view and limited where it was placed.
  if (senderActor == NetworkService::LocalPlayer().ActorNumber) return true;
  std::string theirs = SharedExperienceNetExtensions::GetPanoId(sender);
  std::string mine = SharedExperienceNetExtensions::GetPanoId(NetworkService::LocalPlayer());
  // Tested before the rate, so a mark from another pano does not use up the sender's interval.
  if (theirs != mine) return false;
  double now = engine::Time::time();
  auto it = m_lastReceived.find(senderActor);
  // Time counts from the last accepted mark. With marks at 0, 2 and 2.6 s and an interval of 2.5
  // s, the second is dropped and the third is shown, since the dropped one left the stored time
  // alone.
  if (it != m_lastReceived.end() && now - it->second < m_receivedMarkInterval) return false;
  m_lastReceived[senderActor] = now;
  return true;
}

void MarkController::PlaceMark(const glm::vec3& position, const Player* sender) {
  if (!sender) return;
  if (!SamePanoAndInRate(sender->ActorNumber, *sender)) return;
  PlaceMark_Internal(position);
}

void MarkController::OnMarkPlacedInWeb(const EventData& eventData) {
  const auto& table = eventData.CustomData;
  auto lon = table.find("lon");
  auto lat = table.find("lat");
  if (lon == table.end() || lat == table.end()) return;  // this system's own form: the remote call showed it
  if (!std::holds_alternative<std::string>(lon->second) || !std::holds_alternative<std::string>(lat->second)) return;
  // A web peer keeps no pano in its properties and limits its own marks: only who sent it
  // is checked.
  if (!NetworkService::FindPlayer(eventData.Sender)) return;
  // Text that does not start with a number, is out of float range, or reads as infinity or NaN
  // becomes 0, so the mark is still shown, with 0 for that coordinate. Text after a leading number
  // is ignored: "12abc" reads as 12.
  auto parse = [](const std::string& text) {
    float v = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    return ec == std::errc() && std::isfinite(v) ? v : 0.0f;
  };
  float longitude = parse(std::get<std::string>(lon->second));
  float latitude = parse(std::get<std::string>(lat->second));
  PlaceMark_Internal(Varnok::Vector3Extensions::CylindricalToCartesian(glm::vec3(longitude, latitude, 1.0f)));
}

std::shared_ptr<engine::Object> MarkController::PlaceMark_Internal(const glm::vec3& position) {
  // The built-in look is registered on first use, and just under the default name. If another name
  // yields no object, the mark falls back to a bare one, which listeners of E_MarkShown can still
  // dress.
  if (m_markTemplate == MarkTemplateName && !engine::Resources::HasTemplate(MarkTemplateName))
    engine::Resources::RegisterTemplate(MarkTemplateName, BuildMark);
  auto mark = engine::Resources::Instantiate(m_markTemplate);
  if (!mark) mark = engine::Object::Create("Mark");
  glm::vec3 forward = SessionContentLink::CameraForward ? SessionContentLink::CameraForward() : glm::vec3(0, 0, 1);
  // quatLookAt points local -Z along the view direction, so the ring, drawn in its local XY plane,
  // stands square to the camera's direction at this moment; it does not turn with the camera
  // afterwards.
  mark->localRotation = glm::quatLookAt(glm::normalize(forward), glm::vec3(0, 1, 0));
  mark->SetPosition(position);
  // BuildMark adds this component itself; other templates may not, and without it their marks
  // would not expire.
  if (!mark->GetComponent<Mark>()) mark->AddComponent<Mark>();
  // Raised last, so listeners see the mark with its final position and rotation.
  E_MarkShown(mark);
  return mark;
}

}  // namespace Networking
