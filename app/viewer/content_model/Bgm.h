#pragma once
// One background-music track of a gallery or pano: the local file and how it plays.
#include <cstdint>
#include <memory>
#include <string>

#include "viewer/content_model/FileSource.h"

class RemoteBgm;

namespace Varnok::Pano {

class Bgm {
 public:
  Bgm() = default;
  // Id, name, volume, fade duration, loop count and play-early switch of the record; the
  // file path as given.
  Bgm(const RemoteBgm& remoteBgm, std::string filePath);

  std::string Id;
  std::string Name;
  std::string FilePath;
  Varnok::Pano::FileSource FileSource = Varnok::Pano::FileSource::Local;
  float Volume = 0;
  float FadeDuration = 0;
  int32_t LoopCount = -1;  // -1 plays endlessly
  bool PlayEarly = false;
};

}  // namespace Varnok::Pano
