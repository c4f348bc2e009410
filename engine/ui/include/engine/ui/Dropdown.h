#pragma once
// A dropdown: a button showing the chosen option (captionText) that opens a list of its
// options; picking one makes it the value. A click opens the list: `listTemplate` (an
// inactive object under the dropdown, laid out where the list goes) is activated and
// filled with one row per option, itemHeight canvas units each, named
// "<dropdown's name>Item<index>", with the option's text; a click on a row sets the value
// and closes the list, a click on the dropdown while open closes it. Setting the value
// clamps it to the options and raises onValueChanged only on a change;
// SetValueWithoutNotify does not raise it. Main thread only.
#include <memory>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"

namespace engine::ui {

class Dropdown : public Selectable, public IPointerClickHandler {
 public:
  struct OptionData {
    std::string text;
  };
  std::vector<OptionData> options;
  std::shared_ptr<Text> captionText;
  std::shared_ptr<Object> listTemplate;
  float itemHeight = 40;
  Color itemColor{0.2f, 0.2f, 0.24f, 1};
  int itemFontSize = 24;
  Delegate<void(int)> onValueChanged;

  int value() const { return value_; }
  void SetValue(int v) { Set(v, true); }
  void SetValueWithoutNotify(int v) { Set(v, false); }
  // Writes the chosen option's text into captionText.
  void RefreshShownValue();
  void Show();
  void Hide();
  bool IsExpanded() const { return !items_.empty(); }

  void Awake() override;
  bool IsClickable() const override { return isActiveAndEnabled() && IsInteractable(); }
  void OnPointerClick() override;

 private:
  void Set(int v, bool notify);
  int value_ = 0;
  std::vector<std::shared_ptr<Object>> items_;
};

}  // namespace engine::ui
