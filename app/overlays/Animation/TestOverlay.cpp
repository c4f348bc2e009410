/*
 * Builds a curved mesh for a spot and textures it from a list of pictures or from a video player
 * reached through TestOverlayLink. Pictures go through SetupAnimation and StartAnimation, after
 * which UpdateStep switches them. Video goes through SetupVideoSpot, and Internal_SetActive shows
 * the overlay once the player has produced enough new frames. While no video frame exists,
 * _retryOnUpdate repeats the set-up, from Update when the object is active and from a coroutine
 * when it is hidden. Init must come first, since the video set-up uses Material unchecked.
 */
#include "overlays/Animation/TestOverlay.h"

#include <cmath>

#include "engine/Engine.h"
#include "engine/Wait.h"
#include "engine/render/MeshRenderer.h"
#include "overlays/Animation/TestOverlayLink.h"
#include "foundation/singletons/Coroutiner.h"

namespace {

// Zero angles point along +z, positive horizontal angles turn towards +x and positive vertical
// ones towards +y: (90, 0, 400) gives about (400, 0, 0).
glm::vec3 CylindricalToCartesian(float horizontalDeg, float verticalDeg, float radius) {
  const float h = glm::radians(horizontalDeg), v = glm::radians(verticalDeg);
  return {radius * std::cos(v) * std::sin(h), radius * std::sin(v), radius * std::cos(v) * std::cos(h)};
}

std::shared_ptr<engine::render::Texture> CurrentVideoFrame() {
  return TestOverlayLink::PreparedFrame ? TestOverlayLink::PreparedFrame() : nullptr;
}

int ProducedFrames() { return TestOverlayLink::ActivePlayerFrameCount ? TestOverlayLink::ActivePlayerFrameCount() : 0; }

}  // namespace

void TestOverlay::Init(const std::shared_ptr<engine::render::Material>& material) {
  if (_initialized) return;
  _initialized = true;
  auto renderer = AddComponent<engine::render::MeshRenderer>();
  // A copy of its own lets each overlay set its texture, scale and offset without changing the
  // material passed in.
  Material = std::make_shared<engine::render::Material>(*material);
  renderer->SetMaterial(Material);
  AddComponent<engine::render::MeshFilter>();
}

void TestOverlay::SetupAnimation(std::vector<TextureRef> animationFrames, float latitude, float longitude) {
  _animation = std::move(animationFrames);
  _center = {latitude, -longitude};
  // With no pictures, or a null first one, the earlier pixel size stays and RefreshMesh works with
  // that.
  if (!_animation.empty() && _animation.front()) {
    OverlayPixelWidth = _animation.front()->Width();
    OverlayPixelHeight = _animation.front()->Height();
  }
  RefreshMesh();
  // Must follow RefreshMesh, which computes the two limits.
  gridVerticalBase = (verticalMax + verticalMin) / 2;
  AnimationLoaded = true;
}

void TestOverlay::StartAnimation() {
  _animating = true;
  // Needs _animating set already. It runs before the overlay is shown, so a picture that is due is
  // in place by then.
  UpdateStep();
  SetShown(true);
}

void TestOverlay::StopAnimation() {
  SetShown(false);
  _animating = false;
  // The delayed check is not cancelled; when it fires it finds this flag cleared and returns
  // without showing anything.
  _activationPending = false;
  // A stopped overlay no longer waits for the first video frame either: the retry would
  // otherwise bring the old spot back over the next pano.
  _retryOnUpdate = false;
}

void TestOverlay::UnloadAnimation() {
  StopAnimation();
  _animation.clear();
  AnimationLoaded = false;
}

void TestOverlay::SetupVideoSpot(float latitude, float longitude, bool leftEye) {
  // The patch's v range of 0 to 1 is squeezed into half the frame: 0.5 to 1 for the left eye, 0 to
  // 0.5 for the right.
  Material->SetMainTextureScale({1.0f, 0.5f});
  Material->SetMainTextureOffset({0.0f, leftEye ? 0.5f : 0.0f});
  _center = {latitude, -longitude};
  _leftEye = leftEye;
  // Every retry takes this baseline again, so new frames are counted from the set-up that found a
  // picture.
  _vidFrameCount = ProducedFrames();
  auto frame = CurrentVideoFrame();
  if (!frame) {
    // The flag is tested before it is set, so set-ups repeated by the retry itself do not start
    // further routines.
    if (!_retryOnUpdate) StartRetrying();
    _retryOnUpdate = true;
    return;
  }
  _retryOnUpdate = false;
  OverlayPixelWidth = frame->Width();
  OverlayPixelHeight = frame->Height() / 2;
  RefreshMesh();
  gridVerticalBase = (verticalMax + verticalMin) / 2;
  Material->SetMainTexture(frame);
  auto self = engine::WeakSelf(this);
  Varnok::Coroutiner::InvokeDelayed(0.5f, [self] {
    if (auto overlay = engine::Live(self)) overlay->Internal_SetActive();
  });
  _activationPending = true;
}

void TestOverlay::StartRetrying() {
  // The driver hides the overlay before a video set-up, and a hidden object gets no Update:
  // a routine on the always-active host retries while the overlay is hidden.
  std::weak_ptr<TestOverlay> self = std::static_pointer_cast<TestOverlay>(shared_from_this());
  // The weak pointer is a parameter, not a capture: parameters are copied into the coroutine's
  // frame, while captures would die with this temporary lambda.
  Varnok::Coroutiner::RunCoroutine([](std::weak_ptr<TestOverlay> weak) -> engine::Routine {
    for (;;) {
      co_await engine::NextFrame{};
      auto overlay = weak.lock();
      // Ends once the overlay is gone, a set-up has found a frame, or StopAnimation has cleared
      // the flag.
      if (!engine::IsAlive(overlay) || !overlay->_retryOnUpdate) co_return;
      auto object = overlay->gameObject();
      if (object && object->activeInHierarchy()) continue;  // its own Update retries
      // _center.y holds the negated longitude, so it is negated back: 10 is stored as -10 and
      // passed on as 10.
      overlay->SetupVideoSpot(overlay->_center.x, -overlay->_center.y, overlay->_leftEye);
    }
  }(self));
}

void TestOverlay::Internal_SetActive() {
  if (!_activationPending) return;
  const int produced = ProducedFrames();
  // At least six new frames are needed: a baseline of 100 passes at 106, not at 105.
  if (produced - 5 > _vidFrameCount) {
    SetShown(true);
    UpdateStep();
    _vidFrameCount = produced;
    _activationPending = false;
    return;
  }
  auto self = engine::WeakSelf(this);
  Varnok::Coroutiner::InvokeDelayed(0.2f, [self] {
    if (auto overlay = engine::Live(self)) overlay->Internal_SetActive();
  });
}

void TestOverlay::Update() { UpdateStep(); }

void TestOverlay::UpdateStep() {
  const double now = engine::Time::time();
  // The last switch time starts at -1, so the first step switches at once. A call makes at most
  // one switch, so slow frames delay pictures instead of skipping them.
  if (_animating && now - _lastFrameSwitchTime >= 0.033333335) {
    if (!_animation.empty())
      Material->SetMainTexture(_animation[static_cast<size_t>(_frameIndex) % _animation.size()]);
    // Stopping or setting up does not reset the index, so a restart carries on from it. The modulo
    // above wraps it: with 3 pictures, index 7 shows picture 1.
    ++_frameIndex;
    _lastFrameSwitchTime = now;
    return;
  }
  if (_retryOnUpdate) {
    SetupVideoSpot(_center.x, -_center.y, _leftEye);
    return;
  }
  // Also reached between two picture switches, where FrameAnimation keeps the video frame from
  // replacing the picture.
  if (FrameAnimation) return;
  if (Material) Material->SetMainTexture(CurrentVideoFrame());
}

void TestOverlay::RefreshMesh() {
  const auto size = TestOverlayLink::SelectedStillPanoSize ? TestOverlayLink::SelectedStillPanoSize() : std::nullopt;
  if (!size || size->x <= 0 || size->y <= 0) return;
  // The pano's width spans 360 degrees and half its height spans 180. For a 4096x4096 pano, a
  // 512x256 overlay is 45 degrees wide and 22.5 high.
  const float w = static_cast<float>(OverlayPixelWidth) / static_cast<float>(size->x) * 360.0f;
  const float h = static_cast<float>(OverlayPixelHeight) / (static_cast<float>(size->y) / 2.0f) * 180.0f;
  horizontalMin = _center.x - w / 2, horizontalMax = _center.x + w / 2;
  verticalMax = _center.y + h / 2, verticalMin = _center.y - h / 2;
  // Rounding up keeps cells to about a degree or less (22.5 gives 23 rows), and the minimum of 1
  // avoids dividing by zero below.
  const int n = std::max(1, static_cast<int>(std::ceil(w)));
  const int k = std::max(1, static_cast<int>(std::ceil(h)));

  std::vector<glm::vec3> vertices;
  std::vector<glm::vec2> uv;
  vertices.reserve(static_cast<size_t>((k + 1) * (n + 1)));
  uv.reserve(vertices.capacity());
  for (int i = 0; i <= k; ++i) {
    // The outer rows and columns take the limits themselves, so rounding in the steps cannot shift
    // the patch's edges.
    const float vertical = i == 0 ? verticalMax : i == k ? verticalMin : verticalMax - static_cast<float>(i) * (h / k);
    const float v = i == 0 ? 1.0f : i == k ? 0.0f : 1.0f - static_cast<float>(i) / k;
    for (int j = 0; j <= n; ++j) {
      const float horizontal =
          j == 0 ? horizontalMin : j == n ? horizontalMax : horizontalMin + static_cast<float>(j) * (w / n);
      const float u = j == 0 ? 0.0f : j == n ? 1.0f : static_cast<float>(j) / n;
      vertices.push_back(CylindricalToCartesian(horizontal, vertical, Radius));
      uv.push_back({u, v});
    }
  }
  std::vector<uint32_t> triangles;
  triangles.reserve(static_cast<size_t>(6 * n * k));
  for (int r = 0; r < k; ++r)
    for (int c = 0; c < n; ++c) {
      // Each row holds n + 1 vertices, so adding row reaches the vertex below. With n = 45, the
      // cell at r = 1, c = 0 starts at 46 and has 92 beneath it. Both triangles wind the same way.
      const auto a = static_cast<uint32_t>(r * (n + 1) + c), row = static_cast<uint32_t>(n + 1);
      triangles.insert(triangles.end(), {a, a + 1, a + row, a + 1, a + row + 1, a + row});
    }
  if (_mesh) _mesh->Destroy();
  _mesh = std::make_shared<engine::render::Mesh>("OverlayPatch");
  _mesh->SetVertices(std::move(vertices));
  _mesh->SetTriangles(std::move(triangles));
  // Normals are derived from the positions and triangles, so both are set first.
  _mesh->RecalculateNormals();
  _mesh->SetUVs(std::move(uv));
  if (auto filter = GetComponent<engine::render::MeshFilter>()) filter->mesh = _mesh;
}

void TestOverlay::SetShown(bool shown) {
  if (auto object = gameObject()) object->SetActive(shown);
}

void TestOverlay::OnDestroy() {
  if (_mesh) _mesh->Destroy();
}
