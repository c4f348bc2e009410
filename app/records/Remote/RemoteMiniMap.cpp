/*
 * Lists the floor plan's JSON keys on top of the base record's Id and Name. The marker lists are
 * optional, so a null leaves none and not an empty list.
 */
#include "records/Remote/RemoteMiniMap.h"

using namespace engine::json;

const MemberTable<RemoteMiniMap>& RemoteMiniMap::JsonTable() {
  using R = RemoteMiniMap;
  static const auto t = MemberTable<R>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Field("OrigId", &R::OrigId)
                            .Field("Content", &R::Content)
                            .Field("Warps", &R::Warps)
                            .Field("InfoSpots", &R::InfoSpots)
                            .Field("MediaSpots", &R::MediaSpots);
  return t;
}
