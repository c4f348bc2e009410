#pragma once
// A pool of preloaded tiles: at initialisation the tiles below each of its three holders
// (inactive ones too) are queued by kind; GetViewable hands out a queued tile, activated, or
// a new one from the kind's template when the queue is empty. Main thread only.
#include <deque>
#include <memory>

#include "engine/Object.h"
#include "foundation/singletons/SingletonBasis.h"
#include "viewer/content_model/ContentEnums.h"

namespace Varnok::Pano {

class ViewableObject;

class ViewablesBank : public MonoSingleton<ViewablesBank> {
 public:
  std::shared_ptr<engine::Object> _galleryViewablesHolder, _panoViewablesHolder, _projectViewablesHolder;

  // Gallery, Pano or Project; any other type throws std::out_of_range naming "viewableType".
  std::shared_ptr<ViewableObject> GetViewable(ViewableType type);
  size_t preloaded(ViewableType type) const;

  void InitializeInstance() override;

 private:
  std::deque<std::shared_ptr<ViewableObject>>& QueueOf(ViewableType type);
  std::deque<std::shared_ptr<ViewableObject>> _preloadedGalleryViews, _preloadedPanoViews, _preloadedProjectViews;
};

}  // namespace Varnok::Pano
