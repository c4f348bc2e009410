#pragma once
// The depth-map viewer (types 7 and 8): each eye has two displaced spheres, the primary
// pair and the secondary pair. The pano in view sits in one pair; the next pano goes into
// the other, straight into its primary slots ("_MainTex", "_DepthMap"). A change fades the
// old pair out while its displacement grows, settles the new pair from full displacement
// to none, and glides the player to the offset of the depth-map transparent spot used
// (Transition3DOffset), all over the change's duration (FadeTimeOverride once, else
// ViewerFadeTime); afterwards player and spheres are back at the origin and the old pair is
// hidden. Main thread only.
#include <glm/glm.hpp>
#include <memory>

#include "viewer/Viewer/SubViewer.h"
#include "viewer/Viewer/Viewer.h"

namespace Varnok::Pano {

class DepthmapViewer2D : public Viewer {
 public:
  float ViewerFadingSpeed = 1.0f;
  float ViewerFadeTime = 0.0f;
  std::shared_ptr<engine::Object> SphereTransform;
  // Duration of the next change only; values above -1 are used once.
  static inline float FadeTimeOverride = -1.0f;

  void Initialize() override;

 protected:
  float SwapDuration() override;
};

class DepthmapSubviewer2D : public SubViewer {
 public:
  std::shared_ptr<PanoramicContent> m_panoramic;
  std::shared_ptr<engine::render::MeshRenderer> SecondaryLeftViewRenderer;
  std::shared_ptr<engine::render::MeshRenderer> SecondaryRightViewRenderer;
  Materials SecondaryLeftMaterials;
  Materials SecondaryRightMaterials;
  bool CurrentPanoRendererIsPrimary = false;
  float Displacement = 20.0f;
  float offsetX = 0, offsetZ = 0;
  // x: sideways, y: forward offset of the next change.
  static inline glm::vec2 Transition3DOffset{0.0f};
  glm::vec3 targetPosition{0.0f};

  DepthmapSubviewer2D();

  void Initialize(const Materials& panoViewerMaterials, const MaterialRef& overlayMaterial) override;
  void SetPano(const std::shared_ptr<PanoramicContent>& pano) override;
  void SetPirateMode(bool) override {}
  void InitializeViewerSetupsByPanoType() override;
  void SetSubViewerActive(bool active, bool forceBothEyes) override;
  void SwapWithDuration(float fadeTime) override;

 private:
  struct Pair {
    MaterialRef left, right;
    std::shared_ptr<engine::render::MeshRenderer> leftRenderer, rightRenderer;
  };
  Pair PrimaryPair() const;
  Pair SecondaryPair() const;
  Pair ReceivingPair() const { return CurrentPanoRendererIsPrimary ? SecondaryPair() : PrimaryPair(); }
  void OnSwapCompleted();

  int _shaderDepthTexturePropId, _displacementPropId;
};

}  // namespace Varnok::Pano
