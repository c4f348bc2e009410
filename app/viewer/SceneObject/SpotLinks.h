#pragma once
// What the info and image spots share: opening a spot's web address (with "https://" in
// front when it names no scheme, recorded for analytics, http and https only), and the
// ids of what is shown now. Main thread only.
#include <optional>
#include <string>

namespace Varnok::Pano {

struct SpotLinks {
  // "https://" + url unless it starts with "http://" or "https://".
  static std::string WithScheme(const std::string& url);
  // Sends SpotLinkUsed and hands the address to the system browser.
  static void OpenUrl(const std::string& url);
  static std::string SelectedPanoId();
  // The pano on screen now (empty when none).
  static std::string ViewedPanoId();
  static std::optional<std::string> SelectedGalleryId();
};

}  // namespace Varnok::Pano
