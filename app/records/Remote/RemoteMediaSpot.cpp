/*
 * Carries a media spot between JSON and memory; the type goes through SetType and Type, so the
 * document holds the enum's member name and not a number.
 */
#include "records/Remote/RemoteMediaSpot.h"

using namespace engine::json;

std::string RemoteMediaSpot::Type() const { return EnumName(SpotType); }

void RemoteMediaSpot::SetType(const std::string& name) {
  if (name.empty()) {
    SpotType = MediaSpotType::UNKNOWN;
    return;
  }
  auto parsed = ParseEnum<MediaSpotType>(name, false);
  // Thrown before SpotType is assigned, so a failed call leaves the earlier value in place.
  if (!parsed) throw FormatError("unknown MediaSpotType");
  SpotType = *parsed;
}

const MemberTable<RemoteMediaSpot>& RemoteMediaSpot::JsonTable() {
  using R = RemoteMediaSpot;
  static const auto t = MemberTable<R>(NullResets())
                            .Base(RemoteObject::JsonTable())
                            .Field("Longitude", &R::Longitude)
                            .Field("Latitude", &R::Latitude)
                            .Field("Content", &R::Content)
                            .Field("Hyperlink", &R::Hyperlink)
                            .Property("Type", &R::Type, &R::SetType);
  return t;
}
