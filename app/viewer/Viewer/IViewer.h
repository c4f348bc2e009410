#pragma once
// A viewer shows one family of pano types; the pano viewer manager is its only caller.
// SetPano prepares a pano without showing it; SwapPano cross-fades to it (then
// E_OneShotOnFinishedSwapping runs once); LoadViewInstantly commits it at once; FadeIn and
// FadeOut move the whole viewer's opacity over another viewer.
#include <memory>

#include "engine/Delegate.h"

namespace Varnok::Pano {

class PanoramicContent;

class IViewer {
 public:
  virtual ~IViewer() = default;
  virtual engine::Delegate<void()>& E_OneShotOnFinishedFadeIn() = 0;
  virtual engine::Delegate<void()>& E_OneShotOnFinishedFadeOut() = 0;
  virtual engine::Delegate<void()>& E_OneShotOnFinishedSwapping() = 0;
  virtual int Depth() const = 0;
  virtual void SetPano(const std::shared_ptr<PanoramicContent>& pano) = 0;
  virtual void SwapPano() = 0;
  virtual void LoadViewInstantly() = 0;
  virtual void SetPirateMode(bool active) = 0;
  virtual void SetViewerActive(bool active, bool forceBothEyes) = 0;
  virtual void ViewVariant(int index) = 0;
  virtual void ViewNextVariant() = 0;
  virtual void ViewPreviousVariant() = 0;
  virtual void FadeIn(float duration) = 0;
  virtual void FadeOut(float duration) = 0;
};

}  // namespace Varnok::Pano
