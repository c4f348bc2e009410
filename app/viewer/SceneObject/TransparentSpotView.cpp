/*
 * Builds a spot's hit surface and label, and turns pointer or gaze input into a use of the spot.
 * Configure finds the centre, has DrawSpotBounds triangulate the outline into a collider, then
 * fits the label and places the view; later steps read what earlier ones set. The collider lives
 * outside the view object, and its handler passes on enter and exit and follows a press in
 * ClickCheck. That press and the gaze fill both end in UseTransparentSpot, which opens the link or
 * calls the callback given to Configure.
 */
#include "viewer/SceneObject/TransparentSpotView.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "foundation/Extensions/StringExtensions.h"
#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Log.h"
#include "engine/platform/Browser.h"
#include "engine/platform/Input.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/ui/FontText.h"
#include "engine/ui/Physics.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Extensions/Extensions.h"
#include "input/InputManagement/InputManager.h"
#include "input/camera/CameraController.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "viewer/SceneObject/SceneElementSessionEvents.h"
#include "viewer/SceneObject/SpotLinks.h"
#include "viewer/SceneObject/Triangulator.h"
#include "viewer/Viewer/DepthmapViewer2D.h"
#include "viewer/content_model/ContentManagerLink.h"
#include "viewer/content_model/Gallery.h"
#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

namespace {
constexpr const char* kCollidersObject = "SpotColliders";

glm::vec3 ToCartesian(float longitude, float latitude, float radius) {
  return Vector3Extensions::CylindricalToCartesian({longitude, latitude, radius});
}

// Brings an angle into -180 up to but not including 180. For 190, fmod(370, 360) is 10 and the
// result -170; for -190, fmod gives -10, the added 360 makes it 350, and the result is 170.
float WrapDegrees(float d) {
  d = std::fmod(d + 180.0f, 360.0f);
  if (d < 0) d += 360.0f;
  return d - 180.0f;
}
}  // namespace

void TransparentSpotView::Initialize() {
  SceneElementView::Initialize();
  auto own = gameObject();
  TransparentSpotColliders = engine::FindObject(kCollidersObject, true);
  if (!TransparentSpotColliders) TransparentSpotColliders = engine::Object::Create(kCollidersObject);
  imageFillProgressor = own->GetComponentInChildren<ImageFillProgressor>(true);
  if (!Label) Label = own->GetComponentInChildren<engine::ui::Text>(true);
  if (Label && !LabelObject) LabelObject = Label->gameObject()->parent();
  if (!labelBackground)
    if (auto label = own->Find("Label")) labelBackground = label->GetComponent<engine::ui::Image>();
  // The view owns the progressor, so its callback captures a weak pointer; a shared one would be a
  // cycle that keeps both alive.
  std::weak_ptr<engine::Component> weak = weak_from_this();
  if (imageFillProgressor)
    imageFillProgressor->E_OnProgressFilled += [weak] {
      auto self = std::static_pointer_cast<TransparentSpotView>(weak.lock());
      if (engine::IsAlive(self)) self->UseTransparentSpot();
    };
}

// Looks for points beyond 90 degrees on both sides: longitudes 170 and -170 give true, 80 and -80
// give false.
bool TransparentSpotView::CheckPolygonCrossing180(const std::vector<TransparentSpotPoint>& points) {
  bool below = false, above = false;
  for (auto& p : points) {
    below = below || p.Longitude < -90;
    above = above || p.Longitude > 90;
  }
  return below && above;
}

void TransparentSpotView::CheckCrossing180() {
  if (sceneElement && sceneElement->Points) sceneElement->Crosses180Deg = CheckPolygonCrossing180(*sceneElement->Points);
}

void TransparentSpotView::Configure(std::shared_ptr<::TransparentSpot> spot,
                                    std::function<void(const std::shared_ptr<::TransparentSpot>&)> onClicked) {
  if (!spot) throw std::invalid_argument("no transparent spot");
  if (!spot->Points || spot->Points->size() < 3)
    throw std::runtime_error("transparent spot outline has fewer than three points");
  // A view can be configured again for another spot, so the flag is reset first. Offsets of an
  // earlier depth-map spot may remain, but UseTransparentSpot reads them only while the flag is
  // set.
  IsDepthmapSpot = false;
  if (auto depth = std::dynamic_pointer_cast<DepthmapTransparentSpot>(spot)) {
    IsDepthmapSpot = true;
    OffsetX = depth->OffsetX;
    OffsetY = depth->OffsetY;
    OffsetZ = depth->OffsetZ;
    TransitionTime = depth->TransitionTime;
    BlendTime = depth->BlendTime;
  }
  sceneElement = std::move(spot);
  E_OnSpotClicked = std::move(onClicked);
  animationController->SetAsInitialized();
  CheckCrossing180();
  // A spot with nothing to show and nowhere to lead cannot be pointed at.
  shouldDisableCollision =
      sceneElement->Label.empty() && sceneElement->DestinationId.empty() && sceneElement->Hyperlink.empty();
  sceneElement->CalculateCenter();
  // This needs the centre and shouldDisableCollision from above, and must come before
  // SetTransform, because GetLowestLat uses the size of world_points to tell which outline points
  // the mesh kept.
  DrawSpotBounds(Debug);
  SetLabel();
  SetTransform();
}

std::vector<glm::vec3> TransparentSpotView::AngularOutline(const std::vector<TransparentSpotPoint>& points,
                                                           float centreLongitude) {
  std::vector<glm::vec3> out;
  out.reserve(points.size());
  // Measuring from the centre keeps an outline over the 180 degree meridian in one piece: with the
  // centre at 179, a point at -178 gives -357, which wraps to 3, close to the -1 of a point at
  // 178.
  for (auto& p : points) out.emplace_back(WrapDegrees(p.Longitude - centreLongitude), p.Latitude, 0.0f);
  return out;
}

// Keeps the outline in two forms with the same order and length: world_points on the sphere for
// the mesh, plane in flat angles for the triangulation. An index found in one is therefore valid
// in the other. A failure ends in a warning, and Configure carries on.
void TransparentSpotView::DrawSpotBounds(bool debug) {
  try {
    auto& spot = *sceneElement;
    world_points.clear();
    for (auto& p : *spot.Points) world_points.push_back(ToCartesian(p.Longitude, p.Latitude, spot.Radius));
    auto plane = AngularOutline(*spot.Points, spot.Longitude());

    auto root = tForm ? tForm : gameObject();
    auto object = engine::Object::Create("collider_" + (root ? root->name() : std::string("spot")));
    object->layer = engine::LayerMask::NameToLayer("TransparentSpot");
    auto mesh = std::make_shared<engine::render::Mesh>(object->name());
    mesh->SetVertices(world_points);
    auto indices = Triangulator::TriangulatePolygon(plane);
    // The last point is dropped from both lists together, which keeps their indices aligned, and
    // the cut is tried once more.
    if (indices.empty()) {
      world_points.pop_back();
      plane.pop_back();
      mesh->SetVertices(world_points);
      indices = Triangulator::TriangulatePolygon(plane);
    }
    std::vector<uint32_t> triangles(indices.begin(), indices.end());
    // Reversing the whole list also reverses each triangle, so 0 1 2 is followed by 2 1 0 and the
    // surface faces both ways.
    triangles.insert(triangles.end(), indices.rbegin(), indices.rend());
    mesh->SetTriangles(triangles);
    object->AddComponent<engine::render::MeshFilter>()->mesh = mesh;

    auto meshColliderComponent = object->AddComponent<engine::ui::MeshCollider>();
    meshColliderComponent->vertices = world_points;
    meshColliderComponent->triangles = triangles;
    auto handler = object->AddComponent<TransparentSpotCollider>();
    handler->spot = std::static_pointer_cast<TransparentSpotView>(shared_from_this());
    if (!engine::IsAlive(TransparentSpotColliders)) {
      TransparentSpotColliders = engine::FindObject(kCollidersObject, true);
      if (!TransparentSpotColliders) TransparentSpotColliders = engine::Object::Create(kCollidersObject);
    }
    object->SetParent(TransparentSpotColliders);
    collider = object;
    // EnableDebugMode returns at once when its argument equals Debug. The new collider has no
    // renderer yet, so the flag is cleared before debug mode is switched on for it.
    Debug = false;
    if (debug) EnableDebugMode(true);
    if (shouldDisableCollision && !debug) meshColliderComponent->SetEnabled(false);
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("transparent spot without a collider: ") + e.what());
  }
}

std::shared_ptr<engine::ui::MeshCollider> TransparentSpotView::meshCollider() const {
  return collider ? collider->GetComponent<engine::ui::MeshCollider>() : nullptr;
}

void TransparentSpotView::EnableDebugMode(bool enable) {
  if (enable == Debug || !engine::IsAlive(collider)) return;
  if (enable) {
    if (!collider->GetComponent<engine::render::MeshRenderer>()) {
      auto renderer = collider->AddComponent<engine::render::MeshRenderer>();
      auto material = std::make_shared<engine::render::Material>("Unlit/TransparentColor");
      material->SetColor(engine::Color{1, 0.2f, 0.6f, 0.35f});
      renderer->SetMaterial(material);
    }
  } else if (auto renderer = collider->GetComponent<engine::render::MeshRenderer>()) {
    engine::DestroyImmediate(renderer);
  }
  Debug = enable;
}

// A depth-map spot gets an empty text, which makes IsTransparentSpotLabelActive false, so
// ShowLabel and Activate show no label for it either.
void TransparentSpotView::SetLabel() {
  if (!Label) return;
  if (IsDepthmapSpot) {
    Label->text.clear();
    return;
  }
  Label->text = sceneElement->Label;
  if (LabelObject) LabelObject->SetActive(!Label->text.empty());
  if (Label->text.empty()) return;
  const float width = engine::ui::RectTransform::Of(Label->gameObject())->LocalRect().width;
  float preferred = engine::ui::PreferredSize(*Label).x;
  // Each pass drops five characters and adds three dots, a net loss of two: "Conference room"
  // becomes "Conference...", then "Conferen...". At five characters or fewer another pass would
  // leave nothing but dots, so the loop throws, and Configure with it.
  while (preferred > width) {
    if (StringExtensions::CharacterCount(Label->text) <= 5)
      throw std::runtime_error("Invalid " + FullTypeName(typeid(TransparentSpotView)) + " label length");
    Label->text = StringExtensions::DropLastCharacters(Label->text, 5) + "...";
    preferred = engine::ui::PreferredSize(*Label).x;
  }
  animationController->TriggerNormal();
  if (labelBackground) {
    // The background takes half the text width plus 6 and keeps its centre: a text 100 wide in a
    // label of 200 gives 56, so 28 to each side.
    const float bg = std::clamp(preferred * 0.5f + 6.0f, 0.0f, width + 6.0f);
    auto rect = engine::ui::RectTransform::Of(labelBackground->gameObject());
    const float centre = (rect->offsetMin.x + rect->offsetMax.x) * 0.5f;
    rect->offsetMin.x = centre - bg * 0.5f;
    rect->offsetMax.x = centre + bg * 0.5f;
  }
}

bool TransparentSpotView::IsUsable() const {
  if (!sceneElement) return false;
  return !sceneElement->DestinationPano.expired() || !sceneElement->Hyperlink.empty();
}

void TransparentSpotView::UpdateState() {
  if (IsTransparentSpotLabelActive() || IsUsable())
    Activate();
  else
    Deactivate();
}

void TransparentSpotView::Activate() {
  if (LabelObject && Label) LabelObject->SetActive(!Label->text.empty());
  // Dwelling uses the spot wherever it leads, label or not.
  if (imageFillProgressor) imageFillProgressor->SetActive(IsUsable(), false);
}

void TransparentSpotView::Deactivate() {
  if (LabelObject) LabelObject->SetActive(false);
  if (imageFillProgressor) imageFillProgressor->SetActive(false, false);
}

void TransparentSpotView::UseTransparentSpot() {
  if (!sceneElement) return;
  const double now = engine::Time::time();
  // The time is static, so using one spot blocks the others too: after a use at 10.0, one at 12.9
  // is ignored and one at 13.0 goes through. It is stored before the target is checked, so a use
  // that leads nowhere also starts the wait.
  if (now - lastTransparentSpotClick < kCoolDown) return;
  lastTransparentSpotClick = now;
  auto spot = sceneElement;
  if (!spot->Hyperlink.empty()) {
    engine::platform::Browser::OpenURL(SpotLinks::WithScheme(spot->Hyperlink));
    return;
  }
  if (spot->DestinationType != WarpDestinationType::Pano && spot->DestinationType != WarpDestinationType::Video) return;
  if (spot->DestinationPano.expired()) return;
  // For a gallery updated while in view, the pano is fetched anew by its id; if none comes back,
  // the old one stays. This precedes the landing angle, so the angle is set on the pano the
  // callback gets.
  if (ContentManagerLink::SelectedGallery) {
    auto gallery = ContentManagerLink::SelectedGallery();
    if (gallery && gallery->GalleryUpdatedWhenInView && ContentManagerLink::GetFreshPanoramicContentFromGalleryLibrary)
      if (auto fresh = ContentManagerLink::GetFreshPanoramicContentFromGalleryLibrary(spot->DestinationId))
        spot->DestinationPano = fresh;
  }
  if (IsDepthmapSpot && !CameraController::VRMode) {
    DepthmapSubviewer2D::Transition3DOffset = glm::vec2(OffsetX, OffsetZ);
    DepthmapViewer2D::FadeTimeOverride = TransitionTime;
  }
  if (auto pub = std::dynamic_pointer_cast<TransparentPublicSpot>(spot); pub && pub->LandingAngle)
    if (auto destination = spot->DestinationPano.lock()) destination->SetLandingAngleOverride(*pub->LandingAngle);
  if (E_OnSpotClicked) E_OnSpotClicked(spot);
}

void TransparentSpotView::OnPointerEnter() {
  if (sceneElement) SceneElementSessionEvents::RaiseHover(true, SceneElementSessionEvents::TransparentSpot, sceneElement->Id);
  Focused = true;
  ShowLabel(true);
  IsOver = true;
  if (imageFillProgressor) {
    engine::ui::PointerEventData data;
    imageFillProgressor->OnPointerEnter(data);
  }
  TransparentSpotPointedChange(std::static_pointer_cast<TransparentSpotView>(shared_from_this()));
}

void TransparentSpotView::OnPointerExit() {
  if (sceneElement) SceneElementSessionEvents::RaiseHover(false, SceneElementSessionEvents::TransparentSpot, sceneElement->Id);
  Focused = false;
  ShowLabel(false);
  if (imageFillProgressor) imageFillProgressor->OnPointerExitBounds();
  IsOver = false;
  TransparentSpotPointedChange(nullptr);
}

void TransparentSpotView::TransparentSpotPointedChange(const std::shared_ptr<TransparentSpotView>& view) {
  if (!InputManagement::InputManager::HasInstance()) return;
  InputManagement::InputManager::Instance()->SwipeOnTransparentSpotEnabled = view && view->sceneElement && view->sceneElement->DestinationId.empty();
}

void TransparentSpotView::ShowLabel(bool show) {
  if (IsDepthmapSpot || !IsTransparentSpotLabelActive() || !animator) return;
  // A trigger left set would undo the other one a frame later.
  animator->ResetTrigger(show ? "Normal" : "Highlighted");
  animator->SetTrigger(show ? "Highlighted" : "Normal");
}

// Counts only as many outline points as the mesh kept: if DrawSpotBounds dropped the last of five,
// the first four decide. Reading points[0] needs a non-empty outline, which Configure ensures.
float TransparentSpotView::GetLowestLat() const {
  const auto& points = *sceneElement->Points;
  const size_t k = std::max<size_t>(1, std::min(points.size(), world_points.size()));
  float lowest = points[0].Latitude;
  for (size_t i = 1; i < k; ++i) lowest = std::min(lowest, points[i].Latitude);
  return lowest;
}

float TransparentSpotView::GetLowestPoint() const {
  float lowest = world_points.empty() ? 0.0f : world_points[0].y;
  for (auto& p : world_points) lowest = std::min(lowest, p.y);
  return lowest;
}

glm::vec3 TransparentSpotView::Position() const {
  return {sceneElement->Longitude(), GetLowestLat(), sceneElement->Radius};
}

glm::vec3 TransparentSpotView::GetLabelCoords() const { return Vector3Extensions::CylindricalToCartesian(Position()); }

void TransparentSpotView::SetTransform() {
  if (!tForm || !sceneElement) return;
  tForm->localScale = initialScale * sceneElement->GetScaleFactor() * 0.5f;
  tForm->localPosition = GetLabelCoords();
  LookAtParent();
}

// The collider hangs under the shared parent and not under this view, so disabling the view alone
// would leave it in the scene.
void TransparentSpotView::Disable() {
  SceneElementView::Disable();
  Deactivate();
  if (collider) {
    engine::Destroy(collider);
    collider.reset();
  }
}

void TransparentSpotView::Clear() {
  SceneElementView::Clear();
  sceneElement.reset();
  E_OnSpotClicked = nullptr;
  if (imageFillProgressor) imageFillProgressor->ClearProgress();
}

// ---- collider ----

void TransparentSpotCollider::Awake() {
  if (auto o = gameObject()) o->layer = engine::LayerMask::NameToLayer("TransparentSpot");
}

void TransparentSpotCollider::OnPointerEnter(engine::ui::PointerEventData&) {
  pointerExit = false;
  if (auto view = spot.lock(); engine::IsAlive(view)) view->OnPointerEnter();
}

void TransparentSpotCollider::OnPointerExit(engine::ui::PointerEventData&) {
  pointerExit = true;
  if (auto view = spot.lock(); engine::IsAlive(view)) view->OnPointerExit();
}

glm::vec2 TransparentSpotCollider::PointerPosition(glm::vec2 fallback) {
  if (engine::Input::touchCount() > 0) return engine::Input::GetTouch(0).position;
  (void)fallback;
  return engine::Input::mousePosition();
}

// The flags are reset before the coroutine starts, because ClickCheck reads them. An earlier check
// is stopped first, so one release can't use the spot twice.
void TransparentSpotCollider::OnPointerDown(engine::ui::PointerEventData& eventData) {
  pointerExit = pointerUp = false;
  pointerDownPos = PointerPosition(eventData.position);
  if (check_) StopCoroutine(check_);
  check_ = StartCoroutine(ClickCheck());
}

// Release is tested before exit and distance, so a release seen in the same frame as an exit still
// uses the spot. With the default threshold, a move of 4 across and 3 up is exactly 5 and passes;
// 5 and 3 is about 5.8 and ends the check.
engine::Routine TransparentSpotCollider::ClickCheck() {
  std::weak_ptr<engine::Component> weak = weak_from_this();
  while (true) {
    auto self = std::static_pointer_cast<TransparentSpotCollider>(weak.lock());
    if (!engine::IsAlive(self)) co_return;
    if (self->pointerUp) {
      if (auto view = self->spot.lock(); engine::IsAlive(view)) view->UseTransparentSpot();
      co_return;
    }
    if (self->pointerExit) co_return;
    if (glm::length(PointerPosition(self->pointerDownPos) - self->pointerDownPos) > self->swipeTreshhold) co_return;
    // The strong pointer is given up before waiting, since the suspended coroutine would otherwise
    // keep the component alive; the next pass locks it again.
    self.reset();
    co_await engine::NextFrame{};
  }
}

void TransparentSpotCollider::OnDisable() {
  if (check_) StopCoroutine(check_);
  check_.reset();
}

void TransparentSpotCollider::OnDestroy() { OnDisable(); }

}  // namespace Varnok::Pano
