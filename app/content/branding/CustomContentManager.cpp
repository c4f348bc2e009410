/*
 * Starts the global branding download with the current user's profile, or an empty object without
 * a user, and counts every start in downloadsStarted_.
 */
#include "content/branding/CustomContentManager.h"

#include "accounts/LoginPlugin/UserInfo.h"
#include "accounts/links/DeepLink.h"
#include "content/branding/GlobalCustomContentDownloader.h"

namespace Varnok {

void CustomContentManager::DownloadGlobalSettings() {
  auto user = UserInfo::Instance();
  engine::json::Json profile = user ? user->ProfileInfo : engine::json::Json::object();
  ++downloadsStarted_;
  GlobalCustomContentDownloader::DownloadCustomContent(profile, DeepLink::DlinkCustomSettings);
}

}  // namespace Varnok
