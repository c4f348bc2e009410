#pragma once
// Draws an animation spot (frame pictures, one per eye) or one eye of an animation video
// spot (a top-bottom video frame) as a curved patch on a sphere of Radius around the
// viewer, over the part of the pano where the animation belongs. One overlay per eye.
//
// Call order: Init once; then SetupAnimation + StartAnimation, or SetupVideoSpot; Stop or
// Unload before the next set-up. The patch has one cell per degree and is rebuilt only by a
// set-up; per frame only the material's main texture changes. Shown = its scene object is
// active. The driver passes a spot's Latitude as the horizontal centre and its Longitude,
// negated, as the vertical one. Main thread only.
#include <memory>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Object.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

class TestOverlay : public engine::Component {
 public:
  using TextureRef = std::shared_ptr<engine::render::Texture>;

  std::shared_ptr<engine::render::Material> Material;
  bool AnimationLoaded = false;
  int OverlayPixelWidth = 0;
  int OverlayPixelHeight = 0;
  float Radius = 400.0f;
  float horizontalMin = 0, horizontalMax = 0, verticalMax = 0, verticalMin = 0;
  float gridVerticalBase = 0;
  bool FrameAnimation = false;

  void Init(const std::shared_ptr<engine::render::Material>& material);
  void SetupAnimation(std::vector<TextureRef> animationFrames, float latitude, float longitude);
  void StartAnimation();
  void StopAnimation();
  void UnloadAnimation();
  void SetupVideoSpot(float latitude, float longitude, bool leftEye);

  void Update() override;
  void OnDestroy() override;

  const glm::vec2& Center() const { return _center; }
  const std::shared_ptr<engine::render::Mesh>& PatchMesh() const { return _mesh; }
  int FrameIndex() const { return _frameIndex; }
  bool ActivationPending() const { return _activationPending; }
  bool RetryOnUpdate() const { return _retryOnUpdate; }

 private:
  void UpdateStep();
  // Keeps the previous mesh when the selected content is not a still pano.
  void RefreshMesh();
  void Internal_SetActive();
  void StartRetrying();
  void SetShown(bool shown);

  std::vector<TextureRef> _animation;
  glm::vec2 _center{0.0f};
  std::shared_ptr<engine::render::Mesh> _mesh;
  bool _animating = false;
  bool _initialized = false;
  double _lastFrameSwitchTime = -1.0;
  int _frameIndex = 0;
  bool _retryOnUpdate = false;
  bool _leftEye = false;
  bool _activationPending = false;
  int _vidFrameCount = 0;
};
