#pragma once
// A project as the portal sends it: a tree of sub-projects and galleries. Assigning
// "Galleries" or "Projects" stamps each listed record's ParentId with this project's Id as
// read so far, so a list that comes before "Id" in the text stamps an empty id.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "records/Remote/ContentUpdateInfo.h"
#include "records/Remote/RemoteCustomSettings.h"
#include "records/Remote/RemoteSplashCustomContentInfo.h"
#include "records/Remote/RemoteGallery.h"
#include "records/Remote/RemoteObject.h"

class RemoteProject : public RemoteObject, public std::enable_shared_from_this<RemoteProject> {
 public:
  std::string ThumbnailId;
  std::string ThumbnailTimestamp;
  std::string ParentId;  // the parent project; cleared for top-level projects by the synchroniser
  std::shared_ptr<RemoteCustomSettings> CustomSettings;

  const RemoteList<std::shared_ptr<RemoteGallery>>& Galleries() const { return _galleries; }
  void SetGalleries(const RemoteList<std::shared_ptr<RemoteGallery>>& galleries);
  const RemoteList<std::shared_ptr<RemoteProject>>& Projects() const { return _projects; }
  void SetProjects(const RemoteList<std::shared_ptr<RemoteProject>>& projects);

  // Own galleries, then each sub-project's, depth first.
  std::vector<std::shared_ptr<RemoteGallery>> GetAllGalleriesInHierarchy() const;
  // This project and its sub-projects with a gallery somewhere below them, pre-order.
  std::vector<std::shared_ptr<RemoteProject>> GetAllProjectsWithContentInHierarchy();
  void EmptyParentId() { ParentId.clear(); }
  // ParentId of the own galleries (not those of sub-projects) = Id.
  void FillGalleriesParentID();

  // ---- Branding files in the project folder (parent + Id + "/"); only with a current
  // user, whose profile id is part of the branding address.
  Varnok::ProjectUpdateInfo GetDownloadList(const std::string& projectParentDir) const;
  Varnok::ProjectUpdateInfo UpdateWith(const std::shared_ptr<RemoteCustomSettings>& newCustomSettings,
                                       const std::string& projectParentDir) const;
  // True without branding; false when a branding file is not on disk.
  bool CheckFilesAvailability() const;
  void RemoveCustomContentFiles() const;
  std::optional<RemoteSplashCustomContentInfo> GetSplashInfo() const;

  static const engine::json::MemberTable<RemoteProject>& JsonTable();

 private:
  RemoteList<std::shared_ptr<RemoteGallery>> _galleries;
  RemoteList<std::shared_ptr<RemoteProject>> _projects;
};
