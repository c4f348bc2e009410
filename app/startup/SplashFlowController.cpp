/*
 * Drives the phone splash from one coroutine, with event handlers that only set flags for it to
 * poll. InitializeInstance() attaches those handlers, OnEnable() starts Flow(), and the flow ends
 * either by leaving for the next scene or by opening the login dialog, whose closing calls the
 * same OnReadyToGoToNextScene(). Edition-specific decisions, namely permissions and whether login
 * is skipped, are delegated to the owned _splashFlow object. The geolocation request and launch
 * analytics are static, so the other splash controllers can use them too.
 */
#include "startup/SplashFlowController.h"

#include "foundation/Settings/AppSettings.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "accounts/links/DeepLink.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/AnalyticsLogger.h"
#include "analytics/KafkaAPI.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/portal/PortalAPI.h"
#include "engine/Timeline.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/WebRequestWait.h"
#include "engine/platform/DeviceInfo.h"
#include "engine/platform/Input.h"
#include "foundation/startup/BuildInfo.h"
#include "foundation/startup/GeolocationResponse.h"
#include "foundation/startup/VRModeTransitionController.h"
#include "foundation/startup/VrDevice.h"

namespace Varnok {

SplashFlowController::SplashFlowController() : _splashFlow(std::make_unique<SplashScreenFlow_CBD_Android>()) {}

void SplashFlowController::InitializeInstance() {
  if (logInDialog) logInDialog->Wire();
  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  auto resolution = engine::Screen::currentResolution();
  engine::Screen::SetResolution(resolution.width, resolution.height, true);
  // A plain back pointer: the flow object is owned by this controller through a unique_ptr. It is
  // set here, before Flow() calls into the object.
  _splashFlow->Controller = this;
  if (logInDialog) logInDialog->E_OnClosed += engine::Bind(this, &SplashFlowController::OnReadyToGoToNextScene);
  auto self = engine::WeakSelf(this);
  if (coverScreenFader) coverScreenFader->m_onFadedOut += [self] {
    if (auto s = engine::Live(self)) s->_screenCoverFadedOut = true;
  };
  if (logoFader) logoFader->OnFadedOut += [self] {
    if (auto s = engine::Live(self)) s->_logoFadedOut = true;
  };
}

void SplashFlowController::OnEnable() {
  // Enabling can happen more than once, and a second routine would repeat the analytics and the
  // questions. The guard is here only; StartFlow() itself starts a routine at each call.
  if (flowStarted_) return;
  StartFlow();
}

// The registered instance outlives its scene in the singleton's slot; the splash's objects
// (the logo with its picture, the cover, the dialogs) go with the scene.
void SplashFlowController::OnDestroy() {
  coverScreenFader.reset();
  logoFader.reset();
  logInDialog.reset();
  _SceneStartCover.reset();
  vrModeDialogBox.reset();
  _bgFader.reset();
  _vrMask.reset();
  infoText.reset();
  DaydreamController.reset();
  MainCanvas.reset();
}

void SplashFlowController::StartFlow() {
  flowStarted_ = true;
  StartCoroutine(Flow());
}

void SplashFlowController::Update() {
  // The key is tested before the transition controller is fetched, so Instance() is reached only
  // on a Daydream device in a frame where Escape went down.
  if (VrDevice::Model == VrDevice::VrModel::Daydream && engine::Input::GetKeyDown(engine::KeyCode::Escape) &&
      !VRModeTransitionController::Instance()->IsDuringTransition())
    engine::Application::Quit();
}

engine::Routine SplashFlowController::Flow() {
  co_await engine::NextFrame{};

  engine::Screen::SetOrientation(engine::ScreenOrientation::Portrait);
  // Setting the orientation is only a request; the flow continues once the engine reports
  // portrait.
  co_await engine::WaitUntil{[] { return engine::Screen::orientation() == engine::ScreenOrientation::Portrait; }};

  while (!geoAcquired) co_await AcquireGeolocation();

  LogStartupAnalytics();

  co_await _splashFlow->CheckPermissions();
  // Must come before the link waits below. GlobalInitializer holds its deep-link set-up until this
  // flag is set, so raising it after those waits would leave the two routines waiting for each
  // other.
  GotPermissions = true;

  if (!AnalyticsConsentController::WasAskedForConsent()) co_await AnalyticsConsentController::AskForConsent();
  engine::Timeline::Mark("splash consent done");

  co_await engine::WaitUntil{[] { return DeepLink::InviteStatusResolved; }};
  engine::Timeline::Mark("splash invite resolved");
  co_await engine::WaitWhile{[] { return DeepLink::IsResolvingDeeplink; }};
  engine::Timeline::Mark("splash link resolved");

  // The renewal check runs only when login is needed, and its answer is awaited only when it
  // reports that a renewal was started.
  if (!_splashFlow->ShouldSkipLogin() && CheckForPreviousSession())
    co_await engine::WaitUntil{[] { return LogInController::WasSessionRenewHandled; }};

  engine::Timeline::Mark("splash session handled");
  // One more frame passes before the download flag is first read, so a download that begins in
  // that frame is still waited for.
  co_await engine::NextFrame{};
  co_await engine::WaitWhile{[] { return GlobalCustomContentDownloader::IsDownloading; }};
  engine::Timeline::Mark("splash branding done");

  if (_SceneStartCover) _SceneStartCover->SetActive(false);
  if (coverScreenFader) coverScreenFader->FadeOut();
  co_await engine::WaitUntil{[this] { return _screenCoverFadedOut; }};

  if (logoFader) logoFader->Activate();
  co_await engine::WaitUntil{[this] { return _logoFadedOut; }};

  // Asked a second time because the waits and fades take many frames, and the answer may have
  // changed since the session check.
  if (_splashFlow->ShouldSkipLogin())
    OnReadyToGoToNextScene();
  else if (logInDialog)
    logInDialog->Open();
}

bool SplashFlowController::CheckForPreviousSession() {
  // The stored session is tried only if the last connection time passes its check; false means
  // that there is no renewal to wait for.
  return UserAuthenticator::VerifyLastConnectionTime() && PairDeviceController::TryRenewSession();
}

void SplashFlowController::OnReadyToGoToNextScene() {
  // Local copies, because OnDestroy() clears the members. The callback holds its own reference to
  // the start cover and does not need the controller.
  auto cover = coverScreenFader;
  auto startCover = _SceneStartCover;
  auto load = [startCover] {
    if (startCover) startCover->SetActive(true);
    engine::SceneManager::LoadScene(engine::SceneManager::activeBuildIndex() + 1);
  };
  if (!cover) {
    load();
    return;
  }
  cover->FadingType = FadeType::FadeIn;
  // The load hangs on the end of the fade-in, so the scene changes behind a closed cover; without
  // a cover it happens at once.
  cover->m_onFadedIn += load;
  cover->Activate();
}

void SplashFlowController::LockSplashButtons() {
  if (logInDialog) logInDialog->LockLoginButtons();
}

void SplashFlowController::UnlockSplashButtons() {
  if (logInDialog) logInDialog->UnlockLoginButtons();
}

void SplashFlowController::LogStartupAnalytics() {
  engine::json::Json parameters = engine::json::Json::object();
  parameters["AppVersion"] = BuildInfo::Version;
  parameters["BundleID"] = engine::platform::DeviceInfo::bundleIdentifier();
  parameters["DeviceModel"] = engine::platform::DeviceInfo::deviceModel();
  AnalyticsLogger::LogEvent("AppStart", parameters);
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::AppStart>());
}

engine::Routine SplashFlowController::AcquireGeolocation() { return RequestGeolocation(geoAcquired); }

// The flag is taken by reference and written after a suspension, so it must outlive the routine;
// the callers pass static members. Each controller has its own flag.
engine::Routine SplashFlowController::RequestGeolocation(bool& acquired) {
  auto request = engine::http::WebRequest::Get(AppSettings::Gateway::Url() + "/geolocation");
  engine::Timeline::Mark("geolocation request");
  request->Send();
  co_await engine::http::WaitForDone(request);
  engine::Timeline::Mark("geolocation answer");
  const auto& headers = request->ResponseHeaders();
  // An answer is read only if there was no error and at least one response header arrived.
  if (request->Error().empty() && headers && headers->Count() >= 1) {
    try {
      PortalAPI::SetGeolocation(engine::json::FromText<GeolocationResponse>(request->Text()));
    } catch (const std::exception&) {
      // An unparsable answer leaves no geolocation stored.
    }
  }
  // Reached after a failed request or an unparsable answer too, so the callers' while loops end
  // after one attempt and being offline does not block the splash.
  acquired = true;
}

}  // namespace Varnok
