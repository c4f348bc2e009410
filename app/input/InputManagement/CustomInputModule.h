#pragma once
// The standard module for the HUD in flat mode: asks to be active only while the state is
// "HUD" and the view is not in VR mode. One instance; a second removes itself.
#include <memory>

#include "engine/ui/EventSystem.h"

namespace Varnok {

class CustomInputModule : public engine::ui::StandaloneInputModule {
 public:
  static bool isModuleActive() {
    auto i = _instance.lock();
    return i && i->_isModuleActive;
  }
  bool shouldActivateModule = false;
  bool wasActive = false;

  void Awake() override;
  bool ShouldActivateModule() const override;
  void ActivateModule() override;
  void DeactivateModule() override;

  static void ResetStatics() { _instance.reset(); }

 private:
  static inline std::weak_ptr<CustomInputModule> _instance;
  bool _isModuleActive = false;
};

}  // namespace Varnok
