#pragma once
// A project as the portal sends it: a tree of sub-projects and galleries. Assigning
// "Galleries" or "Projects" stamps each listed record's ParentId with this project's Id as
// read so far, so a list that comes before "Id" in the text stamps an empty id.
#include <memory>
#include <string>

#include "content/Remote/RemoteCustomSettings.h"
#include "content/Remote/RemoteGallery.h"
#include "content/Remote/RemoteObject.h"

class RemoteProject : public RemoteObject {
 public:
  std::string ThumbnailId;
  std::string ThumbnailTimestamp;
  std::string ParentId;  // the parent project; cleared for top-level projects by the synchroniser
  std::shared_ptr<RemoteCustomSettings> CustomSettings;

  const RemoteList<std::shared_ptr<RemoteGallery>>& Galleries() const { return _galleries; }
  void SetGalleries(const RemoteList<std::shared_ptr<RemoteGallery>>& galleries);
  const RemoteList<std::shared_ptr<RemoteProject>>& Projects() const { return _projects; }
  void SetProjects(const RemoteList<std::shared_ptr<RemoteProject>>& projects);

  static const engine::json::MemberTable<RemoteProject>& JsonTable();

 private:
  RemoteList<std::shared_ptr<RemoteGallery>> _galleries;
  RemoteList<std::shared_ptr<RemoteProject>> _projects;
};
