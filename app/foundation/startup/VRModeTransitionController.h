#pragma once
// The overlay for leaving VR on a phone in a viewer: it fades in a warning over the VR
// view and waits. The back-to-VR button fades it out again; the back key or turning the
// phone to portrait switches the XR display off, calls onFinished and waits for the
// button, which switches the display on again and fades the overlay out. Fades take
// _fadeTime seconds. Without an XR display VR is left already: MakeTransition calls
// onFinished at once and shows nothing. IsDuringTransition is true from the fade-in to the end of the fade-out.
// A scene singleton.
#include <functional>
#include <memory>
#include <string>

#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class VRModeTransitionController : public MonoSingleton<VRModeTransitionController> {
 public:
  // Set in the scene.
  std::shared_ptr<engine::ui::Text> _messageLabel;
  std::shared_ptr<engine::ui::Button> _backToVRButton;
  float _fadeTime = 0.5f;

  bool IsDuringTransition() const { return isDuringTransition_; }
  // False, and nothing happens, while a transition runs.
  bool MakeTransition(const std::string& warningMessage, std::function<void()> onFinished);

 protected:
  void InitializeInstance() override;

 private:
  engine::Routine Transition(std::function<void()> onFinished);
  std::shared_ptr<engine::ui::CanvasGroup> _canvasGroup;
  bool _backtoVRButtonPressed = false;
  bool isDuringTransition_ = false;
};

}  // namespace Varnok
