#pragma once
// The HUD's tab switch driven by a dropdown whose value is the tab (0 tour browser, 1 add
// a tour, 2 settings, 3 the VR question, as ViewMenuPicker numbers them). At creation the
// tour browser shows and the add-tour and settings views are hidden. SetActiveView(view)
// shows only that tab's view for 0 to 3 and ignores other values; SetActiveView() takes the
// dropdown's value (bound to its change in the scene). Main thread only.
#include <memory>

#include "engine/Object.h"

namespace engine::ui {
class Dropdown;
}

namespace Varnok {

class HUDTabPicker : public engine::Component {
 public:
  std::shared_ptr<engine::Object> TourView, AddTourView, SettingsView, VRAskView;
  std::shared_ptr<engine::ui::Dropdown> _dropdown;

  void SetActiveView();
  void SetActiveView(int view);

  void Awake() override;
};

}  // namespace Varnok
