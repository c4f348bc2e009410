/*
 * Builds a track from its remote record and compares tracks by value. `Equals` and `GetHashCode`
 * read the same six fields and must change together, or equal tracks could hash differently. The
 * list comparison applies the track comparison pair by pair.
 */
#include "records/content_model/Bgm.h"

#include <functional>

#include "records/Remote/RemoteBgm.h"

namespace Varnok::Pano {

const Bgm::Comparer Bgm::BaseComparer{};

Bgm::Bgm(const RemoteBgm& remoteBgm, std::string filePath)
    : Id(remoteBgm.Id),
      Name(remoteBgm.Name),
      FilePath(std::move(filePath)),
      Volume(remoteBgm.Volume),
      FadeDuration(remoteBgm.FadeDuration),
      LoopCount(remoteBgm.LoopCount),
      PlayEarly(remoteBgm.PlayEarly) {}

bool Bgm::Comparer::Equals(const Bgm& a, const Bgm& b) const {
  return a.Name == b.Name && a.FilePath == b.FilePath && a.FileSource == b.FileSource && a.Volume == b.Volume &&
         a.FadeDuration == b.FadeDuration && a.LoopCount == b.LoopCount;
}

int32_t Bgm::Comparer::GetHashCode(const Bgm& bgm) const {
  uint32_t hash = 17;
  // Only the low 32 bits of each hash count, and the unsigned arithmetic wraps instead of
  // overflowing; the first step gives 17 * 23 = 391 plus the name's hash.
  auto mix = [&hash](size_t h) { hash = hash * 23u + static_cast<uint32_t>(h); };
  mix(std::hash<std::string>{}(bgm.Name));
  mix(std::hash<std::string>{}(bgm.FilePath));
  mix(static_cast<size_t>(bgm.FileSource));
  mix(std::hash<float>{}(bgm.Volume));
  mix(std::hash<float>{}(bgm.FadeDuration));
  mix(static_cast<size_t>(static_cast<uint32_t>(bgm.LoopCount)));
  return static_cast<int32_t>(hash);
}

bool Bgm::Comparer::Equals(const std::vector<Bgm>& a, const std::vector<Bgm>& b) const {
  // Comparing sizes first keeps `b[i]` in range below.
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (!Equals(a[i], b[i])) return false;
  return true;
}

}  // namespace Varnok::Pano
