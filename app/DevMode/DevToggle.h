#pragma once
// An on/off switch of the developer panel: a click flips it; SetIsOn raises onValueChanged
// only when the state changes (so setting it from the settings does not echo a handler
// for an unchanged switch). Its image is green while on.
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

class DevToggle : public engine::Component {
 public:
  engine::Delegate<void(bool)> onValueChanged;

  bool isOn() const { return _isOn; }
  void SetIsOn(bool on);
  // For the scene's initial state: no handler runs.
  void SetIsOnWithoutNotify(bool on) {
    _isOn = on;
    Refresh();
  }
  void Awake() override;

 private:
  void Refresh();
  bool _isOn = false;
};

}  // namespace Varnok
