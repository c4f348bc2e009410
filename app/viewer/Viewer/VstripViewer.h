#pragma once
// The cube-strip viewer (types 5 and 6): six faces per eye, one material each, face i
// drawn by submesh i of the cube (right, left, up, down, front, back). With a texture
// plug-in that delivers tiles, face i shows tile i whole; without, one strip texture is cut
// by offsets. Faces draw at queue 2000, under the other viewers. Main thread only.
#include <memory>
#include <vector>

#include "viewer/Viewer/SubViewer.h"
#include "viewer/content_model/PictureData.h"
#include "viewer/Viewer/Viewer.h"

namespace Varnok::Pano {

class VstripViewer : public Viewer {
 public:
  float ViewerFadingSpeed = 1.0f;
  float ViewerFadeTime = 0.5f;

  void Initialize() override;
  void FadeOut(float duration) override;
  std::vector<std::shared_ptr<TestOverlay>> LeftOverlays() const;

 protected:
  float SwapDuration() override { return ViewerFadeTime; }
};

class VstripSubViewer : public SubViewer {
 public:
  bool _switchingPirateMode = false;
  std::vector<TextureRef> texturesCache;

  void SetPirateMode(bool active) override;
  void InitializeViewerSetupsByPanoType() override;
};

}  // namespace Varnok::Pano
