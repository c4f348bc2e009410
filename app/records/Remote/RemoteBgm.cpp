/*
 * Gives a music track its JSON table, built once and shared by every caller.
 */
#include "records/Remote/RemoteBgm.h"

using namespace engine::json;

const MemberTable<RemoteBgm>& RemoteBgm::JsonTable() {
  // Base brings in the members of RemoteObject, among them the Id by which tracks are found, so
  // only the track's own members follow.
  static const auto t = MemberTable<RemoteBgm>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Field("ContentId", &RemoteBgm::ContentId)
                            .Field("Timestamp", &RemoteBgm::Timestamp)
                            .Field("Volume", &RemoteBgm::Volume)
                            .Field("FadeDuration", &RemoteBgm::FadeDuration)
                            .Field("PlayEarly", &RemoteBgm::PlayEarly)
                            .Field("LoopCount", &RemoteBgm::LoopCount)
                            .Field("Content", &RemoteBgm::Content);
  return t;
}
