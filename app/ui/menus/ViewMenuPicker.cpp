/*
 * Shows one tab's view at a time and keeps the view menu, the on-screen keyboard and two extra
 * buttons in step with it. Tab changes go through SetActiveView, which records the tab last, so
 * HideViewMenu still sees the previous one. Keyboard and gallery state come from optional UiLinks
 * hooks, tested before each call.
 */
#include "ui/menus/ViewMenuPicker.h"

#include "ui/UiLinks.h"
#include "ui/hud/CustomToggle.h"

namespace Varnok {

namespace {
void HideKeyboard() {
  if (UiLinks::HideKeyboard) UiLinks::HideKeyboard();
}
}  // namespace

void ViewMenuPicker::InitializeInstance() {}

void ViewMenuPicker::Start() {
  SetCloseMenuButtonVisibility(false);
  SetActiveView(0);
  if (GyroToggle) GyroToggle->Initialize();
  if (BGMToggle) BGMToggle->Initialize();
  // OnEnable does nothing until this is set, so Start calls it by hand once the toggles are
  // initialized.
  m_started = true;
  OnEnable();
}

void ViewMenuPicker::ShowOnly(const std::shared_ptr<engine::Object>& view) {
  for (auto& v : {TourView, AddTourView, SettingsView, VRAskView})
    if (v) v->SetActive(v == view);
}

void ViewMenuPicker::SetActiveView(int view) {
  switch (view) {
    case 0:
    case 2:
    case 3:
      ShowOnly(view == 0 ? TourView : view == 2 ? SettingsView : VRAskView);
      HideViewMenu();
      // Has to follow HideViewMenu: when tab 1 is left with the menu open, that call asks for the
      // keyboard to reopen, and this hides it.
      HideKeyboard();
      break;
    case 1:
      ShowOnly(AddTourView);
      HideViewMenu();
      break;
    default:
      HideKeyboard();
      break;
  }
  selectedMenuTab = view;
  RefreshProjectButtonVisibility();
}

void ViewMenuPicker::Toggle() {
  if (viewMenuActive)
    HideViewMenu();
  else
    ShowViewMenu();
}

void ViewMenuPicker::ShowViewMenu() {
  viewMenuActive = true;
  if (ViewMenu) ViewMenu->SetActive(true);
  if (UiLinks::IsKeyboardVisible && UiLinks::IsKeyboardVisible()) HideKeyboard();
}

void ViewMenuPicker::HideViewMenu() {
  if (!viewMenuActive) return;
  viewMenuActive = false;
  if (selectedMenuTab == 1 && UiLinks::ReopenKeyboard) UiLinks::ReopenKeyboard();
  if (ViewMenu) ViewMenu->SetActive(false);
}

void ViewMenuPicker::OnEnable() {
  if (!m_started) return;
  // Enabling again never returns to the VR question; it falls back to tab 0.
  if (selectedMenuTab == VRQuestionTab) SetActiveView(0);
  SetCloseMenuButtonVisibility(UiLinks::HasSelectedGallery && UiLinks::HasSelectedGallery());
}

void ViewMenuPicker::SetCloseMenuButtonVisibility(bool visible) {
  if (CloseMenuButton) CloseMenuButton->SetActive(visible);
}

void ViewMenuPicker::RefreshProjectButtonVisibility() {
  if (!ProjectPopButton) return;
  // Without the project hook the button stays hidden on every tab.
  ProjectPopButton->SetActive(selectedMenuTab == 0 && UiLinks::ViewIsInProject && UiLinks::ViewIsInProject());
}

}  // namespace Varnok
