/*
 * Edits a typed code, submits it and takes the resolved link on to a tour. Keyboard callbacks hold
 * the panel weakly; RunResolution checks the local command table, then the text, then asks the
 * resolver, which reports to OnResolved. In the splash scene that starts SplashRoutine, a
 * coroutine that waits on the static state of DeepLink and the content downloader before fading
 * into the next scene; elsewhere the link is loaded at once.
 */
#include "magiccodes/MagicCodePanelController.h"

#include "DevMode/DebugCredentials.h"
#include "accounts/links/DeepLink.h"
#include "foundation/startup/VrDevice.h"
#include "magiccodes/MagicCodeResolver.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/portal/PortalAPI.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "viewer/ContentManagement/ContentLoader.h"

namespace Varnok {

const std::map<std::string, std::pair<std::string, std::function<void()>>>& MagicCodePanelController::SpecialCodes() {
#ifdef VIEWER_DEVELOPER_BUILD
  static const std::map<std::string, std::pair<std::string, std::function<void()>>> codes{
      {"qzvn482", {"DeepLink.Wipe", [] { DeepLink::Wipe(); }}},
      {"pelkro57", {"DeepLink.RemoveLock", [] { DeepLink::RemoveLock(); }}},
      {"ymox", {"AnalyticsConsentController.WipeConsent", [] { AnalyticsConsentController::WipeConsent(); }}},
      {"vorquen", {"DebugCredentials.SetAccGateway", [] { DebugCredentials::SetAccGateway(); }}},
      {"morvith", {"DebugCredentials.SetDevGateway", [] { DebugCredentials::SetDevGateway(); }}},
      {"fenwickal", {"DebugCredentials.SetLocalGateway", [] { DebugCredentials::SetLocalGateway(); }}},
      {"fenwickal2", {"DebugCredentials.SetLocal2Gateway", [] { DebugCredentials::SetLocal2Gateway(); }}},
  };
#else
  // An ordinary build has no hidden commands: these codes go to the portal like any other.
  static const std::map<std::string, std::pair<std::string, std::function<void()>>> codes;
#endif
  return codes;
}

// Build index 0 is taken to be the splash scene, so the scene order in the build matters here.
bool MagicCodePanelController::InSplash() { return engine::SceneManager::activeBuildIndex() == 0; }

void MagicCodePanelController::SetColor(engine::Color c) {
  if (CodeText) CodeText->color = c;
}

void MagicCodePanelController::Start() {
  // The spaces in the placeholder mark it as replaceable: the first key "a" replaces it, "b" then
  // makes "ab".
  if (CodeText && CodeText->text.empty()) CodeText->text = PLACEHOLDER_TEXT;
  if (!Keyboard) return;
  std::weak_ptr<MagicCodePanelController> self =
      std::static_pointer_cast<MagicCodePanelController>(shared_from_this());
  // A locked pointer only shows that the object still exists in memory; IsAlive also rejects a
  // panel the engine has destroyed.
  auto live = [self] {
    auto s = self.lock();
    return engine::IsAlive(s) ? s : nullptr;
  };
  Keyboard->SubscribeToAlphanumericKeyDown([live](const std::string& key) {
    if (auto s = live()) s->OnAlphanumericKeyDown(key);
  });
  Keyboard->SubscribeToKeyDown("del", [live] {
    if (auto s = live()) s->OnDeleteKeyDown();
  });
  Keyboard->SubscribeToKeyDown("submit", [live] {
    if (auto s = live()) s->RunResolution();
  });
}

bool MagicCodePanelController::UsesInputField() const {
  return VrDevice::IsNonVRWinClient() && engine::IsAlive(InputField);
}

void MagicCodePanelController::InputFieldKeyDown(engine::ui::InputField& field, const std::string& keyCode) {
  if (field.isFocused()) return;
  if (field.text.find(' ') != std::string::npos)
    field.text = keyCode;
  else
    field.text += keyCode;
}

void MagicCodePanelController::InputFieldDelete(engine::ui::InputField& field) {
  if (field.isFocused()) return;
  if (field.text.size() < 2 || field.text.find(' ') != std::string::npos)
    field.text.clear();
  else
    field.text.pop_back();
}

void MagicCodePanelController::OnAlphanumericKeyDown(const std::string& keyCode) {
  if (UsesInputField()) {
    InputFieldKeyDown(*InputField, keyCode);
    return;
  }
  if (!CodeText) return;
  if (CodeText->text.find(' ') != std::string::npos)
    CodeText->text = keyCode;
  else
    CodeText->text += keyCode;
  // Editing takes away the red or green of an earlier result.
  SetColor(Grey);
}

void MagicCodePanelController::OnDeleteKeyDown() {
  if (UsesInputField()) {
    InputFieldDelete(*InputField);
    return;
  }
  if (!CodeText) return;
  auto& t = CodeText->text;
  // Deleting the last character brings the placeholder back instead of an empty label: "ab"
  // becomes "a", then the placeholder.
  if (t.size() < 2 || t.find(' ') != std::string::npos)
    t = PLACEHOLDER_TEXT;
  else
    t.pop_back();
  SetColor(Grey);
}

void MagicCodePanelController::RunResolution() {
  const std::string code = CodeText ? CodeText->text : std::string();
  const auto& special = SpecialCodes();
  // Commands are matched on the exact text before any other check and return without touching the
  // spinner.
  if (auto it = special.find(code); it != special.end()) {
    KafkaAPI::SaveSpecialCommand(std::make_shared<KafkaEvents::SpecialCommand>(it->second.first));
    engine::Log::Info("Special command " + it->second.first);
    it->second.second();
    return;
  }
  if (code.empty() || code.find(' ') != std::string::npos) {
    SetColor(Red);
    return;
  }
  SetColor(Grey);
  // The bit is taken before the request, so the callback finds it set however soon it comes.
  if (loadingCircle) loadingCircle->RunForProcess(LoadingCircle::MagicCodeResolution);
  std::weak_ptr<MagicCodePanelController> self =
      std::static_pointer_cast<MagicCodePanelController>(shared_from_this());
  MagicCodeResolver::ResolveCode(code, [self](bool success, const std::string& link) {
    if (auto s = self.lock(); engine::IsAlive(s)) s->OnResolved(success, link);
  });
}

void MagicCodePanelController::GiveDialogBack() {
  if (loadingCircle) loadingCircle->RemoveLock(LoadingCircle::MagicCodeResolution);
  if (!InSplash()) return;
  if (LoginDialog) LoginDialog->UnlockLoginButtons();
  if (AddMagicCodeButton) AddMagicCodeButton->interactable = true;
}

void MagicCodePanelController::OnResolved(bool success, const std::string& link) {
  if (!success) {
    SetColor(Red);
    if (loadingCircle) loadingCircle->RemoveLock(LoadingCircle::MagicCodeResolution);
    // The login buttons are locked only after a success, so on this path just the add button needs
    // restoring.
    if (InSplash() && AddMagicCodeButton) AddMagicCodeButton->interactable = true;
    return;
  }
  SetColor(Green);
  CBDKeyboardController::HideKeyboard();
  if (InSplash()) {
    if (LoginDialog) LoginDialog->LockLoginButtons();
    if (AddMagicCodeButton) AddMagicCodeButton->interactable = false;
    StartCoroutine(SplashRoutine(std::static_pointer_cast<MagicCodePanelController>(shared_from_this()), link));
    return;
  }
  Pano::ContentLoader::LoadLateContent(link);
  if (loadingCircle) loadingCircle->RemoveLock(LoadingCircle::MagicCodeResolution);
}

// Static, with both parameters by value: the coroutine frame owns the link and does not keep the
// panel alive, and a reference could dangle after the first wait.
engine::Routine MagicCodePanelController::SplashRoutine(std::weak_ptr<MagicCodePanelController> self,
                                                        std::string link) {
  // A failed sign-out must not strand the dialog: the link is opened all the same.
  {
    auto logout = PortalAPI::Logout();
    co_await engine::WaitUntil{[&logout] { return logout.IsCompleted(); }};
    if (logout.IsFaulted()) engine::Log::Warning("Magic code: the portal sign-out failed; going on.");
  }
  DeepLink::SetFresh(link, false);
  // The flag is polled only from the next frame; if it were not up yet, an immediate check would
  // take the link for finished.
  co_await engine::NextFrame{};
  co_await engine::WaitWhile{[] { return DeepLink::IsResolvingDeeplink; }};
  // The panel may have been destroyed during a wait, so it is locked and checked anew after each
  // one that precedes its use.
  auto s = self.lock();
  if (!engine::IsAlive(s)) co_return;
  // Only 400 to 499 end here. Another failure, such as 500, goes on and is caught below if no link
  // is set.
  if (DeepLink::errNumber >= 400 && DeepLink::errNumber <= 499) {
    s->GiveDialogBack();
    co_return;
  }
  // Dropping the strong reference keeps this coroutine from holding the panel through the
  // download.
  s.reset();
  co_await engine::WaitWhile{[] { return GlobalCustomContentDownloader::IsDownloading; }};
  s = self.lock();
  if (!engine::IsAlive(s)) co_return;
  if (s->loadingCircle) s->loadingCircle->RemoveLock(LoadingCircle::MagicCodeResolution);
  if (!DeepLink::IsSet) {
    s->GiveDialogBack();
    co_return;
  }
  // The callbacks below run after this coroutine has ended, so they capture copies of the
  // indicator and the scene index, not the panel.
  auto cover = s->CoverScreenFader;
  auto indicator = s->LoadingIndicatorFader;
  const int next = engine::SceneManager::activeBuildIndex() + 1;
  if (!cover) {
    engine::SceneManager::LoadScene(next);
    co_return;
  }
  cover->FadingType = FadeType::FadeIn;
  cover->StartDelay = 1;
  // The handlers are added before Activate, so no fade can finish unheard. The order is cover,
  // then indicator, then the scene load; without an indicator the load follows the cover directly.
  cover->m_onFadedIn.Add([indicator, next] {
    if (!indicator) {
      engine::SceneManager::LoadScene(next);
      return;
    }
    indicator->m_onFadedIn.Add([next] { engine::SceneManager::LoadScene(next); });
    indicator->Activate();
  });
  cover->Activate();
}

}  // namespace Varnok
