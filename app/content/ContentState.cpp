#include "content/ContentState.h"

#include "accounts/AccountsState.h"
#include "content/branding/CustomContentManager.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/portal/PortalAPI.h"

namespace Varnok {

void ResetContentState() {
  ResetAccountsState();
  CustomContentManager::Reset();
  GlobalCustomContentDownloader::IsDownloading = false;
  GlobalCustomContentDownloader::UseSystemDownloader = false;
  PortalAPI::ClearGeolocation();
}

}  // namespace Varnok
