/*
 * Shows a list of options behind a caption. A click expands the list by building one row object
 * per option under the template, and a click on a row stores that row's index and collapses the
 * list again. items_ keeps the rows between Show and Hide.
 */
#include "engine/ui/Dropdown.h"

#include <algorithm>

#include "engine/ui/RectTransform.h"

namespace engine::ui {

void Dropdown::Awake() {
  Selectable::Awake();
  if (listTemplate) listTemplate->SetActive(false);
  RefreshShownValue();
}

void Dropdown::Set(int v, bool notify) {
  // With 3 options, 7 becomes 2 and -1 becomes 0. The empty case is split off because std::clamp
  // needs an upper bound that is not below the lower one.
  v = options.empty() ? 0 : std::clamp(v, 0, static_cast<int>(options.size()) - 1);
  // An unchanged value returns before the caption is refreshed, so after editing the text of the
  // current option call RefreshShownValue directly.
  if (v == value_) return;
  value_ = v;
  RefreshShownValue();
  if (notify) onValueChanged(v);
}

void Dropdown::RefreshShownValue() {
  if (!captionText) return;
  // value_ can lie past the end once options has shrunk; the caption is then blank.
  captionText->text = value_ < static_cast<int>(options.size()) ? options[value_].text : std::string();
}

void Dropdown::OnPointerClick() {
  if (IsExpanded())
    Hide();
  else
    Show();
}

void Dropdown::Show() {
  if (IsExpanded() || !listTemplate || options.empty()) return;
  listTemplate->SetActive(true);
  // A weak pointer, so that a row's click handler does not keep the dropdown alive.
  auto self = std::weak_ptr<Dropdown>(std::static_pointer_cast<Dropdown>(shared_from_this()));
  const std::string prefix = gameObject() ? gameObject()->name() : std::string("Dropdown");
  for (size_t i = 0; i < options.size(); ++i) {
    auto row = Object::Create(prefix + "Item" + std::to_string(i), listTemplate);
    auto rt = row->AddComponent<RectTransform>();
    rt->anchorMin = {0, 0};
    rt->anchorMax = {1, 0};
    // Rows stack upwards from the parent's bottom edge: with itemHeight 20, row 2 spans 40 to 60.
    rt->offsetMin = {0, itemHeight * static_cast<float>(i)};
    rt->offsetMax = {0, itemHeight * static_cast<float>(i + 1)};
    row->AddComponent<Image>()->color = itemColor;
    auto labelObject = Object::Create(row->name() + "Label", row);
    labelObject->AddComponent<RectTransform>()->Stretch();
    auto label = labelObject->AddComponent<Text>();
    label->text = options[i].text;
    label->fontSize = itemFontSize;
    // Leaves the row's image, not its label, as the raycast hit.
    label->raycastTarget = false;
    row->AddComponent<Button>()->onClick += [self, index = static_cast<int>(i)] {
      auto d = self.lock();
      if (!IsAlive(d)) return;
      d->SetValue(index);
      d->Hide();
    };
    items_.push_back(row);
  }
}

void Dropdown::Hide() {
  // Rows go at the end of the frame; the click that picked one is still being delivered.
  for (auto& row : items_) Destroy(row);
  items_.clear();
  if (listTemplate) listTemplate->SetActive(false);
}

}  // namespace engine::ui
