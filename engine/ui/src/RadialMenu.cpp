/*
 * Builds a ring of clickable child objects and turns a pointing direction into a choice among
 * them. Point only stores input; Update then passes it through the input manager, opens or closes
 * the menu, works out the highlighted button and selects on release. Clicks and Update both go
 * through SelectIndex, which refuses while the menu is closed. The order of buttons_ fixes both
 * the place on the ring and the index, so a change to the list is followed by Layout.
 */
#include "engine/ui/RadialMenu.h"

#include <algorithm>
#include <cmath>

#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace engine::ui {

std::shared_ptr<RadialMenu::Button> RadialMenu::AddButton(const std::string& name, const std::string& key, int id,
                                                          int position, std::function<void()> onSelect) {
  auto button = std::make_shared<Button>();
  button->name = name;
  button->key = key;
  button->id = id;
  button->onSelect = std::move(onSelect);
  button->object = Object::Create(name, gameObject());
  RectTransform::Of(button->object);
  button->object->AddComponent<Image>()->color = {0.15f, 0.17f, 0.21f, 0.9f};
  std::weak_ptr<RadialMenu> self = std::static_pointer_cast<RadialMenu>(shared_from_this());
  std::weak_ptr<Button> weakButton = button;
  // The index is looked up at click time because later insertions and removals shift it. Weak
  // pointers stop the handler, which the button's own object holds, from keeping menu or button
  // alive.
  button->object->AddComponent<ui::Button>()->onClick += [self, weakButton] {
    auto menu = self.lock();
    auto b = weakButton.lock();
    if (!IsAlive(menu) || !b) return;
    auto& list = menu->buttons_;
    auto it = std::find(list.begin(), list.end(), b);
    if (it != list.end()) menu->SelectIndex(static_cast<int>(it - list.begin()));
  };
  // A negative or too large position appends; a position equal to the size inserts at the end.
  if (position < 0 || position > static_cast<int>(buttons_.size()))
    buttons_.push_back(button);
  else
    buttons_.insert(buttons_.begin() + position, button);
  Layout();
  return button;
}

bool RadialMenu::RemoveButton(int id) {
  auto it = std::find_if(buttons_.begin(), buttons_.end(), [id](const auto& b) { return b->id == id; });
  if (it == buttons_.end()) return false;
  if ((*it)->object) DestroyImmediate((*it)->object);
  buttons_.erase(it);
  // Indices behind the erased button have moved, so the old highlight could name a different one.
  highlighted_ = -1;
  Layout();
  return true;
}

std::shared_ptr<RadialMenu::Button> RadialMenu::FindByKey(const std::string& key) const {
  for (auto& b : buttons_)
    if (b->key == key) return b;
  return nullptr;
}

void RadialMenu::SetButtonEnabled(Button& button, bool enabled) {
  button.enabled = enabled;
  if (!button.object) return;
  if (auto image = button.object->GetComponent<Image>()) image->tint.a = enabled ? 1.0f : 0.35f;
  if (auto b = button.object->GetComponent<ui::Button>()) b->SetInteractable(enabled);
}

// Listeners hear only a real change, but opening an open menu still clears the highlight.
void RadialMenu::Open() {
  const bool changed = !open_;
  open_ = true;
  highlighted_ = -1;
  for (auto& b : buttons_)
    if (b->object) b->object->SetActive(true);
  if (changed) onOpenChanged(true);
}

void RadialMenu::Close() {
  const bool changed = open_;
  open_ = false;
  highlighted_ = -1;
  for (auto& b : buttons_)
    if (b->object) b->object->SetActive(false);
  if (changed) onOpenChanged(false);
}

void RadialMenu::Point(glm::vec2 direction, float distance) {
  pendingDirection_ = direction;
  pendingDistance_ = distance;
}

bool RadialMenu::SelectIndex(int index) {
  if (!open_ || index < 0 || index >= static_cast<int>(buttons_.size())) return false;
  // The copied pointer keeps the button alive should onSelect remove it from the menu.
  auto button = buttons_[static_cast<size_t>(index)];
  if (!button->enabled) return false;
  if (button->onSelect) button->onSelect();
  return true;
}

void RadialMenu::Update() {
  RadialMenuInputManager::Input input;
  input.direction = pendingDirection_;
  input.distance = pendingDistance_;
  input.inputUp = pendingUp_;
  pendingUp_ = false;
  if (auto manager = gameObject()->GetComponent<RadialMenuInputManager>()) manager->CustomInput(input);
  if (input.enableMenu && !open_) Open();
  if (input.disableMenu && open_) Close();
  if (!open_) return;
  if (input.menuIndex >= 0) {
    SelectIndex(input.menuIndex);
    return;
  }
  const int n = static_cast<int>(buttons_.size());
  if (n > 0 && input.distance > deadZone && glm::length(input.direction) > 0) {
    // Clockwise from the top, each button at the middle of its sector.
    float angle = std::atan2(input.direction.x, input.direction.y);
    // atan2 takes x first here, so zero is up and angles grow clockwise; negative ones move up by
    // a full turn.
    if (angle < 0) angle += 2 * static_cast<float>(M_PI);
    const float sector = 2 * static_cast<float>(M_PI) / n;
    // Adding a half rounds to the nearest button and the modulo closes the ring: with four
    // buttons, 350 degrees gives floor(3.89 + 0.5) = 4, which wraps to 0.
    highlighted_ = static_cast<int>(std::floor(angle / sector + 0.5f)) % n;
  } else {
    highlighted_ = -1;
  }
  // Inside the dead zone highlighted_ is -1, so a release there picks nothing.
  if (input.inputUp && highlighted_ >= 0) SelectIndex(highlighted_);
}

void RadialMenu::Layout() {
  const int n = static_cast<int>(buttons_.size());
  for (int i = 0; i < n; ++i) {
    auto& b = buttons_[static_cast<size_t>(i)];
    if (!b->object) continue;
    const float a = 2 * static_cast<float>(M_PI) * i / std::max(n, 1);
    auto rect = RectTransform::Of(b->object);
    rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
    // Screen rects run with y down.
    const glm::vec2 centre{radius * std::sin(a), -radius * std::cos(a)};
    rect->offsetMin = centre - glm::vec2(buttonSize / 2);
    rect->offsetMax = centre + glm::vec2(buttonSize / 2);
    // A button added while the menu is closed starts hidden.
    b->object->SetActive(open_);
  }
}

}  // namespace engine::ui
