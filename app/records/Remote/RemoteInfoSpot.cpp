/*
 * Turns a portal info spot into the scene's own record and lists the JSON keys that fill it.
 */
#include "records/Remote/RemoteInfoSpot.h"

#include "records/SceneObject/InfoSpot.h"

using namespace engine::json;

std::shared_ptr<InfoSpot> RemoteInfoSpot::ToInfoSpot() const {
  // Members not assigned below keep the defaults of a newly built InfoSpot.
  auto spot = std::make_shared<InfoSpot>();
  spot->Id = Id;
  spot->Title = Title;
  spot->Description = Description;
  spot->Longitude = Longitude;
  spot->Latitude = Latitude;
  return spot;
}

const MemberTable<RemoteInfoSpot>& RemoteInfoSpot::JsonTable() {
  using R = RemoteInfoSpot;
  // Built once on the first call; callers share it by reference.
  static const auto t = MemberTable<R>(NullResets())
                            .Field("Id", &R::Id)
                            .Field("Longitude", &R::Longitude)
                            .Field("Latitude", &R::Latitude)
                            .Field("Title", &R::Title)
                            .Field("Description", &R::Description);
  return t;
}
