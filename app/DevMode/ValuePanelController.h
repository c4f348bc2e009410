#pragma once
// A numeric developer value with step buttons. The panel's children are found by name: the
// prefix + "_ValueLabel" for the text, prefix + "+" / "-" for the small steps and, when big
// steps are given, prefix + "++" / "--". The label shows what the getter answers after a
// change (what the settings hold, not what was asked for).
#include <charconv>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>
#include <type_traits>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

// The plain number text of a value ("0.1", "8").
template <class T>
std::string NumberText(T value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// Depth-first search below `root` (not root itself) for an object of that name.
std::shared_ptr<engine::Object> FindChildByName(const std::shared_ptr<engine::Object>& root, const std::string& name);

template <class T>
class ValuePanelController {
  static_assert(std::is_same_v<T, float> || std::is_same_v<T, int>, "value panels hold float or int");

 public:
  using Step = std::function<T(T)>;
  std::string Prefix;
  std::shared_ptr<engine::Object> PanelTransform;
  std::shared_ptr<engine::ui::Text> ValueLabel;
  std::function<T()> Getter;
  std::function<void(T)> Setter;
  T MinValue, MaxValue;
  Step SmallIncrement, SmallDectement, BigIncrement, BigDectement;

  ValuePanelController(std::string prefix, std::shared_ptr<engine::Object> panelTransform, std::function<T()> getter,
                       std::function<void(T)> setter, T minValue, T maxValue, Step smallIncrement,
                       Step smallDectement, Step bigIncrement = nullptr, Step bigDectement = nullptr)
      : Prefix(std::move(prefix)),
        PanelTransform(std::move(panelTransform)),
        Getter(std::move(getter)),
        Setter(std::move(setter)),
        MinValue(minValue),
        MaxValue(maxValue),
        SmallIncrement(std::move(smallIncrement)),
        SmallDectement(std::move(smallDectement)),
        BigIncrement(std::move(bigIncrement)),
        BigDectement(std::move(bigDectement)) {
    auto label = FindChildByName(PanelTransform, Prefix + "_ValueLabel");
    ValueLabel = label ? label->template GetComponent<engine::ui::Text>() : nullptr;
    if (!ValueLabel) throw std::invalid_argument("value panel " + Prefix + " has no " + Prefix + "_ValueLabel");
    _incrementButton = Bind(Prefix + "+", false, [this] { Increment(false); });
    _decrementButton = Bind(Prefix + "-", false, [this] { Decrement(false); });
    if (BigIncrement) _bigIncrementButton = Bind(Prefix + "++", true, [this] { Increment(true); });
    if (BigDectement) _bigDecrementButton = Bind(Prefix + "--", true, [this] { Decrement(true); });
  }
  ValuePanelController(const ValuePanelController&) = delete;
  ValuePanelController& operator=(const ValuePanelController&) = delete;
  ~ValuePanelController() {
    for (auto& [button, key] : _bindings)
      if (engine::IsAlive(button)) button->onClick.Remove(key);
  }

  T Value() const { return Getter(); }
  void SetValue(T v) {
    Setter(v);
    RefreshValueLabel();
  }
  void RefreshValueLabel() {
    if (engine::IsAlive(ValueLabel)) ValueLabel->text = NumberText(Getter());
  }
  void Increment(bool big) {
    const Step& step = big && BigIncrement ? BigIncrement : SmallIncrement;
    SetValue(Clamp(step(Value())));
  }
  void Decrement(bool big) {
    const Step& step = big && BigDectement ? BigDectement : SmallDectement;
    SetValue(Clamp(step(Value())));
  }
  T Clamp(T v) const { return v < MinValue ? MinValue : v > MaxValue ? MaxValue : v; }
  void SetPanelInteractable(bool interactable) {
    for (auto* b : {&_incrementButton, &_decrementButton, &_bigIncrementButton, &_bigDecrementButton})
      if (engine::IsAlive(*b)) (*b)->interactable = interactable;
  }

 private:
  std::shared_ptr<engine::ui::Button> Bind(const std::string& name, bool required, std::function<void()> fn) {
    auto o = FindChildByName(PanelTransform, name);
    auto button = o ? o->template GetComponent<engine::ui::Button>() : nullptr;
    if (!button) {
      if (required) throw std::invalid_argument("value panel " + Prefix + " has no " + name);
      return nullptr;  // a panel may lack a small step
    }
    _bindings.emplace_back(button, button->onClick.Add(std::move(fn)));
    return button;
  }

  std::shared_ptr<engine::ui::Button> _incrementButton, _decrementButton, _bigIncrementButton, _bigDecrementButton;
  std::vector<std::pair<std::shared_ptr<engine::ui::Button>, engine::CallbackKey>> _bindings;
};

}  // namespace Varnok
