#pragma once
// The views of the shown pano's info, image and video spots, one manager per kind, owned
// by the content manager: Setup... with the pano's list when the viewer is ready, Remove...
// when a new pano is selected. A spot that cannot be shown (an image spot whose picture
// has no texture, a broken view) is logged and left out; the others are shown. Remote
// hovers of a shared session highlight the view with that spot id (none: nothing).
// Main thread only.
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "engine/Log.h"
#include "viewer/SceneObject/ImageSpotView.h"
#include "viewer/SceneObject/InfoSpotView.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "viewer/SceneObject/VideoSpotView.h"

namespace Varnok::Pano {

// A list of views of one kind over their pool.
template <class TElement, class TView>
class SpotViewList {
 public:
  SpotViewList(int capacity, const char* templatePath) : pool_(capacity, templatePath) {}
  ~SpotViewList() { *alive_ = false; }

  void Setup(const std::vector<std::shared_ptr<TElement>>& spots, const char* kind) {
    std::weak_ptr<bool> alive = alive_;
    for (auto& spot : spots) {
      if (!spot) continue;
      auto view = pool_.GetElement();
      if (!view) return;
      try {
        view->Configure(spot);
        view->E_OnDisabled += [this, alive](const std::shared_ptr<TView>& v) {
          if (auto a = alive.lock(); a && *a) pool_.PoolElement(v);
        };
        active_.push_back(view);
      } catch (const std::exception& e) {
        engine::Log::Warning(std::string(kind) + " " + spot->Id + " not shown: " + e.what());
        pool_.PoolElement(view);
      }
    }
  }
  template <class F>
  void Remove(F&& beforeDisable) {
    auto views = std::move(active_);
    active_.clear();
    for (auto& v : views) {
      if (!engine::IsAlive(v)) continue;
      try {
        beforeDisable(*v);
        v->Disable();
      } catch (const std::exception& e) {
        engine::Log::Warning(std::string("spot not removed cleanly: ") + e.what());
      }
    }
  }
  std::shared_ptr<TView> Find(const std::string& id) const {
    for (auto& v : active_)
      if (v->sceneElement && v->sceneElement->Id == id) return v;
    return nullptr;
  }
  const std::vector<std::shared_ptr<TView>>& active() const { return active_; }
  SceneElementPool<TElement, TView>& pool() { return pool_; }

 private:
  SceneElementPool<TElement, TView> pool_;
  std::vector<std::shared_ptr<TView>> active_;
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

class InfoSpotManager {
 public:
  static constexpr const char* templatePath = "SceneElements/InfoSpotView";
  InfoSpotManager() : views_(3, templatePath) {}
  void SetupInfo(const std::shared_ptr<std::vector<std::shared_ptr<::InfoSpot>>>& list) {
    if (list) views_.Setup(*list, "info spot");
  }
  void SetupInfo(const std::vector<std::shared_ptr<::InfoSpot>>& list) { views_.Setup(list, "info spot"); }
  void RemoveInfo() {
    views_.Remove([](InfoSpotView&) {});
  }
  void HandleInfoSpotSEHighlight(bool hover, const std::string& id) {
    if (auto v = views_.Find(id)) v->SEHighlight(hover);
  }
  const std::vector<std::shared_ptr<InfoSpotView>>& activeInfo() const { return views_.active(); }

 private:
  SpotViewList<::InfoSpot, InfoSpotView> views_;
};

class ImageSpotManager {
 public:
  static constexpr const char* templatePath = "SceneElements/ImageSpotView";
  ImageSpotManager() : views_(3, templatePath) {}
  void SetupSpots(const std::vector<std::shared_ptr<::ImageSpot>>& list) { views_.Setup(list, "image spot"); }
  void RemoveSpots() {
    views_.Remove([](ImageSpotView& v) { v.BeforeDisable(); });
  }
  void HandleImageSpotSEHighlight(bool hover, const std::string& id) {
    if (auto v = views_.Find(id)) v->SEHighlight(hover);
  }
  const std::vector<std::shared_ptr<ImageSpotView>>& activeSpots() const { return views_.active(); }

 private:
  SpotViewList<::ImageSpot, ImageSpotView> views_;
};

class VideoSpotManager {
 public:
  static constexpr const char* templatePath = "SceneElements/VideoSpotView";
  VideoSpotManager() : views_(1, templatePath) {}
  void SetupSpots(const std::vector<std::shared_ptr<::VideoSpot>>& list) {
    if (!list.empty()) views_.Setup(list, "video spot");
  }
  void RemoveSpots() {
    views_.Remove([](VideoSpotView& v) { v.BeforeDisable(); });
  }
  void HandleVideoSpotSEHighlight(bool hover, const std::string& id) {
    if (auto v = views_.Find(id)) v->SEHighlight(hover);
  }
  const std::vector<std::shared_ptr<VideoSpotView>>& activeSpots() const { return views_.active(); }

 private:
  SpotViewList<::VideoSpot, VideoSpotView> views_;
};

}  // namespace Varnok::Pano
