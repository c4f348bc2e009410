#pragma once
// The indicator shown under a cover while a pano loads: a graphic on its own object that
// fades with its canvas group.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"

namespace Varnok {

class LoadingIndicator : public engine::Component {
 public:
  float FadeTime = 0.25f;
  // Raised, then cleared, when a fade-in has ended.
  engine::Delegate<void()> E_FadedIn_OneShot;

  void FadeIn();
  void FadeOut();
  bool IsShown() const { return m_shown; }

 private:
  static engine::Routine Fade(std::weak_ptr<LoadingIndicator> self, float target);
  engine::Coroutine m_routine;
  bool m_shown = false;
};

}  // namespace Varnok
