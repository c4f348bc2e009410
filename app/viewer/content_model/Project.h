#pragma once
// A project: a portal folder of galleries (and sub-projects), shown as a tile with the
// thumbnail of its first gallery. Portal projects are predefined (not removable).
#include <map>
#include <memory>
#include <string>

#include "viewer/content_model/ViewableContent.h"

class RemoteProject;
class RemoteCustomSettings;

namespace Varnok::Pano {

class Project : public ViewableContent {
 public:
  Project() = default;
  Project(std::shared_ptr<RemoteProject> remoteProject, std::shared_ptr<Picture> thumbnail);

  std::string ThumbnailTimestamp;
  std::shared_ptr<RemoteCustomSettings> CustomSettingsInfo;
  bool CustomContentComplete = false;
  std::shared_ptr<RemoteProject> projectDTO;  // the record last applied; never written to a file

  Varnok::Pano::ViewableType ViewableType() const override { return Varnok::Pano::ViewableType::Project; }
  void SetViewableType(Varnok::Pano::ViewableType) override {}

  // Tile, the built-in "defaultProjectThumbnail", thumbnail load, tile configured.
  void Setup();
  // Applies a newer record: gallery id -> true for galleries new to the project, false for
  // galleries it lost.
  std::map<std::string, bool> Update(std::shared_ptr<RemoteProject> remoteProject);
  std::map<std::string, bool> RefreshGalleries(const RemoteProject& updated) const;
  // The first gallery's cached thumbnail, when there is one; then the tile is deactivated
  // and reactivated.
  void ForceRefreshThumbnail();

  static constexpr const char* kDefaultThumbnail = "defaultProjectThumbnail";
};

// Nothing creates it.
class ProjectDownloader {
 public:
  ProjectDownloader() = default;
};

}  // namespace Varnok::Pano
