#pragma once
// The user's analytics consent: asked once in a yes/no dialog, kept as one byte (1 granted,
// 0 refused) in "analyticsConsent" in the persistent data folder, whose existence means
// the question was answered. E_OnConsentResolvedOneShot tells the answer once, then is
// cleared. A grant writes an audit message (the consent form's text, the legal documents'
// versions, the place) to "analyticsConsentPayload" and uploads it to the "analyticsAudit"
// topic of the Kafka REST Proxy; afterwards the file is renamed with ".sent" (accepted) or
// ".failed" (refused) appended. Without an answer from the proxy (or a 408, 429, 5xx) the
// upload retries every 10 s while its host lives, and again at the next start. A grant
// whose audit could not be written (the legal-documents dictionary missing) writes it at
// the next start. One upload runs at a time.
// A scene singleton; the answer lives for the process. Main thread only.
#include <memory>
#include <optional>
#include <string>

#include "engine/Delegate.h"
#include "engine/Json.h"
#include "engine/Routine.h"
#include "foundation/singletons/SingletonBasis.h"
#include "ui/widgets/YesNoDialogBox.h"

namespace Varnok {

class AnalyticsConsentController : public MonoSingleton<AnalyticsConsentController> {
 public:
  // Set in the scene.
  std::shared_ptr<YesNoDialogBox> consentDialog;

  static inline engine::Delegate<void(bool)> E_OnConsentResolvedOneShot;

  static constexpr const char* ConsentAction = "User granted consent inside application.";
  static constexpr const char* ConsentEventName = "AnalyticsConsentGranted";

  static std::string ConsentFilepath();
  static std::string ConsentEventFilepath();
  // The stored answer; the first read loads it from the consent file.
  static bool WasConsentGranted();
  // The consent file exists (looked up on every read).
  static bool WasAskedForConsent();

  // Shows the dialog unless the question is pending; ends in the frame after the answer.
  static engine::Routine AskForConsent();
  static void ShowConsentDialog();
  // The question is asked again at the next start; this run keeps its answer.
  static void WipeConsent();
  // Uploads a waiting audit message; ends at once when none waits or one upload runs.
  static engine::Routine EventUpload();
  static bool IsUploading() { return _isUploading; }

  void OnConsentDialogResult(bool answer);

  // The audit message of a grant, as written to the payload file; none when the consent
  // form or the consent schema asset is missing. Throws when the legal-documents
  // dictionary is missing or unreadable.
  static std::optional<std::string> BuildConsentMessage();

  // Back to the state of a fresh process (tests).
  static void Reset();

 protected:
  void InitializeInstance() override;

 private:
  static void Reload();
  // Writes the payload file; false when the audit could not be built.
  static bool SaveConsentGrantedEvent();
  static bool AuditIsOwed();
  static inline bool _wasConsentGranted = false;
  static inline bool _consentQuestionPending = false;
  static inline bool _initialized = false;
  static inline bool _isUploading = false;
};

}  // namespace Varnok
