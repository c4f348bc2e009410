#pragma once
// Two developer panels over the three numbers that shape a depth-map pano: the minimum and
// maximum displacement and the sphere's scale. Both keep their values to themselves; what
// they show is what they hold.
//
// DepthmapController: an overlay with a slider that edits one value at a time (the current
// setting) and three info texts. Set Canvas (and the texts and slider) before its Start.
// DepthmapTabController: a developer tab taking whole numbers from the numeric keyboard:
// StartReadingKeyboard(0, 1 or 2) opens it for that value; submitting parses the number text
// and stores it (text that is no integer stores nothing), closing the keyboard either way.
// Main thread only.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "records/Remote/DepthContentInfo.h"
#include "engine/Object.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Slider.h"

namespace Varnok {

class VRNumericKeyboardController;

enum class DepthmapSetting { Min = 0, Max = 1, Scale = 2 };

class DepthmapController : public engine::Component {
 public:
  static std::shared_ptr<DepthmapController> Instance();

  // Set in the scene.
  std::shared_ptr<engine::Object> Canvas;
  std::shared_ptr<engine::ui::Text> MinInfo, MaxInfo, ScaleInfo, SliderInfo;
  std::shared_ptr<engine::ui::Slider> Slider;

  float defaultMinDisplacement = 5, defaultMaxDisplacement = 10, defaultScale = 500;
  DepthmapSetting currentSetting = DepthmapSetting::Min;

  float minValue() const { return _minValue; }
  float maxValue() const { return _maxValue; }
  float sphereScale() const { return _sphereScale; }
  // Each writes its info text.
  void SetMinValue(float v);
  void SetMaxValue(float v);
  void SetSphereScale(float v);

  // 3 or more selects the minimum, below 0 the scale, so stepping wraps around.
  void ChangeSetting(int setting);
  void UpdateSettingsFromSlider();
  void ToggleOverlay();
  // Back to the defaults; the texts and the slider keep what they show.
  void ResetSettings();
  // The pano's values where present, else the defaults; stored and returned as
  // (min, max, scale) without refreshing the texts.
  glm::vec3 LoadPanoDepthmapSettings(const DepthmapContentSettings* panoSettings);

  void Awake() override;
  void Start() override;

  static void Reset() { _instance.reset(); }

 private:
  float Current() const;
  std::string SliderText() const;
  void RefreshSlider();
  float _minValue = 5, _maxValue = 10, _sphereScale = 500;
  static inline std::weak_ptr<DepthmapController> _instance;
};

class DepthmapTabController : public engine::Component {
 public:
  static constexpr const char* kPrompt = "Enter Number";

  // Set in the scene.
  std::shared_ptr<engine::ui::Text> _minText, _maxText, _scaleText;

  float minValue = 5, maxValue = 10, sphereScale = 500;
  float defaultMin = 5, defaultMax = 10, defaultScale = 500;
  // Where the keyboard's number goes: 0 minimum, 1 maximum, 2 scale, anything else nowhere.
  int ValueDest = 4;

  // The keyboard's number text, taken at Start.
  std::shared_ptr<engine::ui::Text> _inputText;

  void StartReadingKeyboard(int value);
  void SetDefault();
  void OnAlphanumericKeyDown(const std::string& keyCode);
  void OnDeleteKeyDown();
  void RunResolution();

  void Start() override;

 private:
  std::shared_ptr<VRNumericKeyboardController> _keyboard;
};

}  // namespace Varnok
