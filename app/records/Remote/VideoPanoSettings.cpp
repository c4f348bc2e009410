/*
 * Builds, on first use, the one shared table that maps the three optional playback settings to
 * their JSON keys.
 */
#include "records/Remote/VideoPanoSettings.h"

using namespace engine::json;

const MemberTable<VideoPanoSettings>& VideoPanoSettings::JsonTable() {
  using R = VideoPanoSettings;
  static const auto t = MemberTable<R>(NullResets())
                            .Field("Loop", &R::Loop)
                            .Field("Destination", &R::Destination)
                            .Field("Delay", &R::Delay);
  return t;
}
