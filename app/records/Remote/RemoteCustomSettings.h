#pragma once
// Branding of a gallery, a project or the user's profile (also the whole of
// "profileInfo.json"). Each branding file is optional: absent means no such file, and an
// absent file is left out when written.
#include <memory>
#include <optional>
#include <string>

#include "records/Remote/ContentInfo.h"
#include "engine/Json.h"

// Two switches carried with the branding; nothing in the viewer depends on them.
struct ViewerSettings {
  std::optional<bool> HeatmapActivated;
  std::optional<bool> AnalyticsNativeActivated;

  static const engine::json::MemberTable<ViewerSettings>& JsonTable();
};

class RemoteCustomSettings {
 public:
  std::string Id;
  std::string ContentUrl;
  std::string Timestamp;
  std::shared_ptr<::ViewerSettings> ViewerSettings;  // key "ViewerSetting"
  std::optional<ContentInfo> ImageSpot;
  std::optional<ContentInfo> InfoSpot;
  std::optional<ContentInfo> Warp;
  std::optional<ContentInfo> Warp2;
  std::optional<ContentInfo> FloorplanSpot;
  std::optional<ContentInfo> VideoSpot;
  std::optional<ContentInfo> Logo;
  std::optional<ContentInfo> SplashScreen;
  std::optional<ContentInfo> SplashScreenPortrait;
  std::optional<ContentInfo> LandingPano;
  std::optional<ContentInfo> Watermark;

  // Member by member: file records copied, the ViewerSettings record shared.
  std::shared_ptr<RemoteCustomSettings> Clone() const { return std::make_shared<RemoteCustomSettings>(*this); }

  static const engine::json::MemberTable<RemoteCustomSettings>& JsonTable();
};
