#include "viewer/content_model/PanoramicContent.h"

#include "records/Remote/RemotePanoramic.h"
#include "engine/Paths.h"
#include "viewer/content_model/RemoteConversions.h"
#include "viewer/libraries/PanoConstellation.h"

namespace Varnok::Pano {

template <class T>
static std::shared_ptr<std::vector<std::shared_ptr<T>>> EmptyList() {
  return std::make_shared<std::vector<std::shared_ptr<T>>>();
}

// The record's list as a list object of this pano, none when the record has none.
template <class T>
static std::shared_ptr<std::vector<std::shared_ptr<T>>> TakeOver(const RemoteList<std::shared_ptr<T>>& list) {
  return list ? std::make_shared<std::vector<std::shared_ptr<T>>>(*list) : nullptr;
}

PanoramicContent::PanoramicContent()
    : TransparentSpots(EmptyList<::TransparentSpot>()),
      DepthmapTransparentSpots(EmptyList<DepthmapTransparentSpot>()),
      TransparentPublicSpots(EmptyList<TransparentPublicSpot>()) {}

PanoramicContent::~PanoramicContent() = default;

PanoramicContent::PanoramicContent(const RemotePanoramic& remotePanoramic, bool isPredefined) : PanoramicContent() {
  SetId(remotePanoramic.Id);
  SetName(remotePanoramic.Name);
  Timestamp = remotePanoramic.Timestamp();
  SetIsPredefined(isPredefined);
  FadeStyle = remotePanoramic.PanoFadeStyle;
  PanoLandingAngle = remotePanoramic.PanoLandingAngle;
  IsAngleSet = remotePanoramic.IsAngleSet;
  if (remotePanoramic.Warps) {
    Warps = EmptyList<Warp>();
    for (auto& warp : *remotePanoramic.Warps) Warps->push_back(RemoteConversions::ToWarp(warp));
  }
  if (remotePanoramic.InfoSpots) {
    InfoSpots = EmptyList<InfoSpot>();
    for (auto& spot : *remotePanoramic.InfoSpots) InfoSpots->push_back(spot.ToInfoSpot());
  }
  BoundingBoxes = remotePanoramic.BoundingBoxes;
  TransparentSpots = TakeOver(remotePanoramic.TransparentSpots);
  DepthmapTransparentSpots = TakeOver(remotePanoramic.DepthmapTransparentSpots);
  TransparentPublicSpots = TakeOver(remotePanoramic.TransparentPublicSpots);
  Size = remotePanoramic.Size.value_or(0);
}

PanoramicContent::PanoramicContent(const RemotePanoramic& remotePanoramic, const std::string& contentDir,
                                   bool isPredefined)
    : PanoramicContent(remotePanoramic, isPredefined) {
  PanoType = RemoteConversions::PanoTypeOf(remotePanoramic);
  for (auto& dto : Items(remotePanoramic.AnimationSpots))
    if (dto) AnimationSpots.push_back(std::make_shared<AnimationSpot>(*dto, contentDir));
  for (auto& music : Items(remotePanoramic.Bgm))
    if (music) BgmPlaylist.emplace_back(*music, engine::paths::JoinOrThrow(contentDir, music->ContentId));
  for (auto& media : Items(remotePanoramic.MediaSpots))
    if (media && (media->SpotType == MediaSpotType::UNKNOWN || media->SpotType == MediaSpotType::IMAGE))
      ImageSpots.push_back(RemoteConversions::ToImageSpot(*media, contentDir));
  for (auto& video : Items(remotePanoramic.VideoSpots))
    if (video)
      VideoSpots.push_back(
          RemoteConversions::ToVideoSpot(*video, engine::paths::JoinOrThrow(contentDir, video->Video.Id) + ".mp4"));
  for (auto& spot : Items(remotePanoramic.AnimationVideoSpots))
    if (spot) AnimationVideoSpots.push_back(std::make_shared<AnimationVideoSpot>(*spot, contentDir));
}

void PanoramicContent::SetLandingAngle(std::optional<double> angle) {
  IsAngleSet = angle.has_value();
  PanoLandingAngle = static_cast<float>(angle.value_or(0));
}

void PanoramicContent::SetLandingAngleOverride(float angle) {
  m_landingAngleOverride = angle;
  m_overridePanoLandingAngle = true;
}

float PanoramicContent::ConsumeLandingAngleOverride() {
  m_overridePanoLandingAngle = false;
  return m_landingAngleOverride;
}

void PanoramicContent::Setup() {
  Constellation = std::make_shared<PanoConstellation>(Warps, TransparentSpots, DepthmapTransparentSpots,
                                                      TransparentPublicSpots);
  AssignViewObject();
  LoadThumbnail();
}

}  // namespace Varnok::Pano
