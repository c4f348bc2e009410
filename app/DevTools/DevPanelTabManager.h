#pragma once
// The developer panel's two tabs, general settings and depth maps, one shown at a time;
// nothing switches while the warning screen stands before them. Main thread only.
#include <memory>

#include "engine/Object.h"

namespace Varnok {

class DevPanelTabManager : public engine::Component {
 public:
  static constexpr int kGeneralTab = 0;
  static constexpr int kDepthmapTab = 1;

  std::shared_ptr<engine::Object> GeneralTab, DepthmapTab, TrackingSpace, WarningScreen;
  // The depth-map tab is showing.
  bool tabActive = false;

  // The scene's tab manager (the panel is mostly hidden, so it registers when it wakes);
  // none when the scene has none.
  static std::shared_ptr<DevPanelTabManager> Instance();
  // 0: general, 1: depth maps; other values are ignored.
  void ShowTab(int tabID);

  void Awake() override;
  void OnDisable() override { tabActive = false; }
  void OnDestroy() override;

 private:
  static inline std::weak_ptr<DevPanelTabManager> _instance;
};

}  // namespace Varnok
