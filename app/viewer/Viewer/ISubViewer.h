/*
 * The contract through which a viewer drives its sub-viewer: a pano is set first and brought into
 * view by a later swap or fade. Completion is reported through delegates because such a change may
 * run over several frames.
 */
#pragma once
// A sub-viewer draws one pano on both eyes through two-slot materials (see SubViewer).
#include <memory>
#include <vector>

#include "engine/Delegate.h"
#include "engine/render/Material.h"

// Declared outside the namespace because the type is global; inside it, the name would declare a
// different class, Varnok::Pano::TestOverlay.
class TestOverlay;

namespace Varnok::Pano {

class PanoramicContent;

enum class SubViewerType { Primary = 0 };

class ISubViewer {
 public:
  virtual ~ISubViewer() = default;
  virtual std::shared_ptr<TestOverlay> LeftOverlay() const = 0;
  virtual std::shared_ptr<TestOverlay> RightOverlay() const = 0;
  // Returned by reference so that handlers are added to the sub-viewer's own delegate and not to a
  // copy.
  virtual engine::Delegate<void()>& E_OnSwapped() = 0;
  virtual engine::Delegate<void()>& E_OneShotOnSwapped() = 0;
  virtual engine::Delegate<void()>& E_OneShotOnFadedOut() = 0;
  virtual engine::Delegate<void()>& E_OneShotOnFadedIn() = 0;
  virtual void Initialize(const std::vector<std::shared_ptr<engine::render::Material>>& panoViewerMaterials,
                          const std::shared_ptr<engine::render::Material>& overlayMaterial) = 0;
  virtual void SetPano(const std::shared_ptr<PanoramicContent>& pano) = 0;
  virtual void SetPirateMode(bool active) = 0;
  virtual void SwapWithDuration(float fadeTime) = 0;
  virtual void SetBlendFactor(float value) = 0;
  virtual void SetAlphaOverride(float value) = 0;
  virtual void FadeInWithDuration(float fadeTime) = 0;
  virtual void FadeOutWithDuration(float fadeTime) = 0;
  virtual void SetSubViewerActive(bool active, bool forceBothEyes) = 0;
};

}  // namespace Varnok::Pano
