#pragma once
// The HUD's tabs other than the tour browser: add a tour, settings and the VR question.
#include <memory>

#include "scenes/SceneParts.h"

namespace Varnok {
class CustomToggle;
}

namespace scenes {
struct AddTourTab {
  std::shared_ptr<Object> view;
  std::shared_ptr<ui::Button> addTour;
};
AddTourTab AddAddTourTab(const std::shared_ptr<Object>& hud);

// The gyroscope and music switches, who is signed in and the app's version.
struct SettingsTab {
  std::shared_ptr<Object> view;
  std::shared_ptr<Varnok::CustomToggle> gyroToggle, bgmToggle;
};
SettingsTab AddSettingsTab(const std::shared_ptr<Object>& hud);

struct VRAskTab {
  std::shared_ptr<Object> view;
  std::shared_ptr<ui::Button> vrYes, vrNo;
};
VRAskTab AddVRAskTab(const std::shared_ptr<Object>& hud);
}  // namespace scenes
