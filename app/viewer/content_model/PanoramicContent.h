#pragma once
// What the viewer shows on the sphere: a still pano or a 360 degree video, with its pano
// type, the scene elements laid over it, its landing angle, its constellation of resolved
// links and its loading state (written only by the pano load and unload processes).
//
// Built from portal records: the content folder (contentDir, ending in "/") is trusted,
// the ids of the record are not: every file path made from a record id goes through
// engine::paths::JoinOrThrow, so a hostile id ("..", "/", an absolute path, NUL, empty)
// makes the constructor throw engine::paths::UnsafePathError. Setup() must run before the
// record is used: it creates the constellation. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/Remote/BoundingBox.h"
#include "records/SceneObject/ImageSpot.h"
#include "records/SceneObject/InfoSpot.h"
#include "records/SceneObject/TransparentSpot.h"
#include "records/SceneObject/VideoSpot.h"
#include "records/SceneObject/Warp.h"
#include "viewer/content_model/AnimationSpot.h"
#include "viewer/content_model/AnimationVideoSpot.h"
#include "viewer/content_model/LoadingState.h"
#include "viewer/content_model/ViewableContent.h"

class RemotePanoramic;

namespace Varnok {
class UserInfo;
}

namespace Varnok::Pano {

class PanoConstellation;

class PanoramicContent : public ViewableContent {
 public:
  ~PanoramicContent() override;

  Varnok::Pano::PanoType PanoType = Varnok::Pano::PanoType::Unknown;
  std::shared_ptr<std::vector<std::shared_ptr<Warp>>> Warps;           // none when the record had none
  std::shared_ptr<std::vector<std::shared_ptr<InfoSpot>>> InfoSpots;   // none when the record had none
  std::vector<std::shared_ptr<ImageSpot>> ImageSpots;
  std::vector<std::shared_ptr<AnimationSpot>> AnimationSpots;
  std::vector<std::shared_ptr<VideoSpot>> VideoSpots;
  std::vector<std::shared_ptr<AnimationVideoSpot>> AnimationVideoSpots;
  // Shared with the constellation (and, for portal panos, with the portal record).
  std::shared_ptr<std::vector<std::shared_ptr<::TransparentSpot>>> TransparentSpots;
  std::shared_ptr<std::vector<std::shared_ptr<DepthmapTransparentSpot>>> DepthmapTransparentSpots;
  std::shared_ptr<std::vector<std::shared_ptr<TransparentPublicSpot>>> TransparentPublicSpots;
  float PanoLandingAngle = 0;  // degrees
  bool IsAngleSet = false;
  Varnok::Pano::PanoSource PanoSource = Varnok::Pano::PanoSource::Default;
  double Size = 0;
  std::shared_ptr<PanoConstellation> Constellation;  // from Setup
  Varnok::Pano::LoadingState LoadingState = Varnok::Pano::LoadingState::NotLoaded;
  std::shared_ptr<Varnok::UserInfo> Owner;
  std::optional<std::vector<BoundingBox>> BoundingBoxes;

  bool IsLoaded() const { return LoadingState == Varnok::Pano::LoadingState::Loaded; }
  bool IsStillLoading() const { return LoadingState == Varnok::Pano::LoadingState::IsLoading; }
  bool IsNotLoaded() const { return LoadingState == Varnok::Pano::LoadingState::NotLoaded; }

  // Reading gives PanoLandingAngle (always present); writing sets IsAngleSet to whether a
  // value is given and PanoLandingAngle to it (0 when none).
  std::optional<double> LandingAngle() const { return static_cast<double>(PanoLandingAngle); }
  void SetLandingAngle(std::optional<double> angle);

  // A one-shot landing angle for the next showing.
  void SetLandingAngleOverride(float angle);
  float GetLandingAngleOverride() const { return m_landingAngleOverride; }
  float ConsumeLandingAngleOverride();
  bool OverridePanoLandingAngle() const { return m_overridePanoLandingAngle; }

  // Creates the constellation from the warps and transparent spots, then the tile and the
  // thumbnail load (both nothing for Hidden content).
  virtual void Setup();

 protected:
  PanoramicContent();
  // Id, name, timestamp, fade style, landing angle, warps, info spots, bounding boxes,
  // transparent spots and size from the record.
  PanoramicContent(const RemotePanoramic& remotePanoramic, bool isPredefined);
  // The above, then pano type, animation spots, music, image spots, video spots and
  // animation video spots with their files in contentDir.
  PanoramicContent(const RemotePanoramic& remotePanoramic, const std::string& contentDir, bool isPredefined);

 private:
  float m_landingAngleOverride = 0;
  bool m_overridePanoLandingAngle = false;
};

}  // namespace Varnok::Pano
