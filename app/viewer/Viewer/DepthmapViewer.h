#pragma once
// The older 3D depth-map viewer; no pano type leads to it. Like the spherical viewer (one
// material pair, the base swap) plus a depth slot: the incoming depth picture goes into
// "_DepthSecondaryTex" and is committed into "_DepthMap" with the picture. Every material
// copy displaces by 2.5. SphereTransform sits at the origin while a pano is set and swapped
// in, and one unit forward once the swap has finished. Main thread only.
#include <memory>

#include "viewer/Viewer/SubViewer.h"
#include "viewer/Viewer/Viewer.h"

namespace Varnok::Pano {

class DepthmapViewer : public Viewer {
 public:
  float ViewerFadingSpeed = 1.0f;
  float ViewerFadeTime = 0.5f;
  std::shared_ptr<engine::Object> SphereTransform;

  void Initialize() override;
  void SetPano(const std::shared_ptr<PanoramicContent>& pano) override;
  void SwapPano() override;

 protected:
  float SwapDuration() override { return ViewerFadeTime; }
};

class DepthmapSubviewer : public SubViewer {
 public:
  void Initialize(const Materials& panoViewerMaterials, const MaterialRef& overlayMaterial) override;
  void SetPano(const std::shared_ptr<PanoramicContent>& pano) override;
  void SetPirateMode(bool) override {}
  void InitializeViewerSetupsByPanoType() override;

 private:
  int _displacementPropId = 0;
};

}  // namespace Varnok::Pano
