/*
 * Resets the content subsystem by calling its parts in a fixed order: accounts state first, then
 * packages, branding, downloads and the gallery parser, then background downloads, and the
 * portal's geolocation last.
 */
#include "content/ContentState.h"

#include "accounts/AccountsState.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/packages/PackageLoader.h"
#include "content/portal/PortalAPI.h"
#include "content/sync/DownloadHelper.h"
#include "content/sync/GalleryJsonParserThread.h"
#include "engine/BackgroundDownloads.h"

namespace Varnok {

void ResetContentState() {
  ResetAccountsState();
  PackageLoader::Reset();
  GlobalCustomContentDownloader::Reset();
  DownloadHelper::Reset();
  GalleryJsonParserThread::Reset();
  engine::net::BackgroundDownloads::Shutdown();
  PortalAPI::ClearGeolocation();
}

}  // namespace Varnok
