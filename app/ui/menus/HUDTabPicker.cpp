/*
 * Switches between four views by index, leaving at most the chosen one active.
 */
#include "ui/menus/HUDTabPicker.h"

#include "engine/ui/Dropdown.h"

namespace Varnok {

void HUDTabPicker::Awake() {
  if (TourView) TourView->SetActive(true);
  if (AddTourView) AddTourView->SetActive(false);
  if (SettingsView) SettingsView->SetActive(false);
}

void HUDTabPicker::SetActiveView() {
  if (_dropdown) SetActiveView(_dropdown->value());
}

void HUDTabPicker::SetActiveView(int view) {
  if (view < 0 || view > 3) return;
  const std::shared_ptr<engine::Object> views[] = {TourView, AddTourView, SettingsView, VRAskView};
  // The array order defines the tab numbers: 2 activates SettingsView and deactivates the others.
  // Unset views are skipped.
  for (int i = 0; i < 4; ++i)
    if (views[i]) views[i]->SetActive(i == view);
}

}  // namespace Varnok
