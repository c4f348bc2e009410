#pragma once
// Loading music clips.
//
// BgmLoader loads one track's clip: a Resources track from the app asset at its path, a
// Local track from its file; both are decoded on a worker thread (FFmpeg), so Load returns
// at once and reports on a later frame. A missing file or a Remote track (nothing on the
// device) reports failure at once. While one track loads a further Load is ignored.
//
// BgmPlaylistLoader loads a playlist: clips of the previous playlist move to the new
// tracks of the same file path, the others are released, the rest are loaded one after
// another. A track that fails is left out; the playlist fails only when none loaded. The
// loaded playlist is ordered: tracks kept from the previous playlist (in its order), then
// the newly loaded ones (in the new list's order). Main thread only.
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <vector>

#include "engine/Object.h"
#include "records/content_model/Bgm.h"

namespace Varnok {

using Pano::Bgm;

class BgmLoader : public engine::Component {
 public:
  std::function<void(const Bgm&)> E_LoadingSucceeded;
  std::function<void(const Bgm&)> E_LoadingFailed;

  // Throws std::invalid_argument ("bgm") for a missing track when not loading.
  void Load(const Bgm* bgm);
  bool IsLoading() const { return m_isLoading; }

 private:
  void Report(const Bgm& bgm);
  bool m_isLoading = false;
  Bgm m_bgmBeingLoaded;
  uint64_t m_serial = 0;
};

class BgmPlaylistLoader : public engine::Component {
 public:
  std::function<void(const std::vector<Bgm>&)> E_LoadingSucceeded;
  std::function<void()> E_LoadingFailed;

  // Ignored while loading; throws std::invalid_argument ("playlist") for an empty list.
  void Load(const std::vector<Bgm>& playlist);
  bool IsLoading() const { return m_isLoading; }
  // The last loaded playlist (its clips are in memory).
  const std::vector<Bgm>& PreviousPlaylist() const { return m_previousBgmPlaylist; }

  void Awake() override;

 private:
  void LoadNext();
  void Finish();
  std::shared_ptr<BgmLoader> m_bgmLoader;
  std::deque<Bgm> m_loadQueue;
  bool m_isLoading = false;
  std::vector<Bgm> m_previousBgmPlaylist;
  std::vector<Bgm> m_loadedBgmPlaylist;
  std::vector<Bgm> m_bgmsToUnload;
};

}  // namespace Varnok
