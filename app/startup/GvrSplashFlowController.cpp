/*
 * Holds the splash covers in place with a coroutine until location, consent, link, session and
 * branding work is done, then hands over to fader callbacks. Flow() ends by starting the cover's
 * fade-out, and OnCoverFadedOut() carries on from that event, either bringing the cover back or
 * waiting for the sign-in dialog to close. Both ways meet in FadeInLoadingThenLoad(). The
 * geolocation request and launch analytics are shared with SplashFlowController.
 */
#include "startup/GvrSplashFlowController.h"

#include "foundation/Settings/AppSettings.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "accounts/links/DeepLink.h"
#include "analytics/AnalyticsConsentController.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "engine/Engine.h"
#include "engine/Screen.h"
#include "engine/Wait.h"
#include "startup/SplashFlowController.h"

namespace Varnok {

// Evaluated afresh at each call: Flow() asks before renewing a session, and OnCoverFadedOut() asks
// again, so a link set in between still skips the dialog.
bool GvrSplashFlowController::ShouldSkipLogin() const { return !AppSettings::LoginEnabled || DeepLink::IsSet; }

void GvrSplashFlowController::InitializeInstance() {
  if (_logInController) _logInController->Wire();
  auto resolution = engine::Screen::currentResolution();
  engine::Screen::SetResolution(resolution.width, resolution.height, true);
  if (coverScreenFader) coverScreenFader->m_onFadedOut += engine::Bind(this, &GvrSplashFlowController::OnCoverFadedOut);
  StartCoroutine(Flow());
}

engine::Routine GvrSplashFlowController::Flow() {
  co_await engine::NextFrame{};
  while (!geoAcquired) co_await SplashFlowController::RequestGeolocation(geoAcquired);
  SplashFlowController::LogStartupAnalytics();
  if (!AnalyticsConsentController::WasAskedForConsent()) {
    // The covers would hide the question, so they go off while it is open and come back for the
    // fade-out below.
    auto coverObject = coverScreenFader ? coverScreenFader->gameObject() : nullptr;
    if (coverObject) coverObject->SetActive(false);
    if (_sceneStartCover) _sceneStartCover->SetActive(false);
    co_await AnalyticsConsentController::AskForConsent();
    if (coverObject) coverObject->SetActive(true);
    if (_sceneStartCover) _sceneStartCover->SetActive(true);
  }
  co_await engine::WaitUntil{[] { return DeepLink::InviteStatusResolved; }};
  co_await engine::WaitWhile{[] { return DeepLink::IsResolvingDeeplink; }};
  // Tested left to right: a renewal is tried only when login is needed and the last connection
  // passes its check, and only a started renewal is waited for.
  if (!ShouldSkipLogin() && UserAuthenticator::VerifyLastConnectionTime() && PairDeviceController::TryRenewSession())
    co_await engine::WaitUntil{[] { return GvrLogInController::WasSessionRenewHandled; }};
  co_await engine::WaitWhile{[] { return GlobalCustomContentDownloader::IsDownloading; }};
  if (_sceneStartCover) _sceneStartCover->SetActive(false);
  if (coverScreenFader) coverScreenFader->FadeOut();
}

void GvrSplashFlowController::OnCoverFadedOut() {
  if (_bgFader) _bgFader->Activate();
  if (logoFader) logoFader->Activate();
  if (ShouldSkipLogin()) {
    if (!coverScreenFader) return;
    // The fader that has just uncovered the screen is reversed to cover it again.
    coverScreenFader->FadingType = FadeType::FadeIn;
    coverScreenFader->StartDelay = 4;
    coverScreenFader->m_onFadedIn += engine::Bind(this, &GvrSplashFlowController::FadeInLoadingThenLoad);
    coverScreenFader->Activate();
    return;
  }
  if (logoFader) {
    logoFader->OnFadedOut += [self = engine::WeakSelf(this)] {
      if (auto s = engine::Live(self); s && s->_logInController) s->_logInController->Open();
    };
  }
  if (_logInController) {
    _logInController->E_OnClosed += [self = engine::WeakSelf(this)] {
      auto s = engine::Live(self);
      if (!s || !s->coverScreenFader) return;
      s->coverScreenFader->FadingType = FadeType::FadeIn;
      s->coverScreenFader->m_onFadedIn += engine::Bind(s.get(), &GvrSplashFlowController::FadeInLoadingThenLoad);
      s->coverScreenFader->Activate();
    };
  }
}

void GvrSplashFlowController::FadeInLoadingThenLoad() {
  auto load = [] { engine::SceneManager::LoadScene(engine::SceneManager::activeBuildIndex() + 1); };
  if (!loadingIndicator) {
    load();
    return;
  }
  loadingIndicator->FadingType = FadeType::FadeIn;
  // Subscribed before Activate(), so the end of the fade cannot be missed.
  loadingIndicator->m_onFadedIn += load;
  loadingIndicator->Activate();
}

}  // namespace Varnok
