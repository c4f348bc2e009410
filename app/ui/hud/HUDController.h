#pragma once
// The HUD: the menu panel over the pano (the content list lives in it). Lock bits block
// opening and closing; a hide can wait for a pano to be the one viewed. The menus, the
// burger menu and the VR switch come with the user interface; here the panel is shown and
// hidden and the state is kept.
//
// ViewedPanoId is filled by the viewer scene's content manager (the id of the pano on
// screen); unset, no pano is viewed and waiting hides never finish. Main thread only.
#include <functional>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "foundation/Utils/Locker.h"
#include "foundation/singletons/SingletonBasis.h"
#include "foundation/Settings/SettingsManager.h"

namespace Varnok {

class CBDVRController;

class HUDController : public MonoSingleton<HUDController>, public ILockable {
 public:
  static inline bool IsHUDOpen = false;
  static inline std::function<std::string()> ViewedPanoId;

  // The panel shown while the HUD is open (set in the scene; may be unset).
  std::shared_ptr<engine::Object> HUDPanel;
  // The Cardboard mode choice (set in the scene; may be unset).
  std::shared_ptr<Varnok::CBDVRController> CBDVRController;
  // Opened when the scene starts.
  bool OpenOnStart = true;

  bool IsLocked() const override { return m_locker.IsLocked(); }
  void Lock(Locks locks) override { m_locker.Lock(locks); }
  void Unlock(Locks unlocks) override { m_locker.Unlock(unlocks); }
  Locks GetLocks() const { return m_locker.Locks(); }
  // The first synchronisation query has ended: its spinner lock goes.
  void UnlockContentSyncWasInit() { Unlock(Locks::ContentSyncWasInit); }

  // Opens the HUD unless it is open or locked.
  void ShowHUD();
  // Opens the HUD; refused while open or locked unless forced.
  void ShowHUD(bool force);
  // Hides the HUD; nothing while locked.
  void HideHUD();
  // Hides the HUD as soon as that pano is the one viewed and the HUD is unlocked; gives up
  // when the HUD closes first.
  void StartHideWithWaitForPano(const std::string& targetPanoId);
  // Faces the head's forward direction (the panel is screen-space here: nothing to move).
  void UpdateHUDPosition() {}
  const std::string& PendingHideTarget() const { return m_hideTarget; }

  void Start() override;
  void Update() override;
  void OnDestroy() override;

  // Clears the static state (tests).
  static void ResetStatics();
  static void Reset() { ResetStatics(); }
  // Tells the settings whether the HUD is open (the app does this at start).
  static void ConnectSettings() {
    SettingsManager::SetHUDOpenSource([] { return IsHUDOpen; });
  }

 private:
  void SetOpen(bool open);
  Locker m_locker;
  std::string m_hideTarget;
  bool m_waitingHide = false;

};

}  // namespace Varnok
