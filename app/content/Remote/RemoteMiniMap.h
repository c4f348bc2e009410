#pragma once
// A gallery's floor plan as the portal sends it: its picture and the markers on it.
#include <memory>
#include <string>

#include "content/Remote/ContentInfo.h"
#include "content/Remote/RemoteInfoSpot.h"
#include "content/Remote/RemoteMediaSpot.h"
#include "content/Remote/RemoteObject.h"
#include "content/Remote/RemoteWarp.h"

class RemoteMiniMap : public RemoteObject {
 public:
  std::string OrigId;
  ContentInfo Content;  // the floor-plan picture
  RemoteList<RemoteWarp> Warps;
  RemoteList<RemoteInfoSpot> InfoSpots;
  RemoteList<std::shared_ptr<RemoteMediaSpot>> MediaSpots;

  static const engine::json::MemberTable<RemoteMiniMap>& JsonTable();
};
