#pragma once
// A still pano ("Panos") or a video pano ("Videos") as the portal sends it, with its scene
// elements. "ContentId" and "Timestamp" are `Content.Id` and `Content.Timestamp` (the later
// key wins). "LandingAngle" sets the angle and `IsAngleSet`, "IsAngleSet" sets the flag
// alone, so the later of the two keys wins; a null "LandingAngle" is skipped. "FadeStyle"
// must name a `FadeStyle` member (case-sensitive) when present.
#include <memory>
#include <optional>
#include <string>

#include "content/Remote/AnimationSpotDTO.h"
#include "content/Remote/BoundingBox.h"
#include "content/Remote/ContentInfo.h"
#include "content/Remote/DepthContentInfo.h"
#include "content/Remote/RemoteBgm.h"
#include "content/Remote/RemoteEnums.h"
#include "content/Remote/RemoteInfoSpot.h"
#include "content/Remote/RemoteMediaSpot.h"
#include "content/Remote/RemoteObject.h"
#include "content/Remote/RemoteWarp.h"
#include "content/Remote/VideoPanoSettings.h"
#include "content/Remote/VideoSpotDTO.h"
#include "overlays/SceneObject/TransparentSpot.h"

class RemotePanoramic : public RemoteObject {
 public:
  std::string ThumbnailId;
  std::string ThumbnailTimestamp;
  std::optional<double> Size;
  std::string Type;  // a `PanoType` member name in any case; not checked here
  ContentInfo Content;
  std::shared_ptr<DepthContentInfo> Depthmap;
  ::FadeStyle PanoFadeStyle = ::FadeStyle::None;
  RemoteList<std::shared_ptr<RemoteBgm>> Bgm;  // replaces the gallery's music while shown
  RemoteList<RemoteWarp> Warps;
  RemoteList<RemoteInfoSpot> InfoSpots;
  RemoteList<std::shared_ptr<RemoteMediaSpot>> MediaSpots;
  RemoteList<std::shared_ptr<VideoSpotDTO>> VideoSpots;
  RemoteList<std::shared_ptr<AnimationSpotDTO>> AnimationSpots;
  RemoteList<std::shared_ptr<AnimationVideoSpotDTO>> AnimationVideoSpots;
  RemoteList<BoundingBox> BoundingBoxes;
  RemoteList<std::shared_ptr<TransparentSpot>> TransparentSpots;
  RemoteList<std::shared_ptr<DepthmapTransparentSpot>> DepthmapTransparentSpots;
  RemoteList<std::shared_ptr<TransparentPublicSpot>> TransparentPublicSpots;
  float PanoLandingAngle = 0;  // degrees
  bool IsAngleSet = false;
  std::shared_ptr<VideoPanoSettings> Settings;  // video panos

  std::string ContentId() const { return Content.Id; }
  void SetContentId(const std::string& id) { Content.Id = id; }
  std::string Timestamp() const { return Content.Timestamp; }
  void SetTimestamp(const std::string& timestamp) { Content.Timestamp = timestamp; }
  std::string FadeStyle() const { return engine::json::EnumName(PanoFadeStyle); }
  void SetFadeStyle(const std::string& name);  // throws engine::json::FormatError
  // Always the stored angle.
  std::optional<double> LandingAngle() const { return static_cast<double>(PanoLandingAngle); }
  void SetLandingAngle(std::optional<double> angle);
  // The main file is no JPEG or PNG picture (MIME type, case ignored).
  bool IsInvalid() const;

  static const engine::json::MemberTable<RemotePanoramic>& JsonTable();
};
