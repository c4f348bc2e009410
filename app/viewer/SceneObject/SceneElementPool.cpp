/*
 * Prepares what the scene-element pools have in common: the world-space canvas their views hang
 * under and the type names used to label them. The canvas function can be called repeatedly, since
 * it reuses the object and its components and sets the modes again.
 */
#include "viewer/SceneObject/SceneElementPool.h"

#include "engine/Layers.h"
#include "engine/ui/Canvas.h"
#include "input/InputManagement/HaxRaycaster.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/PointerGraphicRaycaster.h"

namespace Varnok::Pano {

namespace {
template <class T>
std::shared_ptr<T> GetOrAdd(const std::shared_ptr<engine::Object>& o) {
  if (auto c = o->GetComponent<T>()) return c;
  return o->AddComponent<T>();
}
}  // namespace

// "Varnok::Pano::WarpViewObject" is listed and becomes "Varnok.Pano.WarpViewObject", while
// InfoSpotView loses the prefix. Names outside the namespace keep their full dotted form.
std::string FullTypeName(const std::type_info& type) {
  std::string full = engine::SimpleTypeName(type);
  int status = 0;
  // The demangled name is allocated with malloc, hence std::free, which accepts null. On failure
  // the simple name set above remains.
  char* d = abi::__cxa_demangle(type.name(), nullptr, nullptr, &status);
  if (status == 0 && d) full = d;
  std::free(d);
  for (size_t pos; (pos = full.find("::")) != std::string::npos;) full.replace(pos, 2, ".");
  // Our code keeps every scene-element type in Varnok::Pano; the names others see do not.
  static const std::string kCodeNamespace = "Varnok.Pano.";
  static const char* const kInNamespace[] = {"WarpViewObject", "WarpManager", "TransparentSpotManager", "WarpUseType",
                                             "SceneElementAnimationController"};
  if (full.rfind(kCodeNamespace, 0) != 0) return full;
  const std::string simple = full.substr(kCodeNamespace.size());
  for (const char* name : kInNamespace)
    if (simple == name) return full;
  return simple;
}

std::shared_ptr<engine::Object> CreateSceneElementsCanvas() {
  auto canvasObject = engine::FindObject("SceneElementsCanvas", true);
  if (!canvasObject) {
    canvasObject = engine::Object::Create("SceneElementsCanvas");
    // The layer is set just on a newly made object; a found one keeps its own.
    canvasObject->layer = engine::LayerMask::NameToLayer("UI");
  }
  auto scaler = GetOrAdd<engine::ui::CanvasScaler>(canvasObject);
  auto canvas = GetOrAdd<engine::ui::Canvas>(canvasObject);
  canvas->renderMode = engine::ui::RenderMode::WorldSpace;
  auto pointer = GetOrAdd<PointerGraphicRaycaster>(canvasObject);
  pointer->isSceneElementCanvas = true;
  auto hax = GetOrAdd<HaxRaycaster>(canvasObject);
  // One raycaster is enabled and the other disabled, so a pointer hit is not handled by both.
  if (InputManagement::InputManager::CBD_VRMode) {
    hax->SetEnabled(false);
    pointer->SetEnabled(true);
  } else {
    pointer->SetEnabled(false);
    hax->SetEnabled(true);
  }
  scaler->referencePixelsPerUnit = 1;
  scaler->dynamicPixelsPerUnit = 4;
  canvas->sortingOrder = -1;
  return canvasObject;
}

}  // namespace Varnok::Pano
