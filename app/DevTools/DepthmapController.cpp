/*
 * Keeps the three depth-map numbers in two separate places: a slider overlay reachable through
 * Instance, and a keyboard tab with values of its own. In the overlay, a setter stores a number
 * and writes its text, while a change of setting pushes the stored number back to the slider. In
 * the tab, StartReadingKeyboard first fixes which value is meant, the key handlers then build up a
 * text, and RunResolution turns that text into a number.
 */
#include "DevTools/DepthmapController.h"

#include <charconv>

#include "DevMode/ValuePanelController.h"
#include "ui/keyboards/VRKeyboards.h"

namespace Varnok {
namespace {
constexpr engine::Color kGrey{0.5f, 0.5f, 0.5f, 1};
}

std::shared_ptr<DepthmapController> DepthmapController::Instance() {
  // Empty until Awake has registered the component. One that still has owners but is no longer
  // alive counts as none too.
  auto i = _instance.lock();
  return engine::IsAlive(i) ? i : nullptr;
}

void DepthmapController::Awake() { _instance = std::static_pointer_cast<DepthmapController>(shared_from_this()); }

void DepthmapController::Start() {
  if (!Canvas) return;
  SetMinValue(_minValue);
  SetMaxValue(_maxValue);
  SetSphereScale(_sphereScale);
  RefreshSlider();
}

void DepthmapController::SetMinValue(float v) {
  _minValue = v;
  if (engine::IsAlive(MinInfo)) MinInfo->text = "Min:  " + NumberText(v);
}
void DepthmapController::SetMaxValue(float v) {
  _maxValue = v;
  if (engine::IsAlive(MaxInfo)) MaxInfo->text = "Max: " + NumberText(v);
}
void DepthmapController::SetSphereScale(float v) {
  _sphereScale = v;
  if (engine::IsAlive(ScaleInfo)) ScaleInfo->text = "Scale: " + NumberText(v);
}

float DepthmapController::Current() const {
  switch (currentSetting) {
    case DepthmapSetting::Min: return _minValue;
    case DepthmapSetting::Max: return _maxValue;
    case DepthmapSetting::Scale: return _sphereScale;
  }
  // Reached when the public currentSetting holds a number outside the enum; the minimum then
  // stands in.
  return _minValue;
}

std::string DepthmapController::SliderText() const {
  const char* name = currentSetting == DepthmapSetting::Min   ? "Min ("
                     : currentSetting == DepthmapSetting::Max ? "Max ("
                                                              : "Scale (";
  return name + NumberText(Current()) + ")";
}

void DepthmapController::RefreshSlider() {
  if (engine::IsAlive(SliderInfo)) SliderInfo->text = SliderText();
  // Set without notifying, because the scene binds the slider's change to
  // UpdateSettingsFromSlider, which would write the value straight back into the current setting.
  if (engine::IsAlive(Slider)) Slider->SetValueWithoutNotify(Current());
}

void DepthmapController::ChangeSetting(int setting) {
  // Stepping on from Scale passes 3 and lands on Min (0); stepping back from Min passes -1 and
  // lands on Scale (2). The cast below therefore gets 0, 1 or 2.
  if (setting >= 3) setting = 0;
  if (setting < 0) setting = 2;
  currentSetting = static_cast<DepthmapSetting>(setting);
  RefreshSlider();
}

void DepthmapController::UpdateSettingsFromSlider() {
  if (!engine::IsAlive(Slider)) return;
  const float v = Slider->value();
  switch (currentSetting) {
    case DepthmapSetting::Min: SetMinValue(v); break;
    case DepthmapSetting::Max: SetMaxValue(v); break;
    case DepthmapSetting::Scale: SetSphereScale(v); break;
  }
  // Just the caption is rewritten here. RefreshSlider would also move the slider the value has
  // just come from.
  if (engine::IsAlive(SliderInfo)) SliderInfo->text = SliderText();
}

void DepthmapController::ToggleOverlay() {
  if (Canvas) Canvas->SetActive(!Canvas->activeSelf());
}

void DepthmapController::ResetSettings() {
  _minValue = defaultMinDisplacement;
  _maxValue = defaultMaxDisplacement;
  _sphereScale = defaultScale;
}

// Each value falls back by itself: settings that hold only a Scale of 300 give (5, 10, 300) with
// the standard defaults. A null pointer gives three defaults, and a value that is present counts
// even when it is 0.
glm::vec3 DepthmapController::LoadPanoDepthmapSettings(const DepthmapContentSettings* panoSettings) {
  _minValue = panoSettings && panoSettings->MinDisplacement ? *panoSettings->MinDisplacement : defaultMinDisplacement;
  _maxValue = panoSettings && panoSettings->MaxDisplacement ? *panoSettings->MaxDisplacement : defaultMaxDisplacement;
  _sphereScale = panoSettings && panoSettings->Scale ? *panoSettings->Scale : defaultScale;
  return {_minValue, _maxValue, _sphereScale};
}

void DepthmapTabController::Start() {
  _keyboard = VRNumericKeyboardController::Instance();
  if (!_keyboard) return;
  _inputText = _keyboard->NumberText;
  std::weak_ptr<DepthmapTabController> weak = std::static_pointer_cast<DepthmapTabController>(shared_from_this());
  // The handlers are handed to the keyboard, so they hold the tab weakly and do nothing once it is
  // gone. The submit button and the "submit" key share this one.
  auto run = [weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->RunResolution();
  };
  if (_keyboard->SubmitButton) _keyboard->SubmitButton->onClick += run;
  _keyboard->SubscribeToKeyDown("submit", run);
  _keyboard->SubscribeToAlphanumericKeyDown([weak](const std::string& key) {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->OnAlphanumericKeyDown(key);
  });
  _keyboard->SubscribeToKeyDown("del", [weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->OnDeleteKeyDown();
  });
}

void DepthmapTabController::StartReadingKeyboard(int value) {
  // Remembered until the next call, since RunResolution reads it when the number is submitted.
  ValueDest = value;
  if (engine::IsAlive(_inputText)) _inputText->text.clear();
  if (engine::IsAlive(_keyboard)) _keyboard->Show();
}

void DepthmapTabController::OnAlphanumericKeyDown(const std::string& keyCode) {
  if (!engine::IsAlive(_inputText)) return;
  // A text with a blank is the prompt, which the first key replaces.
  if (_inputText->text.find(' ') != std::string::npos)
    _inputText->text = keyCode;
  else
    _inputText->text += keyCode;
  _inputText->color = kGrey;
}

void DepthmapTabController::OnDeleteKeyDown() {
  if (!engine::IsAlive(_inputText)) return;
  auto& t = _inputText->text;
  // The last digit gives way to the prompt instead of an empty text: "12" becomes "1", then "Enter
  // Number". Deleting on the prompt leaves the prompt.
  if (t.size() < 2 || t.find(' ') != std::string::npos)
    t = kPrompt;
  else
    t.pop_back();
  _inputText->color = kGrey;
}

void DepthmapTabController::RunResolution() {
  const std::string text = engine::IsAlive(_inputText) ? _inputText->text : std::string();
  int number = 0;
  // Integer style: optional surrounding blanks and a leading sign.
  size_t b = text.find_first_not_of(" \t"), e = text.find_last_not_of(" \t");
  bool parsed = false;
  // An empty or blank text has no first character to point at and stays unparsed.
  if (b != std::string::npos) {
    const char* first = text.data() + b;
    const char* last = text.data() + e + 1;
    // std::from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
    if (*first == '+') ++first;
    auto [end, ec] = std::from_chars(first, last, number);
    // The whole text must be used up: " +42 " gives 42, while "4.5" stops at the point and is
    // refused. The prompt fails at its first letter, and a number too large for int comes back as
    // an error.
    parsed = ec == std::errc() && end == last && first != last;
  }
  if (parsed) {
    const std::string shown = std::to_string(number);
    switch (ValueDest) {
      case 0:
        minValue = static_cast<float>(number);
        if (engine::IsAlive(_minText)) _minText->text = shown;
        break;
      case 1:
        maxValue = static_cast<float>(number);
        if (engine::IsAlive(_maxText)) _maxText->text = shown;
        break;
      case 2:
        sphereScale = static_cast<float>(number);
        if (engine::IsAlive(_scaleText)) _scaleText->text = shown;
        break;
      default: break;
    }
  }
  if (engine::IsAlive(_keyboard)) _keyboard->Hide();
}

void DepthmapTabController::SetDefault() {
  minValue = defaultMin;
  maxValue = defaultMax;
  sphereScale = defaultScale;
}

}  // namespace Varnok
