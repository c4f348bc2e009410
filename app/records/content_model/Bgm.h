#pragma once
// One background-music track of a gallery or pano: the local file and how it plays.
// Clip is the decoded sound, filled by the music loaders (none until then); it moves to a
// later playlist's record of the same file so a shared track is decoded once.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "records/content_model/FileSource.h"

class RemoteBgm;

namespace engine::audio {
class AudioClip;
}

namespace Varnok::Pano {

class Bgm {
 public:
  // The equality of tracks: name, file, source, volume, fade and loop count (not the id,
  // the play-early switch or the clip).
  struct Comparer {
    bool Equals(const Bgm& a, const Bgm& b) const;
    int32_t GetHashCode(const Bgm& bgm) const;
    // Same length, pairwise equal in order.
    bool Equals(const std::vector<Bgm>& a, const std::vector<Bgm>& b) const;
  };
  static const Comparer BaseComparer;

  Bgm() = default;
  // Id, name, volume, fade duration, loop count and play-early switch of the record; the
  // file path as given; a local file.
  Bgm(const RemoteBgm& remoteBgm, std::string filePath);

  std::string ToString() const { return "BGM: " + Name; }

  std::string Id;
  std::string Name;
  std::string FilePath;
  Varnok::Pano::FileSource FileSource = Varnok::Pano::FileSource::Local;
  float Volume = 0;
  float FadeDuration = 0;
  int32_t LoopCount = 0;  // repeats after the first play; -1 repeats endlessly
  bool PlayEarly = false;
  std::shared_ptr<engine::audio::AudioClip> Clip;
};

}  // namespace Varnok::Pano
