#pragma once
// A sliding switch of the HUD settings: the gyroscope or the background music. Its state
// is read back from the user settings after every change; a press applies the new state
// once. Main thread only.
#include <memory>

#include "engine/Math.h"
#include "engine/Object.h"

namespace engine::ui {
class Image;
}

namespace Varnok {

class CustomToggle : public engine::Component {
 public:
  std::shared_ptr<engine::ui::Image> m_background, m_handle;
  engine::Color onColor{0.25f, 0.7f, 0.4f, 1}, offColor{0.4f, 0.4f, 0.45f, 1};
  bool isOn = false;
  bool isGyroToggle = false;

  void Initialize();
  void Toggle();
  void Set(bool value);
  void SetBGM(bool value);
  void ToggleGyro();
  void Refresh();
  // Where Refresh puts the handle (x of its offset from the centre).
  float HandleX() const { return isOn ? 25.0f : -25.0f; }

  void Awake() override;
  void OnEnable() override;

 private:
  void ReadSetting();
};

}  // namespace Varnok
