#pragma once
// The desktop headset edition's splash flow (compiled into every build; only that
// edition's splash scene places it). Once per run the geolocation; the start-up
// analytics; the check that the link protocol is registered for this executable (else a
// question, whose yes shows a take-off-the-headset notice); the consent question when
// never answered; the wait for any link resolution; the session renewal (waiting for the
// sign-in dialog's answer); the wait for the branding download; then the cover fades out.
// Without login (switched off, or a link set or resolving) the cover fades back in after
// 4 s and the next scene loads; otherwise the sign-in dialog opens once the logo has
// faded, and its closing goes on. Main thread only.
#include <memory>
#include <string>

#include "accounts/LoginScreen/LogInController.h"
#include "engine/Routine.h"
#include "foundation/singletons/SingletonBasis.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/YesNoDialogBox.h"

namespace Varnok {

class RftSplashFlowController : public MonoSingleton<RftSplashFlowController> {
 public:
  // The registry key whose default value names the command that opens links.
  static constexpr const char* kProtocolKey = "HKEY_CLASSES_ROOT\\Lumora\\Shell\\Open\\command";
  static constexpr const char* kLinkScheme = "lumora://";

  // Set in the scene.
  std::shared_ptr<RftLogInDialog> _logInDialog;
  std::shared_ptr<GraphicTimedFader> _logoFader;
  std::shared_ptr<GraphicTimedFader> _bgFader;
  std::shared_ptr<ImageTimedFader> _coverScreenFader;
  std::shared_ptr<ImageTimedFader> loadingIndicator;
  std::shared_ptr<YesNoDialogBox> _addProtocolDialog;
  std::shared_ptr<GraphicTimedFader> _removeHeadsetWindow;
  std::shared_ptr<engine::Object> _sceneStartCover;

  static inline bool geoAcquired = false;
  bool ProtocolExists() const { return _protocolExists; }
  bool ProtocolDialogHandled() const { return _protocolDialogHandled; }

  void LockSplashButtons();
  // A stored pairing replayed when the last sign-in is recent enough.
  static bool TryRenewSession();

 protected:
  void InitializeInstance() override;

 private:
  bool ShouldSkipLogin() const;
  engine::Routine Flow();
  void HandleRiftMagiclinks();
  void HandleHTCMagiclinks();
  void DisplayAddProtocolDialog();
  void OnCoverScreenFadedOut();
  void OnReadyToGoToNextScene();
  void FadeInLoadingThenLoad();

  bool _protocolExists = false;
  bool _protocolDialogHandled = false;
};

}  // namespace Varnok
