#pragma once
// The first-launch tutorial of the viewer scene.
//
// Decided when the component is created: nothing when it is switched off (unless forced
// once), when the preference "TutorialFirstLaunch" exists, or when the app was opened by a
// link; otherwise the preference is stored (also before the link test) and the tutorial
// waits for the landing content (ContentManager::E_FirstBaseContentLoaded). Then it locks
// warps, content selection and the HUD (Locks::Tutorial), shows its panel with a loading
// label, downloads the narration (10 s time-out) and the highlight list (5 s), plays the
// narration through its TutorialAudioPlayer and frames each listed control from its start
// time for its duration. The skip button, the end of the narration and a failed download
// end it: the panel fades out, the music level comes back and the locks are lifted. A
// failed download posts three toasts and deletes the preference, so the next launch tries
// again. Ending twice is harmless. Main thread only.
#include <memory>
#include <string>
#include <functional>
#include <vector>

#include "engine/Delegate.h"

#include "engine/Object.h"
#include "engine/Routine.h"
#include "uishell/tutorial/TutorialHighlighter.h"

namespace engine::audio {
class AudioClip;
}
namespace engine::ui {
class CanvasGroup;
class Text;
}  // namespace engine::ui

namespace Varnok {

class TutorialAudioPlayer;

class TutorialController : public engine::Component {
 public:
  static constexpr const char* kPrefKey = "TutorialFirstLaunch";
  static constexpr float kAudioTimeout = 10;     // seconds
  static constexpr double kJsonTimeout = 5;      // seconds
  static constexpr double m_jsonCheckInterval = 1;  // seconds
  static constexpr const char* kFailureToasts[3] = {"Failed to load tutorial", "Please make sure you have a good...",
                                                    "internet connection next time"};

  // Scene settings.
  bool m_forceRunTutorial = false;
  bool m_tutorialDisabled = false;
  std::string m_tutorialUrl;
  std::string m_tutorialJsonUrl;
  std::shared_ptr<TutorialAudioPlayer> m_tutorialAudioPlayer;
  std::shared_ptr<engine::Object> m_tutorialPanelObject;
  std::shared_ptr<engine::ui::Text> m_tutorialLoadingLabel;
  std::shared_ptr<engine::Object> m_tutorialSkipButton;
  std::shared_ptr<engine::ui::CanvasGroup> m_tutorialSkipButtonCanvasGroup;
  std::shared_ptr<engine::ui::CanvasGroup> m_tutorialPanelCanvasGroup;
  std::shared_ptr<engine::ui::CanvasGroup> m_hudMainPanelCanvasGroup;
  std::shared_ptr<TutorialHighlighter> m_tutorialHighglighter;

  enum class State { Off, Armed, Loading, Running, Ending };
  State CurrentState() const { return m_state; }
  bool IsSkippingTutorial() const { return m_isSkippingTutorial; }
  const std::shared_ptr<engine::audio::AudioClip>& DownloadedClip() const { return m_downloadedClip; }

  void SkipTutorial();
  void PrepareTutorial();

  void Awake() override;
  void OnDestroy() override;

 private:
  void OnAudioDownloaded(std::shared_ptr<engine::audio::AudioClip> clip);
  void OnAudioFailed();
  engine::Routine DownloadHighlightList();
  void RunTutorial(std::vector<TutorialHighlighter::HighlightInfo> highlightInfo);
  engine::Routine HighlightRoutine(TutorialHighlighter::HighlightInfo info);
  void HandleTutorialLoadFailure();
  void FinalizeTutorial();
  void SetLocks(bool locked);
  // Alpha fades; `unscaled` runs on unscaled time. A new fade of the same target replaces
  // the running one.
  void FadeLabel(float target, float duration);
  void FadeGroup(const std::shared_ptr<engine::ui::CanvasGroup>& group, engine::Coroutine& slot, float target,
                 float duration, bool unscaled, std::function<void()> done = nullptr);

  std::shared_ptr<engine::audio::AudioClip> m_downloadedClip;
  bool m_isSkippingTutorial = false;
  bool m_subscribed = false;
  State m_state = State::Off;
  engine::CallbackKey m_contentLoadedKey;
  engine::Coroutine m_labelFade, m_skipFade, m_panelFade;
};

}  // namespace Varnok
