#pragma once
// Branding of the current user, link, projects and galleries. So far only the global
// settings download that follows every change of the current user.
namespace Varnok {

class CustomContentManager {
 public:
  // Handler of UserInfo::E_Set: new empty global settings, then the download for the
  // current user's branding profile (empty without a user) and the current link's branding.
  static void DownloadGlobalSettings();
  static int DownloadsStarted() { return downloadsStarted_; }
  static void Reset() { downloadsStarted_ = 0; }

 private:
  static inline int downloadsStarted_ = 0;
};

}  // namespace Varnok
