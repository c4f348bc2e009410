/*
 * Builds, on first use, the one shared table that maps a tour's branding record to its JSON keys.
 */
#include "records/Remote/RemoteSplashCustomContentInfo.h"

using namespace engine::json;

const MemberTable<RemoteSplashCustomContentInfo>& RemoteSplashCustomContentInfo::JsonTable() {
  using R = RemoteSplashCustomContentInfo;
  // The five file entries are optional, so they depart from the table's NullResets: a null is
  // skipped on reading, and an entry without a value is left out on writing.
  const Options file = NullSkipped() | OmitNull();
  static const auto t = MemberTable<R>(NullResets())
                            .Field("tourId", &R::tourId)
                            .Field("ContentUrl", &R::ContentUrl)
                            .Field("Timestamp", &R::Timestamp)
                            .Field("Logo", &R::Logo, file)
                            .Field("SplashScreen", &R::SplashScreen, file)
                            .Field("SplashScreenPortrait", &R::SplashScreenPortrait, file)
                            .Field("LandingPano", &R::LandingPano, file)
                            .Field("Watermark", &R::Watermark, file);
  return t;
}
