#pragma once
// The user's analytics consent: asked once in a yes/no dialog, kept as one byte (1 granted,
// 0 refused) in "analyticsConsent" in the persistent data folder, whose existence means
// the question was answered. E_OnConsentResolvedOneShot tells the answer once, then is
// cleared. The consent audit record and its upload arrive with the analytics subsystem.
// A scene singleton; the answer lives for the process. Main thread only.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Routine.h"
#include "foundation/singletons/SingletonBasis.h"
#include "ui/widgets/YesNoDialogBox.h"

namespace Varnok {

class AnalyticsConsentController : public MonoSingleton<AnalyticsConsentController> {
 public:
  // Set in the scene.
  std::shared_ptr<YesNoDialogBox> consentDialog;

  static inline engine::Delegate<void(bool)> E_OnConsentResolvedOneShot;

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
  // Uploads a waiting consent audit record; none is written yet, so it ends at once.
  static engine::Routine EventUpload();

  void OnConsentDialogResult(bool answer);

  // Back to the state of a fresh process (tests).
  static void Reset();

 protected:
  void InitializeInstance() override;

 private:
  static void Reload();
  static inline bool _wasConsentGranted = false;
  static inline bool _consentQuestionPending = false;
  static inline bool _initialized = false;
};

}  // namespace Varnok
