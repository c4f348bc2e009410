#include "analytics/AnalyticsConsentController.h"

#include "foundation/Extensions/ActionExtentions.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/Wait.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok {

std::string AnalyticsConsentController::ConsentFilepath() {
  return engine::platform::PersistentDataPath() + "/analyticsConsent";
}
std::string AnalyticsConsentController::ConsentEventFilepath() {
  return engine::platform::PersistentDataPath() + "/analyticsConsentPayload";
}

void AnalyticsConsentController::Reload() {
  if (auto bytes = engine::files::ReadAllBytes(ConsentFilepath()); bytes && !bytes->empty())
    _wasConsentGranted = (*bytes)[0] == 1;
  _initialized = true;
}

bool AnalyticsConsentController::WasConsentGranted() {
  if (!_initialized) Reload();
  return _wasConsentGranted;
}

bool AnalyticsConsentController::WasAskedForConsent() { return engine::files::Exists(ConsentFilepath()); }

void AnalyticsConsentController::InitializeInstance() {
  if (!_initialized) Reload();
  if (engine::files::FileExists(ConsentEventFilepath())) Coroutiner::RunCoroutine(EventUpload());
  if (consentDialog)
    consentDialog->OnAnyButtonClicked += engine::Bind(this, &AnalyticsConsentController::OnConsentDialogResult);
}

void AnalyticsConsentController::ShowConsentDialog() {
  auto instance = Instance();
  if (instance->consentDialog) instance->consentDialog->ShowWindow();
}

engine::Routine AnalyticsConsentController::AskForConsent() {
  if (!_consentQuestionPending) {
    _consentQuestionPending = true;
    ShowConsentDialog();
  }
  while (_consentQuestionPending) co_await engine::NextFrame{};
  co_await engine::NextFrame{};
}

void AnalyticsConsentController::OnConsentDialogResult(bool answer) {
  _wasConsentGranted = answer;
  _initialized = true;
  engine::files::CreateDirectories(engine::platform::PersistentDataPath());
  engine::files::WriteAllBytes(ConsentFilepath(), {static_cast<uint8_t>(answer ? 1 : 0)});
  if (answer) Coroutiner::RunCoroutine(EventUpload());
  _consentQuestionPending = false;
  ActionExtentions::InvokeAndClear(E_OnConsentResolvedOneShot, E_OnConsentResolvedOneShot, answer);
}

void AnalyticsConsentController::WipeConsent() { engine::files::Delete(ConsentFilepath()); }

engine::Routine AnalyticsConsentController::EventUpload() {
  if (!engine::files::FileExists(ConsentEventFilepath())) co_return;
  co_await engine::NextFrame{};
}

void AnalyticsConsentController::Reset() {
  E_OnConsentResolvedOneShot.Clear();
  _wasConsentGranted = _consentQuestionPending = _initialized = false;
}

}  // namespace Varnok
