#pragma once
// Clicking by looking. Two independent dwells:
//
// GazeTrigger follows InputManager::SelectedObject. It looks for a GazeTriggerable on the
// object or its two nearest ancestors; while the gaze rests there it waits the target's
// StartDelay, then raises E_Progress (elapsed / TriggeringTime) each step and clicks the
// target when TriggeringTime is reached, starting over from zero. A press, or another
// object, resets it; no object, or an active laser pointer, drops the target. It advances
// only through UpdateTrigger() (whoever owns the head ray drives it); its own Update does
// nothing. GazeTriggerView shows the progress as a filling image.
//
// GazeUIControl sits on a UI control with a selectable and a click handler: the pointer
// entering starts a delay of LoadingDelay seconds of game time (checked every 0.1 s), then
// GazeLoadingCursor fills over LoadingTime seconds of unscaled time, then the control gets
// pointer down, and 0.1 s later pointer up and a click. Leaving stops it and hides the
// cursor; the pointer must leave and enter again for a second click.
//
// CursorRotator spins its object about its z axis at RotationSpeed degrees per unscaled
// second. Main thread only.
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class GazeTriggerable : public engine::Component {
 public:
  float m_startDelay = 1, m_triggeringTime = 2;
  float StartDelay() const { return m_startDelay; }
  float TriggeringTime() const { return m_triggeringTime; }
  void Trigger();
  void Awake() override;

 private:
  std::shared_ptr<engine::ui::IPointerClickHandler> m_clickable;
};

class GazeTrigger : public engine::Component {
 public:
  static constexpr int MAX_HIERARCHY_TRAVERSE = 3;
  static inline bool IsLoading = false;
  engine::Delegate<void(float)> E_Progress;
  engine::Delegate<void()> E_Reset;

  void UpdateTrigger();
  void Reset();
  void TryGetTriggerable();
  void HandleGazeOnTriggerable();
  void HandleTriggerableLost();

  std::shared_ptr<GazeTriggerable> triggerable() const { return m_triggerable; }
  std::shared_ptr<engine::Object> focusedObject() const { return m_focusedObject; }
  float triggerTime() const { return m_triggerTime; }
  float delayTime() const { return m_delayTime; }

  void Start() override;
  static void ResetStatics() { IsLoading = false; }

 private:
  std::shared_ptr<engine::Object> m_focusedObject;
  std::shared_ptr<GazeTriggerable> m_triggerable;
  float m_triggerTime = 0, m_delayTime = 0;
};

class GazeTriggerView : public engine::Component {
 public:
  std::shared_ptr<GazeTrigger> m_trigger;
  std::shared_ptr<engine::ui::Image> m_image;

  void HandleTriggerProgress(float progress);
  void HandleTriggerReset();
  void Start() override;
  void OnDestroy() override;

 private:
  engine::CallbackKey progressKey_{}, resetKey_{};
};

// The one dwell ring; hidden from its registration until a dwell shows it.
class GazeLoadingCursor : public MonoSingleton<GazeLoadingCursor> {
 public:
  std::shared_ptr<engine::ui::Image> loadingCircleImage;
  bool isShown = false;

  void Show();
  void Hide();
  // Only while shown: a late step after Hide leaves the image as it was.
  void SetProgress(float progress);

 protected:
  void InitializeInstance() override;
};

class GazeUIControl : public engine::Component, public engine::ui::IPointerEnterHandler,
                      public engine::ui::IPointerExitHandler {
 public:
  float LoadingDelay = 1, LoadingTime = 1;
  // Dwell only in phone VR mode, where the head ray is the pointer (the scene's choice for
  // controls a flat-mode finger or mouse also hovers).
  bool RequireVRMode = false;

  void OnPointerEnter(engine::ui::PointerEventData&) override;
  void OnPointerExit(engine::ui::PointerEventData&) override;
  void StartLoadingState();
  void StopLoadingState();
  void ActivateLoadingCursor();
  void DeactivateLoadingCursor();

  void Awake() override;

 private:
  engine::Routine LoadingState();
  engine::Routine LoadingCursorProgress();
  engine::Routine Release(std::shared_ptr<engine::ui::PointerEventData> data);
  std::shared_ptr<engine::ui::IPointerClickHandler> clickable;
  std::shared_ptr<engine::ui::Selectable> selectable;
  engine::Coroutine loadingStateRoutine, loadingCursorProgressRoutine;
  bool delayStarted_ = false, fillStarted_ = false;
};

class CursorRotator : public engine::Component {
 public:
  float RotationSpeed = 10;
  void Update() override;
};

}  // namespace Varnok
