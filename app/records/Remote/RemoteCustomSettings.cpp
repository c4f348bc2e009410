/*
 * Builds the JSON tables for a branding record and for the two viewer switches nested in it. Both
 * tables are made on first use and live as long as the program.
 */
#include "records/Remote/RemoteCustomSettings.h"

using namespace engine::json;

const MemberTable<ViewerSettings>& ViewerSettings::JsonTable() {
  // Both switches are optional, so "not given" stays distinct from false; OmitNull keeps an unset
  // switch out of the written text.
  static const auto t = MemberTable<ViewerSettings>(NullSkipped() | OmitNull())
                            .Field("HeatmapActivated", &ViewerSettings::HeatmapActivated)
                            .Field("AnalyticsNativeActivated", &ViewerSettings::AnalyticsNativeActivated);
  return t;
}

const MemberTable<RemoteCustomSettings>& RemoteCustomSettings::JsonTable() {
  using R = RemoteCustomSettings;
  // These options go with each optional part below. Id, ContentUrl and Timestamp are listed
  // without them and follow the table's own NullResets, so a new branding file needs this argument
  // too.
  const Options file = NullSkipped() | OmitNull();
  static const auto t = MemberTable<R>(NullResets())
                            .Field("Id", &R::Id)
                            .Field("ContentUrl", &R::ContentUrl)
                            .Field("Timestamp", &R::Timestamp)
                            .Field("ViewerSetting", &R::ViewerSettings, file)
                            .Field("ImageSpot", &R::ImageSpot, file)
                            .Field("InfoSpot", &R::InfoSpot, file)
                            .Field("Warp", &R::Warp, file)
                            .Field("Warp2", &R::Warp2, file)
                            .Field("FloorplanSpot", &R::FloorplanSpot, file)
                            .Field("VideoSpot", &R::VideoSpot, file)
                            .Field("Logo", &R::Logo, file)
                            .Field("SplashScreen", &R::SplashScreen, file)
                            .Field("SplashScreenPortrait", &R::SplashScreenPortrait, file)
                            .Field("LandingPano", &R::LandingPano, file)
                            .Field("Watermark", &R::Watermark, file);
  return t;
}
