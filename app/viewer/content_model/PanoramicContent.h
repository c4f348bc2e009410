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
#include <cstddef>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/Delegate.h"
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

// A panoramic's warps and transparent spots together with the panos they lead to.
//
// Warps and spots arrive with destination ids only. Setup resolves them against a sequence
// of panos (no event); while the pano is in a pano library, UpdateOnPanoAdded and
// UpdateOnPanoRemoved keep them current and raise E_OnUpdated. The constellation holds the
// pano's own list objects: a warp resolved here is the pano's warp. Destinations are held
// weakly, so panos that lead to each other do not keep each other alive.
//
// Seen from outside, the constellation is a read-only list of the warps; the modifying
// list operations throw std::logic_error and change nothing. Main thread only.
class PanoConstellation {
 public:
  template <class T>
  using List = std::shared_ptr<std::vector<std::shared_ptr<T>>>;
  using WarpPtr = std::shared_ptr<Warp>;

  // A missing list is replaced by a new empty one.
  PanoConstellation(List<Warp> warps, List<TransparentSpot> transparentSpots,
                    List<DepthmapTransparentSpot> depthmapTransparentSpots,
                    List<TransparentPublicSpot> transparentPublicSpots);

  engine::Delegate<void()> E_OnUpdated;

  const std::vector<WarpPtr>& Warps() const { return *m_warps; }
  const std::vector<std::shared_ptr<TransparentSpot>>& TransparentSpots() const { return *m_transparentSpots; }
  const std::vector<std::shared_ptr<DepthmapTransparentSpot>>& DepthmapTransparentSpots() const {
    return *m_depthtransparentSpots;
  }
  const std::vector<std::shared_ptr<TransparentPublicSpot>>& TransparentPublicSpots() const {
    return *m_transparentPublicSpots;
  }
  // The destination panos found so far (a pano reached by two added warps is listed twice).
  const std::vector<std::weak_ptr<PanoramicContent>>& ConnectedPanoramics() const { return m_connectedPanoramics; }

  // For each pano in order: warps whose destination id is its id lead to it (the connected
  // list holds one entry per destination id, the latest copy), then the transparent,
  // depth-map and public spots likewise.
  void Setup(const std::vector<std::shared_ptr<PanoramicContent>>& panoramics);
  // Every warp to the added pano leads to it, is listed once more as connected and raises
  // E_OnUpdated once. Transparent spots are not touched.
  void UpdateOnPanoAdded(const std::shared_ptr<PanoramicContent>& addedPanoramic);
  // Every warp and every transparent spot that led to the removed pano loses it, and every
  // entry of it leaves the connected list; E_OnUpdated is raised once when anything led
  // to it.
  void UpdateOnPanoRemoved(const std::shared_ptr<PanoramicContent>& removedPanoramic);

  // Read-only list of the warps.
  const WarpPtr& Item(size_t index) const { return m_warps->at(index); }
  const WarpPtr& operator[](size_t index) const { return Item(index); }
  size_t Count() const { return m_warps->size(); }
  // -1 when absent.
  int IndexOf(const WarpPtr& warp) const;
  bool Contains(const WarpPtr& warp) const { return IndexOf(warp) >= 0; }
  // Copies the warps into array from arrayIndex on; throws std::out_of_range when they do
  // not fit.
  void CopyTo(std::vector<WarpPtr>& array, size_t arrayIndex) const;
  std::vector<WarpPtr>::const_iterator begin() const { return m_warps->begin(); }
  std::vector<WarpPtr>::const_iterator end() const { return m_warps->end(); }
  const std::vector<std::shared_ptr<TransparentSpot>>& GetTransparentEnumerator() const { return *m_transparentSpots; }

  static constexpr const char* kReadOnlyMessage = "Only output operations are available on PanoConstellation";
  [[noreturn]] void SetItem(size_t, const WarpPtr&) { ThrowReadOnly(); }
  [[noreturn]] void Insert(size_t, const WarpPtr&) { ThrowReadOnly(); }
  [[noreturn]] void RemoveAt(size_t) { ThrowReadOnly(); }
  [[noreturn]] void Add(const WarpPtr&) { ThrowReadOnly(); }
  [[noreturn]] void Clear() { ThrowReadOnly(); }
  [[noreturn]] bool Remove(const WarpPtr&) { ThrowReadOnly(); }

 private:
  [[noreturn]] static void ThrowReadOnly() { throw std::logic_error(kReadOnlyMessage); }

  List<Warp> m_warps;
  List<TransparentSpot> m_transparentSpots;
  List<DepthmapTransparentSpot> m_depthtransparentSpots;
  List<TransparentPublicSpot> m_transparentPublicSpots;
  std::vector<std::weak_ptr<PanoramicContent>> m_connectedPanoramics;
};

}  // namespace Varnok::Pano
