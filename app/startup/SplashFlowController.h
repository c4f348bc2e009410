#pragma once
// The splash flow of the phone edition: between launch and the viewer scene.
//
// Created in the splash scene (build index 0); when first enabled it runs one routine:
// wait a frame; portrait orientation; the geolocation request once per process; the
// start-up analytics; the edition's permission step, after which GotPermissions is set
// (releasing GlobalInitializer's start-up sequence); the consent question when never
// answered; then it waits for the invite status, for a running link resolution, for a
// session renewal when one was started, and for the branding download; it fades the
// cover out, then the logo, and either goes on to the next scene (login skipped) or opens
// the login dialog, whose closing goes on. Going on fades the cover in and then loads the
// scene with the active build index + 1. Every wait re-tests its flag once per frame and
// has no time-out of its own. Main thread only.
#include <memory>

#include "accounts/LoginScreen/LogInController.h"
#include "engine/Routine.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "foundation/singletons/SingletonBasis.h"
#include "startup/SplashScreenFlow.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/YesNoDialogBox.h"

namespace Varnok {

class SplashFlowController : public MonoSingleton<SplashFlowController> {
 public:
  SplashFlowController();

  // Set in the scene.
  std::shared_ptr<ImageTimedFader> coverScreenFader;
  std::shared_ptr<GraphicTimedFader> logoFader;
  std::shared_ptr<LogInController> logInDialog;
  std::shared_ptr<engine::Object> _SceneStartCover;
  std::shared_ptr<YesNoDialogBox> vrModeDialogBox;  // not used in this build
  std::shared_ptr<GraphicTimedFader> _bgFader;      // not used in this build
  std::shared_ptr<engine::ui::Image> _vrMask;       // not used in this build
  std::shared_ptr<engine::ui::Text> infoText;       // not used in this build
  std::shared_ptr<engine::Object> DaydreamController;
  std::shared_ptr<engine::ui::Canvas> MainCanvas;

  static inline bool geoAcquired = false;
  static inline bool GotPermissions = false;

  void StartFlow();
  void LockSplashButtons();
  void UnlockSplashButtons();
  bool CheckForPreviousSession();
  void OnReadyToGoToNextScene();
  static void LogStartupAnalytics();
  static engine::Routine AcquireGeolocation();

  SplashScreenFlow& splashFlow() { return *_splashFlow; }

  void OnEnable() override;
  void Update() override;
  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  friend class GvrSplashFlowController;
  friend class RftSplashFlowController;
  engine::Routine Flow();
  // GET "/geolocation" on the gateway; stores a parsable answer; sets `acquired` in every case.
  static engine::Routine RequestGeolocation(bool& acquired);

  bool _screenCoverFadedOut = false;
  bool _logoFadedOut = false;
  bool _vrModeSelectionFinished = false;
  bool flowStarted_ = false;
  std::unique_ptr<SplashScreenFlow> _splashFlow;
};

}  // namespace Varnok
