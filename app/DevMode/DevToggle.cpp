#include "DevMode/DevToggle.h"

namespace Varnok {

void DevToggle::Awake() {
  auto button = GetComponent<engine::ui::Button>();
  if (!button) button = AddComponent<engine::ui::Button>();
  std::weak_ptr<engine::Component> self = weak_from_this();
  button->onClick += [self] {
    if (auto t = std::static_pointer_cast<DevToggle>(self.lock()); t && t->alive()) t->SetIsOn(!t->_isOn);
  };
  Refresh();
}

void DevToggle::SetIsOn(bool on) {
  if (on == _isOn) return;
  _isOn = on;
  Refresh();
  onValueChanged(on);
}

void DevToggle::Refresh() {
  if (auto image = GetComponent<engine::ui::Image>())
    image->color = _isOn ? engine::Color{0.1f, 0.7f, 0.2f, 1} : engine::Color{0.35f, 0.35f, 0.35f, 1};
}

}  // namespace Varnok
