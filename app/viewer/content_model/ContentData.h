#pragma once
// A media file record: where the file is and whether it is loaded. Base of the picture
// records (and of the video file of a video pano). Main thread only.
#include <string>

#include "records/content_model/FileSource.h"
#include "viewer/content_model/LoadState.h"

namespace Varnok::Pano {

class ContentData {
 public:
  // Every member empty or zero.
  ContentData() = default;
  // FileName is the file-name part of contentPath, extension included.
  ContentData(const std::string& contentPath, Varnok::Pano::FileSource fileSource, std::string mime);
  virtual ~ContentData() = default;

  const std::string& FileName() const { return _fileName; }

  std::string Mime;  // "image/jpeg" for most pictures; "image/png" and "image/gif" are singled out
  std::string FilePath;  // full path (Local) or asset path (Resources)
  Varnok::Pano::FileSource FileSource = Varnok::Pano::FileSource::Local;
  Varnok::Pano::LoadState LoadState = Varnok::Pano::LoadState::NotLoaded;

  // "FileName: {0} \nFilePath: {1}\nMime: {2}\nLoadingState: {3}".
  virtual std::string ToString() const;

 protected:
  std::string _fileName;
};

}  // namespace Varnok::Pano
