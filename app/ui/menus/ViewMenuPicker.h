#pragma once
// The HUD menu's tabs. Tab 3 is the VR question asked before a gallery opens. The tabs
// themselves come with the menus; here the shown tab is kept.
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class ViewMenuPicker : public MonoSingleton<ViewMenuPicker> {
 public:
  static constexpr int VRQuestionTab = 3;
  static inline int selectedMenuTab = 0;

  void SetActiveView(int view) { selectedMenuTab = view; }

  static void ResetStatics() {
    selectedMenuTab = 0;
    _instance.reset();
  }
};

}  // namespace Varnok
