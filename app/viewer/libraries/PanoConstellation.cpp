/*
 * Links warps and spots to panoramics by destination id and undoes the links when a pano goes.
 * Setup resolves a whole list at once, UpdateOnPanoAdded follows single additions for the warps,
 * and UpdateOnPanoRemoved clears whatever led to the pano. Links and the connected list are weak,
 * so they do not keep a pano alive. Linking compares ids, while unlinking compares objects.
 */
#include "viewer/libraries/PanoConstellation.h"

#include <algorithm>

#include "viewer/content_model/PanoramicContent.h"

namespace Varnok::Pano {

namespace {

template <class T>
PanoConstellation::List<T> OrEmpty(PanoConstellation::List<T> list) {
  // A null list becomes an empty one, so the other methods can dereference the lists unchecked; a
  // given list stays shared with the caller.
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
  // Spots are compared by address, so those leading to another pano with the same id stay linked.
  // An expired link locks to null and cannot equal a live pano.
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
      // Keeps one entry per id here: two warps to "p1" leave one, and running again with a rebuilt
      // "p1" overwrites it with the new object.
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
    // Raised after the link and the entry are in place, so handlers see both.
    E_OnUpdated();
  }
}

void PanoConstellation::UpdateOnPanoRemoved(const std::shared_ptr<PanoramicContent>& removedPanoramic) {
  if (!removedPanoramic) return;
  const PanoramicContent* removed = removedPanoramic.get();
  // Collects every change so that handlers run at most once, after all links are cleared.
  bool changed = false;
  for (auto& warp : *m_warps)
    if (warp && warp->DestinationPanoramic.lock().get() == removed) {
      warp->DestinationPanoramic.reset();
      changed = true;
    }
  changed |= ClearSpots(*m_transparentSpots, removed);
  changed |= ClearSpots(*m_depthtransparentSpots, removed);
  changed |= ClearSpots(*m_transparentPublicSpots, removed);
  const auto before = m_connectedPanoramics.size();
  std::erase_if(m_connectedPanoramics, [&](auto& entry) { return entry.lock().get() == removed; });
  changed |= m_connectedPanoramics.size() != before;
  if (changed) E_OnUpdated();
}

int PanoConstellation::IndexOf(const WarpPtr& warp) const {
  auto it = std::find(m_warps->begin(), m_warps->end(), warp);
  return it == m_warps->end() ? -1 : static_cast<int>(it - m_warps->begin());
}

void PanoConstellation::CopyTo(std::vector<WarpPtr>& array, size_t arrayIndex) const {
  // The first test keeps the unsigned subtraction from wrapping. With 3 warps and an array of 5,
  // index 2 fits exactly and index 3 throws, as 5 - 3 leaves 2; the array is never grown.
  if (arrayIndex > array.size() || array.size() - arrayIndex < m_warps->size())
    throw std::out_of_range("Destination array is not long enough to copy all the items in the collection.");
  std::copy(m_warps->begin(), m_warps->end(), array.begin() + static_cast<std::ptrdiff_t>(arrayIndex));
}

}  // namespace Varnok::Pano
