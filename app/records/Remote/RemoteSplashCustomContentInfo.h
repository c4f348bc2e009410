#pragma once
// The branding of a tour opened by a link: taken from the linked project's or gallery's
// branding record.
#include <optional>
#include <string>

#include "records/Remote/ContentInfo.h"

struct RemoteSplashCustomContentInfo {
  std::string tourId;
  std::string ContentUrl;
  std::string Timestamp;
  std::optional<ContentInfo> Logo;
  std::optional<ContentInfo> SplashScreen;  // always empty when made from a gallery document
  std::optional<ContentInfo> SplashScreenPortrait;
  std::optional<ContentInfo> LandingPano;
  std::optional<ContentInfo> Watermark;

  static const engine::json::MemberTable<RemoteSplashCustomContentInfo>& JsonTable();
};
