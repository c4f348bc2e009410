#pragma once
// An overlay that shows a message for a while and calls back: the canvas group fades in
// over 0.5 s, holds for displayTime, and fades out over 0.5 s; onComplete is called as the
// fade-out starts. A second ShowScreen while one shows is dropped. A scene singleton.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class TransitionWarningScreen : public MonoSingleton<TransitionWarningScreen> {
 public:
  std::shared_ptr<engine::ui::Text> _messageLabel;  // set in the scene

  bool CanDisplayNewScreen() const { return canDisplayNewScreen_; }
  void ShowScreen(const std::string& message, engine::Delegate<void()> onComplete, float displayTime);

 protected:
  void InitializeInstance() override;

 private:
  std::shared_ptr<engine::ui::CanvasGroup> _canvasGroup;
  bool canDisplayNewScreen_ = false;
};

}  // namespace Varnok
