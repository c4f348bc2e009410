#pragma once
// What the accounts reach of the libraries above them: the portal client, the analytics
// records, the branding state, the content manager and the app's instance id. The running
// app fills these at start (scenes::ConnectSeams); an unfilled one is skipped, and an
// unfilled portal call fails as no answer (-1).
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
  static inline std::function<engine::Task<std::string>(std::string endpoint, FormFields fields,
                                                        engine::CancellationToken token)>
      PostForm;
  // The gallery document of a link's query; HttpResponseException on failure.
  static inline std::function<engine::Task<std::string>(std::string link)> FetchGalleries;
  // The portal sign-out that ends any session before a link is resolved.
  static inline std::function<engine::Task<void>()> PortalLogout;

  static inline std::function<std::string()> AppInstanceId;

  // Analytics records.
  static inline std::function<void(bool renew, bool offline)> UserLoggedIn;
  static inline std::function<void()> UserLoggedOut;
  static inline std::function<void()> UserLoginFailure;
  // A link adopted: fresh from an invite (cached false) or restored (cached true).
  static inline std::function<void(const std::string& link, const std::string& galleryId,
                                   const std::string& projectId, bool cached)>
      LinkLoaded;

  // Drops the current branding.
  static inline std::function<void()> WipeBranding;
  // The user's branding is being downloaded.
  static inline std::function<bool()> IsBrandingDownloading;
  // The link's splash branding handed to the branding state.
  static inline std::function<void(const engine::json::Json& dlinkSettings)> SetDlinkSplashInfo;
  // When the viewer's content manager has a gallery selected, returns it to its base
  // content and answers true; otherwise false.
  static inline std::function<bool()> ReturnToBaseContent;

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
