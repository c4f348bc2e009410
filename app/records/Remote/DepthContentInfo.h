#pragma once
// The depth map of a pano: its file (remote name = content id + "-stereo") and the
// depth-map viewer's displacement settings.
#include <memory>
#include <optional>
#include <string>

#include "records/Remote/ContentInfo.h"
#include "engine/Json.h"

struct DepthmapContentSettings {
  std::optional<float> MinDisplacement;
  std::optional<float> MaxDisplacement;
  std::optional<float> Scale;

  static const engine::json::MemberTable<DepthmapContentSettings>& JsonTable();
};

struct DepthContentInfo {
  std::string OrigId;
  std::string Timestamp;
  ContentInfo Content;
  std::shared_ptr<DepthmapContentSettings> AppSettings;

  static const engine::json::MemberTable<DepthContentInfo>& JsonTable();
};

// One entry of "depthOverride.json", written and read by the system only.
struct DepthmapSettingsOverrideInfo {
  std::string galleryId;
  std::string panoId;
  std::shared_ptr<DepthmapContentSettings> settings;

  DepthmapSettingsOverrideInfo() = default;
  DepthmapSettingsOverrideInfo(std::string galleryId, std::string panoId, std::shared_ptr<DepthmapContentSettings> settings)
      : galleryId(std::move(galleryId)), panoId(std::move(panoId)), settings(std::move(settings)) {}

  static const engine::json::MemberTable<DepthmapSettingsOverrideInfo>& JsonTable();
};
