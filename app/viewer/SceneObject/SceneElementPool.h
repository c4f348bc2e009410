#pragma once
// Views of one kind made from the template registered under templatePath and hung under
// the shared world-space canvas "SceneElementsCanvas" at the sphere's centre. The pool
// makes `capacity` views in advance and one more whenever it is asked with none left;
// a view given back is cleared and destroyed, never handed out again. When the template
// cannot be made, the pool logs it and hands out none. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Object.h"
#include "engine/TypeName.h"

namespace Varnok::Pano {

// The canvas object all pools share: found by name or made, with its canvas, scaler and
// the two scene-element raycasters (the one of the current mode enabled).
std::shared_ptr<engine::Object> CreateSceneElementsCanvas();

// The type's name as the product's own namespaces give it: of the scene-element types only
// the warp view, the managers of warps and transparent spots and the pool's helpers live in
// "Varnok.Pano" ("Varnok.Pano.WarpViewObject"); the others have none ("TransparentSpotView").
std::string FullTypeName(const std::type_info& type);

template <class TElement, class TView>
class SceneElementPool {
 public:
  SceneElementPool(int capacity, std::string templatePath) : templatePath_(std::move(templatePath)) {
    hasTemplate_ = engine::Resources::HasTemplate(templatePath_);
    if (!hasTemplate_) engine::Log::Error("scene element template missing: " + templatePath_);
    sceneElementCanvasTransform = CreateSceneElementsCanvas();
    FillThePool(capacity);
  }

  std::vector<std::shared_ptr<TView>> GetElements(int count) {
    std::vector<std::shared_ptr<TView>> out;
    for (int i = 0; i < count; ++i)
      if (auto v = GetElement()) out.push_back(std::move(v));
    return out;
  }

  std::shared_ptr<TView> GetElement() {
    if (pool.empty()) AddNewWarpViewObjectToPool();
    if (pool.empty()) return nullptr;
    auto view = pool.back();
    pool.pop_back();
    view->SetObjectActive(true);
    return view;
  }

  void PoolElement(const std::shared_ptr<TView>& view) {
    if (!engine::IsAlive(view)) return;
    view->Clear();
    view->SetObjectActive(false);
    if (auto root = view->gameObject() ? view->gameObject()->parent() : nullptr)
      engine::Destroy(root);
    else
      engine::Destroy(view->gameObject());
  }

  void PoolElements(const std::vector<std::shared_ptr<TView>>& views) {
    for (auto& v : views) PoolElement(v);
  }
  void FillThePool(int capacity) {
    for (int i = 0; i < capacity; ++i) AddNewWarpViewObjectToPool();
  }
  void CleanUpSceneElement(const std::shared_ptr<TView>& view) {
    if (view) view->Clear();
  }

  int poolCount() const { return poolCount_; }
  // The views made and not yet handed out; the last is handed out first.
  const std::vector<std::shared_ptr<TView>>& readyViews() const { return pool; }
  std::shared_ptr<engine::Object> sceneElementCanvasTransform;

 private:
  void AddNewWarpViewObjectToPool() {
    if (!hasTemplate_) return;
    if (!engine::IsAlive(sceneElementCanvasTransform)) sceneElementCanvasTransform = CreateSceneElementsCanvas();
    auto instance = engine::Resources::Instantiate(templatePath_);
    if (!instance) return;
    instance->SetName(FullTypeName(typeid(TView)) + "_" + std::to_string(poolCount_));
    instance->SetParent(sceneElementCanvasTransform);
    auto view = instance->GetComponentInChildren<TView>(true);
    if (!view) {
      engine::Log::Error("scene element template has no view: " + templatePath_);
      engine::DestroyImmediate(instance);
      return;
    }
    view->Initialize();
    view->SetObjectActive(false);
    pool.push_back(view);
    ++poolCount_;
  }

  std::vector<std::shared_ptr<TView>> pool;  // a stack: the last made is handed out first
  int poolCount_ = 0;
  std::string templatePath_;
  bool hasTemplate_ = false;
};

}  // namespace Varnok::Pano
