/*
 * Builds a viewable pano from a portal record and links its warps and transparent spots to other
 * panos. The record constructors run as a chain: empty spot lists first, then the plain data, then
 * the media whose files lie in contentDir. PanoramicContent::Setup only wraps the lists in a
 * PanoConstellation; links appear once PanoConstellation::Setup is given panos and matches them by
 * destination id. After that UpdateOnPanoAdded and UpdateOnPanoRemoved change the same warp
 * objects and raise E_OnUpdated.
 */
#include "viewer/content_model/PanoramicContent.h"

#include <algorithm>

#include "records/Remote/RemotePanoramic.h"
#include "engine/Paths.h"
#include "viewer/content_model/RemoteConversions.h"

namespace Varnok::Pano {

template <class T>
static std::shared_ptr<std::vector<std::shared_ptr<T>>> EmptyList() {
  return std::make_shared<std::vector<std::shared_ptr<T>>>();
}

// The record's list as a list object of this pano, none when the record has none.
template <class T>
static std::shared_ptr<std::vector<std::shared_ptr<T>>> TakeOver(const RemoteList<std::shared_ptr<T>>& list) {
  // Copies the vector but not the spots: adding to the pano's list leaves the record's list alone,
  // while a destination written into a spot also shows in the record.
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
  // Replaces the empty lists made by the default constructor, so a record without a list leaves
  // null here. The constellation then works on an empty list of its own.
  TransparentSpots = TakeOver(remotePanoramic.TransparentSpots);
  DepthmapTransparentSpots = TakeOver(remotePanoramic.DepthmapTransparentSpots);
  TransparentPublicSpots = TakeOver(remotePanoramic.TransparentPublicSpots);
  Size = remotePanoramic.Size.value_or(0);
}

PanoramicContent::PanoramicContent(const RemotePanoramic& remotePanoramic, const std::string& contentDir,
                                   bool isPredefined)
    : PanoramicContent(remotePanoramic, isPredefined) {
  // If a join below throws, the delegated constructor has already finished, so the destructor runs
  // and frees what was gathered so far.
  PanoType = RemoteConversions::PanoTypeOf(remotePanoramic);
  for (auto& dto : Items(remotePanoramic.AnimationSpots))
    if (dto) AnimationSpots.push_back(std::make_shared<AnimationSpot>(*dto, contentDir));
  for (auto& music : Items(remotePanoramic.Bgm))
    if (music) BgmPlaylist.emplace_back(*music, engine::paths::JoinOrThrow(contentDir, music->ContentId));
  // Only UNKNOWN and IMAGE media become image spots; media of another type are passed over here.
  for (auto& media : Items(remotePanoramic.MediaSpots))
    if (media && (media->SpotType == MediaSpotType::UNKNOWN || media->SpotType == MediaSpotType::IMAGE))
      ImageSpots.push_back(RemoteConversions::ToImageSpot(*media, contentDir));
  // The extension is added after the bare id has been joined: id "v1" gives "v1.mp4" in
  // contentDir.
  for (auto& video : Items(remotePanoramic.VideoSpots))
    if (video)
      VideoSpots.push_back(
          RemoteConversions::ToVideoSpot(*video, engine::paths::JoinOrThrow(contentDir, video->Video.Id) + ".mp4"));
  for (auto& spot : Items(remotePanoramic.AnimationVideoSpots))
    if (spot) AnimationVideoSpots.push_back(std::make_shared<AnimationVideoSpot>(*spot, contentDir));
}

void PanoramicContent::SetLandingAngle(std::optional<double> angle) {
  // A given 0 sets IsAngleSet while no value clears it, yet both store 0, so only IsAngleSet tells
  // the two apart.
  IsAngleSet = angle.has_value();
  PanoLandingAngle = static_cast<float>(angle.value_or(0));
}

void PanoramicContent::SetLandingAngleOverride(float angle) {
  m_landingAngleOverride = angle;
  m_overridePanoLandingAngle = true;
}

float PanoramicContent::ConsumeLandingAngleOverride() {
  // Clears the flag but keeps the angle. After an override of 90 every further call still returns
  // 90, so check OverridePanoLandingAngle before consuming.
  m_overridePanoLandingAngle = false;
  return m_landingAngleOverride;
}

void PanoramicContent::Setup() {
  // The constellation takes the list pointers as they are now, so a list assigned to the pano
  // later does not reach it. A second Setup makes a new constellation without resolved links or
  // E_OnUpdated handlers.
  Constellation = std::make_shared<PanoConstellation>(Warps, TransparentSpots, DepthmapTransparentSpots,
                                                      TransparentPublicSpots);
  AssignViewObject();
  LoadThumbnail();
}

// ---- constellation ----

namespace {

template <class T>
PanoConstellation::List<T> OrEmpty(PanoConstellation::List<T> list) {
  // The list members are dereferenced without a check throughout PanoConstellation, so none of
  // them may be null.
  return list ? list : std::make_shared<std::vector<std::shared_ptr<T>>>();
}

template <class Spot>
void ResolveSpots(const std::vector<std::shared_ptr<Spot>>& spots, const std::shared_ptr<PanoramicContent>& pano) {
  for (auto& spot : spots)
    if (spot && spot->DestinationId == pano->Id()) spot->DestinationPano = pano;
}

// Clears the spots that lead to `pano`; true when there was one.
template <class Spot>
bool ClearSpots(const std::vector<std::shared_ptr<Spot>>& spots, const PanoramicContent* pano) {
  bool any = false;
  for (auto& spot : spots)
    if (spot && spot->DestinationPano.lock().get() == pano) {
      spot->DestinationPano.reset();
      any = true;
    }
  return any;
}

}  // namespace

PanoConstellation::PanoConstellation(List<Warp> warps, List<TransparentSpot> transparentSpots,
                                     List<DepthmapTransparentSpot> depthmapTransparentSpots,
                                     List<TransparentPublicSpot> transparentPublicSpots)
    : m_warps(OrEmpty(std::move(warps))),
      m_transparentSpots(OrEmpty(std::move(transparentSpots))),
      m_depthtransparentSpots(OrEmpty(std::move(depthmapTransparentSpots))),
      m_transparentPublicSpots(OrEmpty(std::move(transparentPublicSpots))) {}

void PanoConstellation::Setup(const std::vector<std::shared_ptr<PanoramicContent>>& panoramics) {
  for (auto& pano : panoramics) {
    if (!pano) continue;
    for (auto& warp : *m_warps) {
      if (!warp || warp->DestinationId != pano->Id()) continue;
      // Two warps to the same id share one entry, and a later pano object with that id takes over
      // the entry instead of adding another.
      auto same = std::find_if(m_connectedPanoramics.begin(), m_connectedPanoramics.end(), [&](auto& entry) {
        auto connected = entry.lock();
        return connected && connected->Id() == pano->Id();
      });
      if (same != m_connectedPanoramics.end())
        *same = pano;
      else
        m_connectedPanoramics.push_back(pano);
      warp->DestinationPanoramic = pano;
    }
    // Spots get their destination but add nothing to m_connectedPanoramics, which follows warps
    // only.
    ResolveSpots(*m_transparentSpots, pano);
    ResolveSpots(*m_depthtransparentSpots, pano);
    ResolveSpots(*m_transparentPublicSpots, pano);
  }
}

void PanoConstellation::UpdateOnPanoAdded(const std::shared_ptr<PanoramicContent>& addedPanoramic) {
  if (!addedPanoramic) return;
  for (auto& warp : *m_warps) {
    if (!warp || warp->DestinationId != addedPanoramic->Id()) continue;
    warp->DestinationPanoramic = addedPanoramic;
    m_connectedPanoramics.push_back(addedPanoramic);
    // Raised after the link and the list are written, so a handler finds this warp resolved; later
    // warps to the same pano may still be waiting their turn.
    E_OnUpdated();
  }
}

void PanoConstellation::UpdateOnPanoRemoved(const std::shared_ptr<PanoramicContent>& removedPanoramic) {
  if (!removedPanoramic) return;
  const PanoramicContent* removed = removedPanoramic.get();
  bool changed = false;
  for (auto& warp : *m_warps)
    if (warp && warp->DestinationPanoramic.lock().get() == removed) {
      warp->DestinationPanoramic.reset();
      changed = true;
    }
  // The |= operator evaluates its right side even when changed is already true; with || the
  // remaining lists would not be cleared.
  changed |= ClearSpots(*m_transparentSpots, removed);
  changed |= ClearSpots(*m_depthtransparentSpots, removed);
  changed |= ClearSpots(*m_transparentPublicSpots, removed);
  const auto before = m_connectedPanoramics.size();
  std::erase_if(m_connectedPanoramics, [&](auto& entry) { return entry.lock().get() == removed; });
  changed |= m_connectedPanoramics.size() != before;
  if (changed) E_OnUpdated();
}

int PanoConstellation::IndexOf(const WarpPtr& warp) const {
  // Finds the warp by pointer, so another Warp object with equal fields gives -1.
  auto it = std::find(m_warps->begin(), m_warps->end(), warp);
  return it == m_warps->end() ? -1 : static_cast<int>(it - m_warps->begin());
}

void PanoConstellation::CopyTo(std::vector<WarpPtr>& array, size_t arrayIndex) const {
  // The first test keeps the unsigned subtraction from wrapping. With 5 slots and 2 warps, index 3
  // fits, while index 4 leaves one slot and throws.
  if (arrayIndex > array.size() || array.size() - arrayIndex < m_warps->size())
    throw std::out_of_range("Destination array is not long enough to copy all the items in the collection.");
  std::copy(m_warps->begin(), m_warps->end(), array.begin() + static_cast<std::ptrdiff_t>(arrayIndex));
}

}  // namespace Varnok::Pano
