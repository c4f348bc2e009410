#pragma once
// A gallery's floor plan as the portal sends it: its picture and the markers on it.
#include <memory>
#include <string>

#include "records/Remote/ContentInfo.h"
#include "records/Remote/RemoteInfoSpot.h"
#include "records/Remote/RemoteMediaSpot.h"
#include "records/Remote/RemoteObject.h"
#include "records/Remote/RemoteWarp.h"

class RemoteMiniMap : public RemoteObject {
 public:
  std::string OrigId;
  ContentInfo Content;  // the floor-plan picture
  RemoteList<RemoteWarp> Warps;
  RemoteList<RemoteInfoSpot> InfoSpots;
  RemoteList<std::shared_ptr<RemoteMediaSpot>> MediaSpots;

  static const engine::json::MemberTable<RemoteMiniMap>& JsonTable();
};
