/*
 * Completes a spot's web address, reports its use with the selected pano and gallery ids, then
 * opens it in the browser. The id lookups keep no state and give an empty result when there is no
 * manager or selection.
 */
#include "viewer/SceneObject/SpotLinks.h"

#include <memory>

#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "engine/platform/Browser.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/content_model/ContentManagerLink.h"

namespace Varnok::Pano {

std::string SpotLinks::WithScheme(const std::string& url) {
  if (url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0) return url;
  return "https://" + url;
}

std::string SpotLinks::SelectedPanoId() {
  if (!ContentManager::HasInstance()) return {};
  auto manager = ContentManager::Instance();
  return manager->SelectedPanoramic ? manager->SelectedPanoramic->Id() : std::string();
}

std::string SpotLinks::ViewedPanoId() {
  if (!ContentManager::HasInstance()) return {};
  auto manager = ContentManager::Instance();
  return manager->ViewedPano ? manager->ViewedPano->Id() : std::string();
}

std::optional<std::string> SpotLinks::SelectedGalleryId() {
  // The hook itself may be unset, so it is tested before the call; both cases end as nullopt.
  auto gallery = ContentManagerLink::SelectedGallery ? ContentManagerLink::SelectedGallery() : nullptr;
  if (!gallery) return std::nullopt;
  return gallery->Id();
}

void SpotLinks::OpenUrl(const std::string& url) {
  const std::string full = WithScheme(url);
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::SpotLinkUsed>(full, SelectedPanoId(), SelectedGalleryId()));
  engine::platform::Browser::OpenURL(full);
}

}  // namespace Varnok::Pano
