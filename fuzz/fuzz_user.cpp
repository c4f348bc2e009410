// The user record (sign-in answer, stored copy, brand asset, developer file) and the
// branding profile it carries, with the cache folders they name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

#include "FuzzCheck.h"
#include "FuzzFolder.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "engine/Json.h"
#include "engine/Paths.h"
#include "foundation/Directories.h"
#include "records/LoginPlugin/UserInfo.h"
#include "records/Remote/RemoteCustomSettings.h"

namespace {

// A name from the record names a file or folder only inside `folder`.
void CheckInside(const std::string& folder, const std::optional<std::string>& path) {
  if (!path) return;
  fuzz::Check(path->starts_with(folder), "a cache path outside its folder");
  const std::string rest = path->substr(folder.size());
  for (size_t at = 0; at < rest.size();) {
    const size_t end = std::min(rest.find('/', at), rest.size());
    if (end > at) fuzz::Check(engine::paths::IsSafeName(rest.substr(at, end - at)), "a cache path that climbs out of its folder");
    at = end + 1;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  fuzz::DataFolder("user");
  std::shared_ptr<Varnok::UserInfo> user;
  try {
    engine::json::Codec<std::shared_ptr<Varnok::UserInfo>>::Read(engine::json::Parse(text), user, {});
  } catch (const engine::json::FormatError&) {
    return 0;
  }
  if (!user) return 0;
  // What was read is stored and read back unchanged.
  const std::string stored = engine::json::ToText(*user);
  const auto again = engine::json::FromText<Varnok::UserInfo>(stored);
  fuzz::Check(engine::json::ToText(again) == stored, "the stored user record does not read back the same");
  fuzz::Check(engine::json::ToText(*user->Clone()) == stored, "a clone differs from its record");
  // The user's name names the per-user cache folder only as one safe name.
  fuzz::Check(engine::paths::IsSafeName(engine::paths::SafeFolderName(user->Name)), "an unsafe user folder name");

  // The profile as the branding download reads it; its ids name files in the profile folder.
  RemoteCustomSettings profile;
  try {
    engine::json::Codec<RemoteCustomSettings>::Read(user->ProfileInfo, profile, engine::json::Options{});
  } catch (const engine::json::FormatError&) {
    return 0;
  }
  const std::string profiles = Varnok::Directories::USER_PROFILES();
  const auto folder = Varnok::GlobalCustomContentDownloader::GetProfileInfoDir(profile.Id);
  CheckInside(profiles, folder);
  CheckInside(profiles, Varnok::GlobalCustomContentDownloader::GetProfileInfoFilepath(profile.Id));
  if (folder)
    for (const auto& element : {profile.Logo, profile.SplashScreenPortrait, profile.LandingPano, profile.Watermark,
                                profile.Warp, profile.Warp2, profile.InfoSpot, profile.ImageSpot, profile.VideoSpot,
                                profile.FloorplanSpot})
      if (element) CheckInside(*folder, engine::paths::Join(*folder, element->Id));
  return 0;
}
