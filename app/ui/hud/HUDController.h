#pragma once
// The HUD: the flat menu panel of the viewer scene (tour browser, add-tour, settings, the
// VR question). ShowHUD opens it (refused while open or locked unless forced), HideHUD
// closes it once the on-screen keyboard is gone (7 tries, 0.2 s apart; refused while
// locked), a double tap toggles it. The input state is "HUD" exactly while it is open.
// Lock bits (Locks) only refuse: they never open or close it by themselves.
//
// ViewedPanoId is filled by the viewer scene's content manager (the id of the pano on
// screen); unset, no pano is viewed. Main thread only.
#include "engine/Seam.h"
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <glm/glm.hpp>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Animator.h"
#include "foundation/Utils/Locker.h"
#include "foundation/singletons/SingletonBasis.h"
#include "foundation/Settings/SettingsManager.h"
#include "ui/hud/HudOpenState.h"

namespace Varnok {

class CBDVRController;
class LoadingCircle;
class BurgerMenuCBD;

class HUDController : public MonoSingleton<HUDController>, public ILockable {
 public:
  static inline bool& IsHUDOpen = HudOpenState::IsOpen;
  static inline engine::Seam<std::string()> ViewedPanoId{"HUDController::ViewedPanoId"};
  // Whether the synchroniser's first pass is done and whether content is loading (the
  // viewer fills them); unset: done, not loading.
  static inline engine::Seam<bool()> SyncInitDone{"HUDController::SyncInitDone"};
  static inline engine::Seam<bool()> IsLoadingContent{"HUDController::IsLoadingContent"};

  static inline engine::Delegate<void()> E_OnHudOpened;
  static inline engine::Delegate<void()> E_OnHudClosed;
  static inline engine::Delegate<void()> E_OnHudOpenedManually;
  static inline engine::Delegate<void()> E_OnOneSecAfterOpen;

  // Scene references (each may be unset).
  std::shared_ptr<engine::Object> HeadTransform;
  std::shared_ptr<engine::Object> HUDTransform;
  std::shared_ptr<engine::Object> HUDPanel;  // the panel the open and close show and hide
  // The panel's animator: opening activates its object and sets "Open", closing sets
  // "Close", whose animation hides the panel. Without one the open and close show and hide
  // HUDPanel themselves.
  std::shared_ptr<engine::ui::Animator> activePanelAnimator;
  static constexpr const char* kOpenTrigger = "Open";
  static constexpr const char* kCloseTrigger = "Close";
  std::shared_ptr<LoadingCircle> _downloadIndicator;
  std::shared_ptr<Varnok::CBDVRController> CBDVRController;
  std::shared_ptr<BurgerMenuCBD> _BurgerMenuCbd;
  bool OpenOnStart = true;

  float tapTreshold = 0.5f;
  static constexpr int kKeyboardTries = 7;
  static constexpr float kKeyboardWait = 0.2f;

  bool IsLocked() const override { return m_locker.IsLocked(); }
  void Lock(Locks locks) override { m_locker.Lock(locks); }
  void Unlock(Locks unlocks) override { m_locker.Unlock(unlocks); }
  Varnok::Locks GetLocks() const { return m_locker.Locks(); }

  // Disables the burger menu, then ShowHUD(false).
  void ShowHUD();
  void ShowHUD(bool force);
  void HideHUD();
  void ToggleHUD();
  void OnTap();
  void NulifyTap();
  // Hides once that pano is viewed and the HUD unlocked; a later call replaces the wait.
  void StartHideWithWaitForPano(const std::string& targetPanoId);
  void UpdateHUDPosition(std::optional<glm::vec3> offset = std::nullopt);
  void UnlockContentSyncWasInit();
  engine::Routine ShowHUDAfterPortrait();

  float UseTime() const { return m_useTime; }
  glm::vec3 OffsetVector() const { return offsetVector; }
  bool Tapped() const { return tapped; }
  // The content-loading lock of the download indicator follows the content loader.
  void OnContentLoadingStarted();
  void OnContentLoadingFinished();

  void Awake() override;
  void Start() override;
  void OnDestroy() override;

  static void ResetStatics();
  static void Reset() { ResetStatics(); }
  static void ConnectSettings() {
    SettingsManager::SetHUDOpenSource([] { return IsHUDOpen; });
  }

 private:
  void CloseNow();
  engine::Routine KeyboardThenClose();
  engine::Routine TapTimer();
  static engine::Routine WaitForPanoThenHide(std::weak_ptr<HUDController> self, std::string target);
  static engine::Routine OneSecAfterOpen();
  Locker m_locker;
  bool tapped = false;
  double openTime = 0;
  float m_useTime = 0;
  glm::vec3 offsetVector{0, 0, 0};
  engine::CallbackKey m_toggleKey;
  engine::Coroutine m_hideWait;
  std::vector<std::pair<int, engine::CallbackKey>> m_eventKeys;
};

}  // namespace Varnok
