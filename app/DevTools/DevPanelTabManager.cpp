/*
 * Switches the developer panel between its two tabs and keeps one manager findable, looking it up
 * in the scene when none is registered.
 */
#include "DevTools/DevPanelTabManager.h"

#include "engine/Engine.h"

namespace Varnok {

std::shared_ptr<DevPanelTabManager> DevPanelTabManager::Instance() {
  auto instance = engine::Live(_instance);
  if (!instance) {
    instance = engine::FindObjectOfType<DevPanelTabManager>();
    _instance = instance;
  }
  return instance;
}

void DevPanelTabManager::Awake() {
  if (!engine::Live(_instance)) _instance = engine::WeakSelf(this);
}

void DevPanelTabManager::ShowTab(int tabID) {
  if (WarningScreen && WarningScreen->activeSelf()) return;
  if (tabID != kGeneralTab && tabID != kDepthmapTab) return;
  tabActive = tabID == kDepthmapTab;
  if (GeneralTab) GeneralTab->SetActive(!tabActive);
  if (DepthmapTab) DepthmapTab->SetActive(tabActive);
}

void DevPanelTabManager::OnDestroy() {
  // A second manager that goes away must not unregister the first.
  if (engine::Live(_instance).get() == this) _instance.reset();
}

}  // namespace Varnok
