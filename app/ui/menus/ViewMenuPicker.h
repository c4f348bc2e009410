#pragma once
// The HUD's tabs: 0 the tour browser, 1 add a tour by code, 2 settings, 3 the VR question
// asked before a gallery opens. SetActiveView shows one view and hides the others; the
// small view menu lists the tabs. Main thread only.
#include <memory>

#include "engine/Object.h"
#include "foundation/singletons/SingletonBasis.h"

namespace engine::ui {
class Animator;
}

namespace Varnok {

class CustomToggle;

class ViewMenuPicker : public MonoSingleton<ViewMenuPicker> {
 public:
  static constexpr int VRQuestionTab = 3;
  static inline int selectedMenuTab = 0;
  static inline bool viewMenuActive = false;

  std::shared_ptr<engine::Object> TourView, AddTourView, SettingsView, VRAskView;
  std::shared_ptr<engine::Object> ViewMenu, CloseMenuButton, ProjectPopButton;
  std::shared_ptr<CustomToggle> GyroToggle, BGMToggle;

  void SetActiveView(int view);
  void Toggle();
  void ShowViewMenu();
  void HideViewMenu();
  void SetCloseMenuButtonVisibility(bool visible);
  void RefreshProjectButtonVisibility();

  void Start() override;
  void OnEnable() override;

  static void ResetStatics() {
    selectedMenuTab = 0;
    viewMenuActive = false;
    _instance.reset();
  }

 protected:
  void InitializeInstance() override;

 private:
  void ShowOnly(const std::shared_ptr<engine::Object>& view);
  bool m_started = false;
};

}  // namespace Varnok
