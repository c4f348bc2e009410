/*
 * Drives the tutorial as a chain of callbacks and coroutines: Awake subscribes, the content event
 * calls PrepareTutorial, the narration's arrival starts the list download, and the parsed list
 * starts the narration and one coroutine per highlight. The ways out meet in FinalizeTutorial.
 * m_state lets PrepareTutorial proceed only when armed, while m_isSkippingTutorial is the stop
 * signal that later steps test, because skipping does not cancel a download under way. Callbacks
 * handed to other objects hold weak pointers and do nothing once the component is gone.
 */
#include "uishell/tutorial/TutorialController.h"

#include <algorithm>
#include <functional>

#include "accounts/links/DeepLink.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/Wait.h"
#include "engine/WebRequest.h"
#include "engine/WebRequestWait.h"
#include "engine/audio/Audio.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "foundation/Utils/Locker.h"
#include "ui/hud/HUDController.h"
#include "uishell/tutorial/AudioDownloader.h"
#include "uishell/tutorial/TutorialAudioPlayer.h"
#include "ui/widgets/Toast.h"
#include "viewer/ContentManagement/ContentManager.h"

namespace Varnok {

namespace {

using Getter = std::function<float()>;
using Setter = std::function<void(float)>;

// Fades linearly from the value found at the start. The first pass sets that value, or the target
// at once when duration is 0; from 0 to 1 over 1 s, 0.25 s elapsed gives 0.25. If the owner dies,
// the fade ends without calling done.
engine::Routine FadeAlpha(std::weak_ptr<engine::Component> owner, Getter get, Setter set, float target, float duration,
                          bool unscaled, std::function<void()> done) {
  float from = 0;
  if (auto o = owner.lock(); engine::IsAlive(o)) from = get();
  float elapsed = 0;
  for (;;) {
    auto o = owner.lock();
    if (!engine::IsAlive(o)) co_return;
    const float t = duration > 0 ? std::min(elapsed / duration, 1.0f) : 1.0f;
    set(from + (target - from) * t);
    if (t >= 1) break;
    // Released before the wait, so a suspended fade does not keep the owner alive.
    o.reset();
    co_await engine::NextFrame{};
    elapsed += unscaled ? engine::Time::unscaledDeltaTime() : engine::Time::deltaTime();
  }
  if (done) done();
}

}  // namespace

void TutorialController::Awake() {
  // Forcing overrides only the disabled switch and is used up here; a stored preference still ends
  // the matter below.
  if (m_tutorialDisabled && !m_forceRunTutorial) return;
  m_forceRunTutorial = false;
  if (engine::PlayerPrefs::HasKey(kPrefKey)) return;
  // Stored before the link test: a first launch through a link counts as done.
  engine::PlayerPrefs::SetInt(kPrefKey, 1);
  engine::PlayerPrefs::Save();
  if (DeepLink::IsSet) return;

  if (m_tutorialSkipButtonCanvasGroup) m_tutorialSkipButtonCanvasGroup->alpha = 0;
  if (m_tutorialLoadingLabel) m_tutorialLoadingLabel->SetAlpha(0);
  auto self = std::weak_ptr<TutorialController>(std::static_pointer_cast<TutorialController>(shared_from_this()));
  m_contentLoadedKey = Pano::ContentManager::E_FirstBaseContentLoaded.Add([self] {
    if (auto s = self.lock(); engine::IsAlive(s)) s->PrepareTutorial();
  });
  m_subscribed = true;
  m_state = State::Armed;
}

void TutorialController::OnDestroy() {
  if (m_subscribed) Pano::ContentManager::E_FirstBaseContentLoaded.Remove(m_contentLoadedKey);
  m_subscribed = false;
}

void TutorialController::SetLocks(bool locked) {
  if (Pano::ContentManager::HasInstance()) {
    auto manager = Pano::ContentManager::Instance();
    if (locked) {
      manager->LockWarps(Locks::Tutorial);
      manager->LockContentSelection(Locks::Tutorial);
    } else {
      manager->UnlockWarps(Locks::Tutorial);
      manager->UnlockContentSelection(Locks::Tutorial);
    }
  }
  if (HUDController::HasInstance()) {
    if (locked)
      HUDController::Instance()->Lock(Locks::Tutorial);
    else
      HUDController::Instance()->Unlock(Locks::Tutorial);
  }
  if (m_hudMainPanelCanvasGroup) m_hudMainPanelCanvasGroup->blocksRaycasts = !locked;
}

void TutorialController::PrepareTutorial() {
  // The landing content shows once; later loads are not the first.
  if (m_subscribed) Pano::ContentManager::E_FirstBaseContentLoaded.Remove(m_contentLoadedKey);
  m_subscribed = false;
  // A skip before the content arrived has set Ending, so nothing is locked or downloaded then.
  if (m_state != State::Armed) return;
  m_state = State::Loading;
  SetLocks(true);
  if (m_tutorialPanelObject) m_tutorialPanelObject->SetActive(true);
  FadeLabel(1, 1);

  auto self = std::weak_ptr<TutorialController>(std::static_pointer_cast<TutorialController>(shared_from_this()));
  AudioDownloader::DownloadAudio(AudioDownloader::AudioRequest(
      m_tutorialUrl,
      [self](AudioDownloader::Clip clip) {
        if (auto s = self.lock(); engine::IsAlive(s)) s->OnAudioDownloaded(std::move(clip));
      },
      [self] {
        if (auto s = self.lock(); engine::IsAlive(s)) s->OnAudioFailed();
      },
      kAudioTimeout));
}

void TutorialController::OnAudioDownloaded(std::shared_ptr<engine::audio::AudioClip> clip) {
  m_downloadedClip = std::move(clip);
  // The result can arrive after a skip; the tutorial is then ended again rather than started.
  if (m_isSkippingTutorial) {
    FinalizeTutorial();
    return;
  }
  StartCoroutine(DownloadHighlightList());
}

void TutorialController::OnAudioFailed() {
  FadeLabel(0, 0.5f);
  if (m_isSkippingTutorial)
    FinalizeTutorial();
  else
    HandleTutorialLoadFailure();
}

engine::Routine TutorialController::DownloadHighlightList() {
  auto request = engine::http::WebRequest::Get(m_tutorialJsonUrl);
  request->Send();
  engine::http::InstallFramePolling(engine::http::detail::FramePolling().networkWait);
  const double deadline = engine::Time::unscaledTime() + kJsonTimeout;
  bool failed = false;
  for (;;) {
    if (request->IsDone()) break;
    if (engine::Time::unscaledTime() >= deadline) {
      failed = true;
      request->Abort();
      break;
    }
    co_await engine::WaitSecondsRealtime{m_jsonCheckInterval};
  }
  std::optional<std::vector<TutorialHighlighter::HighlightInfo>> list;
  if (!failed) {
    if (request->GetResult() != engine::http::Result::Success) {
      engine::Log::Warning("the tutorial's highlight list could not be downloaded: " +
                           (request->Error().empty() ? std::string("no answer") : request->Error()));
    } else {
      list = TutorialHighlighter::ParseHighlightList(request->Text());
      if (!list) engine::Log::Warning("TutorialController: the highlight list cannot be read");
    }
  }
  // Tests for a parsed list, not for entries: an empty JSON array still plays the narration,
  // without frames.
  if (list)
    RunTutorial(std::move(*list));
  else
    HandleTutorialLoadFailure();
}

void TutorialController::RunTutorial(std::vector<TutorialHighlighter::HighlightInfo> highlightInfo) {
  // Skipped while the list was on its way.
  if (m_isSkippingTutorial) return;
  m_state = State::Running;
  FadeLabel(0, 0.5f);
  FadeGroup(m_tutorialSkipButtonCanvasGroup, m_skipFade, 1, 1, false);
  if (m_tutorialAudioPlayer) {
    auto self = std::weak_ptr<TutorialController>(std::static_pointer_cast<TutorialController>(shared_from_this()));
    // Subscribed before Play, so the end cannot be missed. The player's Stop does not raise this
    // event; a skip reaches FinalizeTutorial directly.
    m_tutorialAudioPlayer->E_Finished_OneShot.Add([self] {
      if (auto s = self.lock(); engine::IsAlive(s)) s->FinalizeTutorial();
    });
    m_tutorialAudioPlayer->Play(m_downloadedClip);
  }
  // Each coroutine takes its own copy of info, since highlightInfo is gone once this method
  // returns. They run side by side, so entries may overlap in time and need no order.
  for (auto& info : highlightInfo) StartCoroutine(HighlightRoutine(info));
}

// The start follows the narration's position, not a clock: with StartTime 12 and Duration 3 the
// highlight begins once Time() reaches 12 and ends about 3 s later. Without a player the loop
// waits until the tutorial is skipped. A skip during Duration does not shorten that wait.
engine::Routine TutorialController::HighlightRoutine(TutorialHighlighter::HighlightInfo info) {
  while (!m_tutorialAudioPlayer || m_tutorialAudioPlayer->Time() < info.StartTime) {
    if (m_isSkippingTutorial) co_return;
    co_await engine::NextFrame{};
  }
  if (m_isSkippingTutorial) co_return;
  if (m_tutorialHighglighter) m_tutorialHighglighter->Highlight(info._Name);
  co_await engine::WaitSeconds{info.Duration};
  if (m_tutorialHighglighter) m_tutorialHighglighter->Dehighlight(info._Name);
}

void TutorialController::HandleTutorialLoadFailure() {
  engine::Log::Warning("the tutorial could not be loaded: it is skipped and runs at the next start");
  for (const char* message : kFailureToasts) GlobalToastPoster::Post(message, 0);
  engine::PlayerPrefs::DeleteKey(kPrefKey);
  engine::PlayerPrefs::Save();
  FinalizeTutorial();
}

void TutorialController::SkipTutorial() {
  m_isSkippingTutorial = true;
  FinalizeTutorial();
}

void TutorialController::FinalizeTutorial() {
  // Set at the natural end too, so highlight coroutines still waiting for their start time quit.
  m_isSkippingTutorial = true;
  m_state = State::Ending;
  if (m_tutorialPanelCanvasGroup) m_tutorialPanelCanvasGroup->interactable = false;
  std::weak_ptr<engine::Object> panel = m_tutorialPanelObject;
  FadeGroup(m_tutorialPanelCanvasGroup, m_panelFade, 0, 1, false, [panel] {
    if (auto p = panel.lock(); engine::IsAlive(p)) p->SetActive(false);
  });
  // At the natural end the player has already stopped itself and cleared its restore flag, so this
  // call leaves the music level as it is.
  if (m_tutorialAudioPlayer) m_tutorialAudioPlayer->Stop();
  SetLocks(false);
}

void TutorialController::FadeLabel(float target, float duration) {
  if (!m_tutorialLoadingLabel) return;
  StopCoroutine(m_labelFade);
  std::weak_ptr<engine::ui::Text> label = m_tutorialLoadingLabel;
  // The lambdas lock without a null check: FadeAlpha calls them only while it holds a live
  // reference to the same object.
  m_labelFade = StartCoroutine(FadeAlpha(
      m_tutorialLoadingLabel, [label] { return label.lock()->alpha(); },
      [label](float a) { label.lock()->SetAlpha(a); }, target, duration, true, nullptr));
}

void TutorialController::FadeGroup(const std::shared_ptr<engine::ui::CanvasGroup>& group, engine::Coroutine& slot,
                                   float target, float duration, bool unscaled, std::function<void()> done) {
  // Without a group there is nothing to fade, yet done must still run, or the panel would stay
  // active.
  if (!group) {
    if (done) done();
    return;
  }
  StopCoroutine(slot);
  std::weak_ptr<engine::ui::CanvasGroup> weak = group;
  slot = StartCoroutine(FadeAlpha(
      group, [weak] { return weak.lock()->alpha; }, [weak](float a) { weak.lock()->alpha = a; }, target, duration,
      unscaled, std::move(done)));
}

}  // namespace Varnok
