#pragma once
// What the accounts reach of the libraries above them: the portal client, the analytics
// records, the branding state, the content manager and the app's instance id. The running
// app fills these at start (scenes::ConnectSeams); an unfilled one is skipped, and an
// unfilled portal call fails as no answer (-1).
#include "engine/Seam.h"
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Json.h"
#include "engine/Task.h"

namespace Varnok {

struct AccountsServices {
  using FormFields = std::vector<std::pair<std::string, std::string>>;

  // A form POST to the gateway + endpoint with the portal headers; the body text, or
  // HttpResponseException.
  static inline engine::Seam<engine::Task<std::string>(std::string endpoint, FormFields fields,
                                                        engine::CancellationToken token)> PostForm{"AccountsServices::PostForm"};
  // The gallery document of a link's query; HttpResponseException on failure.
  static inline engine::Seam<engine::Task<std::string>(std::string link)> FetchGalleries{"AccountsServices::FetchGalleries"};
  // The portal sign-out that ends any session before a link is resolved.
  static inline engine::Seam<engine::Task<void>()> PortalLogout{"AccountsServices::PortalLogout"};

  static inline engine::Seam<std::string()> AppInstanceId{"AccountsServices::AppInstanceId"};

  // Analytics records.
  static inline engine::Seam<void(bool renew, bool offline)> UserLoggedIn{"AccountsServices::UserLoggedIn"};
  static inline engine::Seam<void()> UserLoggedOut{"AccountsServices::UserLoggedOut"};
  static inline engine::Seam<void()> UserLoginFailure{"AccountsServices::UserLoginFailure"};
  // A link adopted: fresh from an invite (cached false) or restored (cached true).
  static inline engine::Seam<void(const std::string& link, const std::string& galleryId,
                                   const std::string& projectId, bool cached)> LinkLoaded{"AccountsServices::LinkLoaded"};

  // Drops the current branding.
  static inline engine::Seam<void()> WipeBranding{"AccountsServices::WipeBranding"};
  // The user's branding is being downloaded.
  static inline engine::Seam<bool()> IsBrandingDownloading{"AccountsServices::IsBrandingDownloading"};
  // The link's splash branding handed to the branding state.
  static inline engine::Seam<void(const engine::json::Json& dlinkSettings)> SetDlinkSplashInfo{"AccountsServices::SetDlinkSplashInfo"};
  // When the viewer's content manager has a gallery selected, returns it to its base
  // content and answers true; otherwise false.
  static inline engine::Seam<bool()> ReturnToBaseContent{"AccountsServices::ReturnToBaseContent"};

  static void Reset() {
    PostForm = nullptr;
    FetchGalleries = nullptr;
    PortalLogout = nullptr;
    AppInstanceId = nullptr;
    UserLoggedIn = nullptr;
    UserLoggedOut = nullptr;
    UserLoginFailure = nullptr;
    LinkLoaded = nullptr;
    WipeBranding = nullptr;
    SetDlinkSplashInfo = nullptr;
    IsBrandingDownloading = nullptr;
    ReturnToBaseContent = nullptr;
  }
};

}  // namespace Varnok
