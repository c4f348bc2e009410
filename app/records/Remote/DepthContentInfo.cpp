/*
 * Builds the JSON member tables for the three depth-map records. Each table ties a text key to a
 * member through a member pointer, so the key strings fix the document format while the C++ names
 * stay free to change. A member that is missing from its table takes no part in reading or
 * writing.
 */
#include "records/Remote/DepthContentInfo.h"

using namespace engine::json;

const MemberTable<DepthmapContentSettings>& DepthmapContentSettings::JsonTable() {
  using R = DepthmapContentSettings;
  // The function-local static is built on the first call, and later calls return the same table by
  // reference.
  static const auto t = MemberTable<R>(NullResets())
                            .Field("MinDisplacement", &R::MinDisplacement)
                            .Field("MaxDisplacement", &R::MaxDisplacement)
                            .Field("Scale", &R::Scale);
  return t;
}

const MemberTable<DepthContentInfo>& DepthContentInfo::JsonTable() {
  using R = DepthContentInfo;
  static const auto t = MemberTable<R>(NullResets())
                            .Field("OrigId", &R::OrigId)
                            .Field("Timestamp", &R::Timestamp)
                            .Field("Content", &R::Content)
                            .Field("AppSettings", &R::AppSettings);
  return t;
}

const MemberTable<DepthmapSettingsOverrideInfo>& DepthmapSettingsOverrideInfo::JsonTable() {
  using R = DepthmapSettingsOverrideInfo;
  // These keys start in lower case, unlike those of the two tables above.
  static const auto t = MemberTable<R>(NullResets())
                            .Field("galleryId", &R::galleryId)
                            .Field("panoId", &R::panoId)
                            .Field("settings", &R::settings);
  return t;
}
