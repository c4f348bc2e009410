/*
 * Maps a portal project to JSON; both child lists go through setters, so reading a tree also links
 * each child to its parent.
 */
#include "records/Remote/RemoteProject.h"

using namespace engine::json;

void RemoteProject::SetGalleries(const RemoteList<std::shared_ptr<RemoteGallery>>& galleries) {
  // The items are shared pointers, so the stamp lands on the gallery records themselves; a null
  // entry is passed over.
  for (auto& g : Items(galleries))
    if (g) g->ParentId = Id;
  _galleries = galleries;
}

void RemoteProject::SetProjects(const RemoteList<std::shared_ptr<RemoteProject>>& projects) {
  // Sub-projects are already read when their list arrives, so this stamp replaces a ParentId given
  // in their own text.
  for (auto& p : Items(projects))
    if (p) p->ParentId = Id;
  _projects = projects;
}

const MemberTable<RemoteProject>& RemoteProject::JsonTable() {
  using R = RemoteProject;
  static const auto t = MemberTable<R>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Property("Galleries", &R::Galleries, &R::SetGalleries)
                            .Property("Projects", &R::Projects, &R::SetProjects)
                            .Field("ThumbnailId", &R::ThumbnailId)
                            .Field("ThumbnailTimestamp", &R::ThumbnailTimestamp)
                            .Field("ParentId", &R::ParentId)
                            .Field("CustomSettings", &R::CustomSettings);
  return t;
}
