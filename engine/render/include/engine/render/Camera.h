#pragma once
// A camera component: draws the mesh renderers its culling mask lets through, from its
// object's world position and rotation, looking along its +z with +y up and +x to the
// right (left-handed, as the scene's coordinates).
//
// Contract:
// - Each frame the renderer attached to the engine draws every enabled camera on an active
//   object in ascending depth (ties: creation order), in the Render phase before the other
//   render callbacks (engine::render::RenderScene). Render() draws one camera now, enabled
//   or not.
// - Target: targetTexture when set, else the renderer's frame. rect is the normalised
//   viewport in the target, origin at the bottom left.
// - Eyes: while the XR display is on (engine::XRSettings::enabled) the frame is split into
//   two eye viewports side by side; a camera whose stereoTargetEye is Left draws in the left
//   half, Right in the right half, Both in each half (rect applies inside the half), None
//   nowhere. While it is off, one view: cameras of eye Right or None do not draw, the others
//   draw in rect of the whole frame; Render() also draws a camera of eye None there (the
//   phone's flat mode renders its centre eye so). Cameras with a targetTexture ignore the
//   eyes.
// - Clear flags: SolidColor clears colour (backgroundColor) and depth, Depth only depth,
//   Nothing neither; clearing stays inside the viewport.
// - aspect is the viewport's width / height unless set; fieldOfView is vertical, degrees.
// Main thread only.
#include <cstdint>
#include <glm/glm.hpp>
#include <memory>
#include <vector>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::render {

class RenderTexture;
class Renderer;

enum class CameraClearFlags { SolidColor = 2, Depth = 3, Nothing = 4 };
enum class StereoTargetEye { None = 0, Left = 1, Right = 2, Both = 3 };

class Camera : public Component {
 public:
  Camera();
  ~Camera() override;

  float depth = 0.0f;
  uint32_t cullingMask = 0xFFFFFFFFu;
  CameraClearFlags clearFlags = CameraClearFlags::SolidColor;
  Color backgroundColor{0.19f, 0.30f, 0.47f, 0.0f};
  float fieldOfView = 60.0f;
  float nearClipPlane = 0.3f;
  float farClipPlane = 1000.0f;
  Rect rect{0.0f, 0.0f, 1.0f, 1.0f};
  StereoTargetEye stereoTargetEye = StereoTargetEye::Both;
  std::shared_ptr<RenderTexture> targetTexture;

  // pixelRect's width / height, or the value set.
  float aspect() const;
  void SetAspect(float aspect) { aspect_ = aspect; }
  void ResetAspect() { aspect_ = 0.0f; }
  // The aspect for drawing into a viewport: the value set, else the viewport's.
  float AspectFor(const Rect& viewport) const;

  // The viewport the camera draws in, in target pixels (origin bottom left); for a camera
  // of both eyes in VR, the left eye's. The target size is that of targetTexture, else of
  // the attached renderer (or Renderer::Current()), else the Screen.
  Rect pixelRect() const;
  // World position to pixels of the target: x from the left, y from the bottom (within
  // pixelRect), z the distance in front of the camera along its forward axis.
  glm::vec3 WorldToScreenPoint(const glm::vec3& world) const;
  glm::mat4 worldToCameraMatrix() const;
  // The ray from the camera through a pixel of pixelRect (x from the left, y from the
  // bottom), starting on the near plane.
  Ray ScreenPointToRay(const glm::vec2& pixel) const;
  // The viewports this camera draws in on the renderer's frame (pixels, origin bottom
  // left): one outside VR, one per eye it serves in VR, none when it draws nothing there.
  std::vector<Rect> FrameViewports(int frameWidth, int frameHeight) const;
  // Projection for an aspect ratio; camera space has +z forward.
  glm::mat4 ProjectionMatrix(float aspect) const;

  // Draws this camera now with the attached renderer (or Renderer::Current()).
  void Render();

  // The first enabled camera on an active object tagged "MainCamera", or none.
  static std::shared_ptr<Camera> main();
  // Enabled cameras on active objects, in drawing order.
  static std::vector<std::shared_ptr<Camera>> AllEnabled();

  uint64_t order() const { return order_; }
  void Awake() override;

 private:
  float aspect_ = 0.0f;
  uint64_t order_;
};

// Draws every enabled camera (see Camera) with this renderer: one batch of work queued for
// the render thread. Does nothing, and does not start the renderer, when no camera draws.
void RenderScene(Renderer& renderer);

}  // namespace engine::render
