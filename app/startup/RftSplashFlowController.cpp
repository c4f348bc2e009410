/*
 * Prepares the desktop splash, waits out the start-up work in a coroutine, and then moves to the
 * next scene through fader and dialog callbacks. InitializeInstance() settles the link-protocol
 * question, or at least opens it, before starting Flow(), which polls _protocolDialogHandled to
 * learn the outcome. Once the cover has gone, OnCoverScreenFadedOut() chooses between skipping
 * login and opening the dialog, and both routes end in FadeInLoadingThenLoad(). Callbacks hold
 * weak references and check them first, so an event that arrives after this controller is gone
 * does nothing.
 */
#include "startup/RftSplashFlowController.h"

#include "accounts/LoginPlugin/PairDeviceController.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "accounts/links/DeepLink.h"
#include "analytics/AnalyticsConsentController.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/platform/Desktop.h"
#include "engine/platform/DynamicLinks.h"
#include "foundation/Settings/AppSettings.h"
#include "startup/GlobalInitializer.h"
#include "startup/SplashFlowController.h"
#include "foundation/startup/VrDevice.h"

namespace Varnok {

void RftSplashFlowController::InitializeInstance() {
  if (_logInDialog) _logInDialog->Wire();
  // This edition asks for no runtime permissions: the entry component may start at once.
  SplashFlowController::GotPermissions = true;
  // The last mode in the list is applied; an empty list leaves the resolution as it is, since
  // back() must not be called on it.
  const auto modes = engine::Screen::resolutions();
  if (!modes.empty()) engine::Screen::SetResolution(modes.back().width, modes.back().height, true);
  if (_coverScreenFader)
    _coverScreenFader->m_onFadedOut += [self = engine::WeakSelf(this)] {
      if (auto s = engine::Live(self)) s->OnCoverScreenFadedOut();
    };
  // Before the flow waits for it.
  if (VrDevice::Model == VrDevice::VrModel::HTCVive)
    HandleHTCMagiclinks();
  else
    HandleRiftMagiclinks();
  StartCoroutine(Flow());
}

bool RftSplashFlowController::ShouldSkipLogin() const {
  // Flow() has already waited for link resolution when it asks, so the last term matters mainly in
  // OnCoverScreenFadedOut(), where a resolution that began during the fade also skips the dialog.
  return !AppSettings::LoginEnabled || DeepLink::IsSet || DeepLink::IsResolvingDeeplink;
}

void RftSplashFlowController::LockSplashButtons() {
  if (_logInDialog) _logInDialog->LockLoginButtons();
}

bool RftSplashFlowController::TryRenewSession() {
  return UserAuthenticator::VerifyLastConnectionTime() && PairDeviceController::TryRenewSession();
}

engine::Routine RftSplashFlowController::Flow() {
  co_await engine::NextFrame{};
  while (!geoAcquired) co_await SplashFlowController::RequestGeolocation(geoAcquired);
  SplashFlowController::LogStartupAnalytics();
  co_await engine::WaitUntil{[] { return GlobalInitializer::Initialized; }};
  // Has no time-out, so each way through the protocol check and its dialogs has to end by setting
  // this flag.
  co_await engine::WaitUntil{[this] { return _protocolDialogHandled; }};
  if (!AnalyticsConsentController::WasAskedForConsent()) {
    auto coverObject = _coverScreenFader ? _coverScreenFader->gameObject() : nullptr;
    if (coverObject) coverObject->SetActive(false);
    if (_sceneStartCover) _sceneStartCover->SetActive(false);
    co_await AnalyticsConsentController::AskForConsent();
    if (coverObject) coverObject->SetActive(true);
    if (_sceneStartCover) _sceneStartCover->SetActive(true);
  }
  co_await engine::WaitWhile{[] { return DeepLink::IsResolvingDeeplink; }};
  // The wait is entered only if a renewal was really started; otherwise there would be no answer
  // to wait for.
  if (!ShouldSkipLogin() && TryRenewSession())
    co_await engine::WaitUntil{[] { return RftLogInDialog::WasSessionRenewHandled; }};
  co_await engine::WaitWhile{[] { return GlobalCustomContentDownloader::IsDownloading; }};
  if (_sceneStartCover) _sceneStartCover->SetActive(false);
  if (_coverScreenFader)
    _coverScreenFader->Activate();
  else
    OnCoverScreenFadedOut();
}

void RftSplashFlowController::HandleRiftMagiclinks() {
  const auto& args = engine::platform::CommandLine::Args();
  const std::string exe = args.empty() ? std::string() : args[0];
  // The system replaces %1 with the opened link. For an executable C:\app.exe the expected text is
  // "C:\app.exe" "%1", quotes included. The comparison is exact, so a missing key, another path or
  // different quoting all count as not registered.
  const std::string expected = "\"" + exe + "\" \"%1\"";
  const auto registered = engine::platform::Registry::ReadDefaultValue(kProtocolKey);
  _protocolExists = registered && *registered == expected;
  if (!_protocolExists) {
    DisplayAddProtocolDialog();
    return;
  }
  if (args.size() > 1) {
    std::string link = args[1];
    if (link.rfind(kLinkScheme, 0) == 0) link = link.substr(std::string(kLinkScheme).size());
    // The link the protocol opened the app with: a tour link like any dynamic link.
    if (link.rfind("https://", 0) == 0 || link.rfind("http://", 0) == 0) engine::platform::DynamicLinks::Deliver(link);
  }
  _protocolDialogHandled = true;
}

void RftSplashFlowController::HandleHTCMagiclinks() {
  // On this headset the registry is not consulted; both flags are set at once, so Flow() is not
  // held up.
  _protocolExists = true;
  _protocolDialogHandled = true;
}

void RftSplashFlowController::DisplayAddProtocolDialog() {
  // With no dialog in the scene nobody could answer, so the question counts as handled.
  if (!_addProtocolDialog) {
    _protocolDialogHandled = true;
    return;
  }
  auto self = engine::WeakSelf(this);
  _addProtocolDialog->OnNoButtonClicked += [self] {
    if (auto s = engine::Live(self)) s->_protocolDialogHandled = true;
  };
  // No registration is made: the notice asks the user to take the headset off (where a
  // registration would ask for the system's consent) and the flow goes on.
  _addProtocolDialog->OnYesButtonClicked += [self] {
    auto s = engine::Live(self);
    if (!s) return;
    if (!s->_removeHeadsetWindow) {
      s->_protocolDialogHandled = true;
      return;
    }
    // After a yes, the flow is released only when the notice has faded out, not at the click.
    s->_removeHeadsetWindow->OnFadedOut += [self] {
      if (auto t = engine::Live(self)) t->_protocolDialogHandled = true;
    };
    s->_removeHeadsetWindow->Activate();
  };
  _addProtocolDialog->ShowWindow();
}

void RftSplashFlowController::OnCoverScreenFadedOut() {
  if (_bgFader) _bgFader->Activate();
  if (_logoFader) _logoFader->Activate();
  // A missing dialog is treated like skipped login, because the next scene would otherwise wait
  // for a closing that never comes.
  if (ShouldSkipLogin() || !_logInDialog) {
    if (!_coverScreenFader) {
      FadeInLoadingThenLoad();
      return;
    }
    _coverScreenFader->FadingType = FadeType::FadeIn;
    _coverScreenFader->StartDelay = 4;
    _coverScreenFader->m_onFadedIn += [self = engine::WeakSelf(this)] {
      if (auto s = engine::Live(self)) s->FadeInLoadingThenLoad();
    };
    _coverScreenFader->Activate();
    return;
  }
  auto self = engine::WeakSelf(this);
  auto open = [self] {
    auto s = engine::Live(self);
    if (!s || !s->_logInDialog) return;
    // The closing handler is attached just before Open(), so closing the dialog leads on to the
    // next scene.
    s->_logInDialog->E_OnClosed += [self] {
      if (auto t = engine::Live(self)) t->OnReadyToGoToNextScene();
    };
    s->_logInDialog->Open();
  };
  if (_logoFader)
    _logoFader->OnFadedOut += open;
  else
    open();
}

void RftSplashFlowController::OnReadyToGoToNextScene() {
  if (!_coverScreenFader) {
    FadeInLoadingThenLoad();
    return;
  }
  _coverScreenFader->FadingType = FadeType::FadeIn;
  _coverScreenFader->m_onFadedIn += [self = engine::WeakSelf(this)] {
    if (auto s = engine::Live(self)) s->FadeInLoadingThenLoad();
  };
  _coverScreenFader->Activate();
}

void RftSplashFlowController::FadeInLoadingThenLoad() {
  // Needs nothing from the controller, so it can run directly or as the fader's callback. With
  // active build index 0 it loads scene 1.
  auto load = [] { engine::SceneManager::LoadScene(engine::SceneManager::activeBuildIndex() + 1); };
  if (!loadingIndicator) {
    load();
    return;
  }
  loadingIndicator->FadingType = FadeType::FadeIn;
  loadingIndicator->m_onFadedIn += load;
  loadingIndicator->Activate();
}

}  // namespace Varnok
