#pragma once
// The Daydream edition's splash flow. Compiled into every build; the Cardboard build's
// splash scene does not place it. It differs from SplashFlowController in having no
// orientation and no permission step, hiding the covers while it asks for consent, and
// ending with a loading indicator before the next scene loads.
#include <memory>

#include "accounts/LoginScreen/LogInController.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "foundation/singletons/SingletonBasis.h"
#include "ui/widgets/Faders.h"

namespace Varnok {

class GvrSplashFlowController : public MonoSingleton<GvrSplashFlowController> {
 public:
  // Set in the scene.
  std::shared_ptr<GvrLogInController> _logInController;
  std::shared_ptr<GraphicTimedFader> logoFader;
  std::shared_ptr<GraphicTimedFader> _bgFader;
  std::shared_ptr<ImageTimedFader> coverScreenFader;
  std::shared_ptr<ImageTimedFader> loadingIndicator;
  std::shared_ptr<engine::Object> _sceneStartCover;
  std::shared_ptr<engine::ui::CanvasGroup> _mainCanvasGroup;

  static inline bool geoAcquired = false;
  static inline bool GotPermissions = false;  // never set: this flow has no permission step

  bool ShouldSkipLogin() const;

 protected:
  void InitializeInstance() override;

 private:
  engine::Routine Flow();
  void OnCoverFadedOut();
  void FadeInLoadingThenLoad();
  bool _userProfileLoaded = false;
  bool _inviteReceived = false;
};

}  // namespace Varnok
