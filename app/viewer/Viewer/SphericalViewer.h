#pragma once
// The spherical viewer: still spherical panos (types 1, 2), 360 degree videos (3, 4) and,
// with depth maps disabled, depth-map panos (7, 8) as plain photos; one material per eye.
// Top-bottom stereo pictures: the left eye samples the upper half (offset (0, 0.5), scale
// (1, 0.5)), the right eye the lower half. Pirate mode (while the HUD is open) gives the
// left eye the right eye's half. The sub-viewer copies a playing video pano's frame into
// its materials each frame (LateUpdate). Main thread only.
#include <memory>

#include "viewer/Viewer/SubViewer.h"
#include "viewer/Viewer/Viewer.h"

namespace Varnok::Pano {

class SphericalViewer : public Viewer {
 public:
  float ViewerFadingSpeed = 1.0f;
  float ViewerFadeTime = 0.5f;

  void Initialize() override;
  void FadeOut(float duration) override;
  std::vector<std::shared_ptr<TestOverlay>> LeftOverlays() const;

 protected:
  float SwapDuration() override { return ViewerFadeTime; }
};

class SphericalSubViewer : public SubViewer {
 public:
  std::shared_ptr<PanoramicContent> m_panoramic;
  bool _switchingPirateMode = false;

  void SetPano(const std::shared_ptr<PanoramicContent>& pano) override;
  void SetPirateMode(bool active) override;
  void InitializeViewerSetupsByPanoType() override;
  void LateUpdate() override;
};

// Hides the overlays of a viewer's current sub-viewer (before a viewer fade-out).
void HideOverlays(const ISubViewer& subViewer);
// Pirate-mode overlay handling: loaded overlays hide when switching on, show when off.
void ShowLoadedOverlaysForPirateMode(const ISubViewer& subViewer, bool active);

}  // namespace Varnok::Pano
