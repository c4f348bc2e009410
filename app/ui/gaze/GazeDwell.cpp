/*
 * Turns a gaze that rests on something into a click, along two paths that share no state. On the
 * first, the caller of UpdateTrigger drives GazeTrigger, which finds a target, counts its delay
 * and fill, reports to GazeTriggerView through two delegates and ends in GazeTriggerable::Trigger.
 * On the second, GazeUIControl passes from one coroutine to the next: LoadingState,
 * LoadingCursorProgress, Release. Its controls draw on a single GazeLoadingCursor, which has to
 * exist by the time a dwell begins to fill.
 */
#include "ui/gaze/GazeDwell.h"

#include <glm/gtc/quaternion.hpp>

#include "DevMode/GyroTrackingSetupForTesting.h"
#include "engine/Engine.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LaserPointer.h"

namespace Varnok {

using InputManagement::InputManager;
using InputManagement::LaserPointer;

void GazeTriggerable::Awake() { m_clickable = engine::ui::HandlerOn<engine::ui::IPointerClickHandler>(gameObject()); }

void GazeTriggerable::Trigger() {
  if (!m_clickable) return;
  // The shared_ptr keeps the handler's memory, not its life in the engine, so a handler that is a
  // component is tested before it is called.
  if (auto c = std::dynamic_pointer_cast<engine::Component>(m_clickable); c && !engine::IsAlive(c)) return;
  if (m_clickable->IsClickable()) m_clickable->OnPointerClick();
}

void GazeTrigger::Start() {
  if (GyroTrackingSetupForTesting::TestMode) SetEnabled(false);
}

void GazeTrigger::Reset() {
  m_triggerTime = 0;
  m_delayTime = 0;
  IsLoading = false;
  E_Reset();
}

void GazeTrigger::UpdateTrigger() {
  auto laser = LaserPointer::Instance();
  auto manager = InputManager::HasInstance() ? InputManager::Instance() : nullptr;
  const auto selected = manager ? manager->SelectedObject : nullptr;
  if ((laser && laser->isActiveAndEnabled()) || !selected) {
    // Losing the target also forgets the focused object, so looking back at the same one counts as
    // a change and starts its delay from zero.
    if (m_triggerable) HandleTriggerableLost();
    return;
  }
  const bool changed = selected != m_focusedObject;
  // Tested before the change is acted on: a press leaves m_focusedObject as it was, so an object
  // first met in this step still counts as changed in the next one.
  if (InputManager::inputBegan()) {
    Reset();
    return;
  }
  if (changed) {
    Reset();
    TryGetTriggerable();
    return;
  }
  if (m_triggerable) HandleGazeOnTriggerable();
}

void GazeTrigger::TryGetTriggerable() {
  auto manager = InputManager::HasInstance() ? InputManager::Instance() : nullptr;
  // Stored even when no target is found, so the search is not repeated until the selection
  // changes.
  m_focusedObject = manager ? manager->SelectedObject : nullptr;
  m_triggerable = nullptr;
  auto level = m_focusedObject;
  for (int i = 0; i < MAX_HIERARCHY_TRAVERSE && level; ++i, level = level->parent()) {
    m_triggerable = level->GetComponent<GazeTriggerable>();
    if (m_triggerable) break;
  }
}

// With a delay of 1, a triggering time of 2 and steps of 0.25 s, four steps fill the delay, the
// next eight raise progress from 0.125 to 1, and the eighth clicks. Time beyond the delay is not
// carried into the fill. Reset clears both counters, so a gaze that stays waits the whole delay
// again.
void GazeTrigger::HandleGazeOnTriggerable() {
  IsLoading = true;
  const float dt = engine::Time::deltaTime();
  if (m_delayTime < m_triggerable->StartDelay()) {
    m_delayTime += dt;
    return;
  }
  m_triggerTime += dt;
  E_Progress(m_triggerTime / m_triggerable->TriggeringTime());
  if (m_triggerTime >= m_triggerable->TriggeringTime()) {
    m_triggerable->Trigger();
    Reset();
  }
}

void GazeTrigger::HandleTriggerableLost() {
  Reset();
  m_triggerable = nullptr;
  m_focusedObject = nullptr;
}

void GazeTriggerView::Start() {
  if (!m_trigger) return;
  // The delegates hold the view weakly, so they do not keep it alive; the keys let OnDestroy take
  // the handlers off again.
  std::weak_ptr<GazeTriggerView> weak = std::static_pointer_cast<GazeTriggerView>(shared_from_this());
  progressKey_ = m_trigger->E_Progress.Add([weak](float p) {
    if (auto v = weak.lock(); engine::IsAlive(v)) v->HandleTriggerProgress(p);
  });
  resetKey_ = m_trigger->E_Reset.Add([weak] {
    if (auto v = weak.lock(); engine::IsAlive(v)) v->HandleTriggerReset();
  });
}

void GazeTriggerView::OnDestroy() {
  if (!engine::IsAlive(m_trigger)) return;
  m_trigger->E_Progress.Remove(progressKey_);
  m_trigger->E_Reset.Remove(resetKey_);
}

void GazeTriggerView::HandleTriggerProgress(float progress) {
  if (!engine::IsAlive(m_image)) return;
  m_image->SetEnabled(true);
  m_image->fillAmount = progress;
}

void GazeTriggerView::HandleTriggerReset() {
  if (!engine::IsAlive(m_image)) return;
  m_image->fillAmount = 0;
  m_image->SetEnabled(false);
}

void GazeLoadingCursor::InitializeInstance() {
  loadingCircleImage = GetComponent<engine::ui::Image>();
  // Hidden once registered: a ring hidden before then is never found as the one ring.
  Hide();
}

void GazeLoadingCursor::Show() {
  isShown = true;
  gameObject()->SetActive(true);
}

void GazeLoadingCursor::Hide() {
  isShown = false;
  gameObject()->SetActive(false);
}

void GazeLoadingCursor::SetProgress(float progress) {
  if (isShown && engine::IsAlive(loadingCircleImage)) loadingCircleImage->fillAmount = progress;
}

void GazeUIControl::Awake() {
  clickable = engine::ui::HandlerOn<engine::ui::IPointerClickHandler>(gameObject());
  selectable = GetComponent<engine::ui::Selectable>();
}

void GazeUIControl::OnPointerEnter(engine::ui::PointerEventData&) {
  // A second enter without an exit restarts the dwell instead of running two at once.
  StopLoadingState();
  if (RequireVRMode && !InputManager::CBD_VRMode) return;
  StartLoadingState();
}

void GazeUIControl::OnPointerExit(engine::ui::PointerEventData&) { StopLoadingState(); }

void GazeUIControl::StartLoadingState() {
  delayStarted_ = true;
  loadingStateRoutine = StartCoroutine(LoadingState());
}

void GazeUIControl::StopLoadingState() {
  // Once a dwell has started, every stop hides the shared cursor.
  if (delayStarted_) {
    StopCoroutine(loadingStateRoutine);
    DeactivateLoadingCursor();
  }
  if (fillStarted_) StopCoroutine(loadingCursorProgressRoutine);
}

void GazeUIControl::ActivateLoadingCursor() {
  auto cursor = GazeLoadingCursor::Instance();
  cursor->Show();
  cursor->SetProgress(0);
}

void GazeUIControl::DeactivateLoadingCursor() { GazeLoadingCursor::Instance()->Hide(); }

engine::Routine GazeUIControl::LoadingState() {
  float elapsed = 0;
  double last = engine::Time::time();
  for (;;) {
    if (elapsed >= LoadingDelay) {
      fillStarted_ = true;
      ActivateLoadingCursor();
      loadingCursorProgressRoutine = StartCoroutine(LoadingCursorProgress());
      co_return;
    }
    elapsed += static_cast<float>(engine::Time::time() - last);
    last = engine::Time::time();
    co_await engine::WaitSeconds{0.1f};
  }
}

engine::Routine GazeUIControl::LoadingCursorProgress() {
  float elapsed = 0;
  while (elapsed < LoadingTime) {
    elapsed += engine::Time::unscaledDeltaTime();
    GazeLoadingCursor::Instance()->SetProgress(elapsed / LoadingTime);
    co_await engine::NextFrame{};
  }
  auto data = std::make_shared<engine::ui::PointerEventData>();
  if (selectable) selectable->OnPointerDown(*data);
  // No handle is kept, so StopLoadingState does not end Release: a pointer that leaves within the
  // 0.1 s still completes the press. The shared data outlives this coroutine and serves both down
  // and up.
  StartCoroutine(Release(data));
  DeactivateLoadingCursor();
}

engine::Routine GazeUIControl::Release(std::shared_ptr<engine::ui::PointerEventData> data) {
  co_await engine::WaitSeconds{0.1f};
  if (selectable && engine::IsAlive(selectable)) selectable->OnPointerUp(*data);
  if (clickable && clickable->IsClickable()) clickable->OnPointerClick();
}

void CursorRotator::Update() {
  auto o = gameObject();
  const float degrees = RotationSpeed * engine::Time::unscaledDeltaTime();
  // Multiplying on the right turns about the object's own z axis, whatever its present rotation;
  // at speed 10 a frame of 0.02 s adds 0.2 degrees.
  o->localRotation = o->localRotation * glm::angleAxis(glm::radians(degrees), glm::vec3(0, 0, 1));
}

}  // namespace Varnok
