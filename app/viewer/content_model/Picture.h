#pragma once
// A picture of the content model (pano images and depth maps, thumbnails, image spots,
// animation frames, floor plans). Only the texture loader fills and empties its textures;
// its LoadingState is written by the pano load and unload processes.
//
// JSON form (the local pano list): the public members under their own names; Texture and
// Textures are left out, FileName is written but not read back. A picture read back keeps
// the one-entry texture array of the empty constructor until a tiled load replaces it.
#include <string>

#include "engine/Json.h"
#include "viewer/content_model/LoadingState.h"
#include "viewer/content_model/PictureData.h"

namespace Varnok::Pano {

class Picture : public PictureData {
 public:
  Picture() = default;
  // Id is the file name without its extension.
  Picture(const std::string& texturePath, Varnok::Pano::FileSource fileSource, std::string mime, int32_t tilesCols,
          int32_t tilesRows);

  std::string Id;
  // The file's last-write time as text; empty until UpdateLastModDate.
  std::string LastModDate;
  Varnok::Pano::LoadingState LoadingState = Varnok::Pano::LoadingState::NotLoaded;

  // False unless Local; for a Local picture true when the file is gone, or when its
  // last-write time differs from LastModDate (never set counts as modified).
  bool HasBeenModified() const;
  // Local pictures only: LastModDate = the file's last-write time (local time) as text.
  void UpdateLastModDate();

  // FilePath.
  std::string ToString() const override;

  static const engine::json::MemberTable<Picture>& JsonTable();
};

}  // namespace Varnok::Pano
