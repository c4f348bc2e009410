/*
 * Connects the ring control to command objects built by registered factories. Start follows the
 * ring's open state and builds the objects into a map by key, and the keyed calls look their
 * object up there and return quietly when it is missing. Opening or closing the ring reaches
 * MenuActive through the ring's callback, and assigning MenuActive in turn switches the ordinary
 * input. Factories and MenuActive are static, shared by all controllers, so factories have to be
 * registered before a controller starts.
 */
#include "ui/menus/RadialMenu.h"

#include "engine/platform/Input.h"
#include "engine/ui/Graphic.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LaserPointer.h"

namespace Varnok {

// ---- RadialMenuButton ----

RadialMenuButton::RadialMenuButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                                   ControlButton controlButton)
    : m_iconImage(std::move(icon)),
      m_OnIcon(std::move(onIcon)),
      m_OffIcon(std::move(offIcon)),
      button(std::move(controlButton)) {}

void RadialMenuButton::EnableButton() {
  if (button) engine::ui::RadialMenu::SetButtonEnabled(*button, true);
}

void RadialMenuButton::DisableButton() {
  if (button) engine::ui::RadialMenu::SetButtonEnabled(*button, false);
}

void RadialMenuButton::ShowSprite(const std::string& sprite) {
  if (engine::IsAlive(m_iconImage)) m_iconImage->sprite = sprite;
}

// ---- RadialMenuController ----

RadialMenuActiveProperty& RadialMenuActiveProperty::operator=(bool active) {
  // Only activation touches the laser pointer; assigning false does not enable it again.
  if (active)
    if (auto laser = InputManagement::LaserPointer::Instance()) laser->Disable();
  InputManagement::InputManager::forceDisable = active;
  value_ = active;
  return *this;
}

const std::vector<std::string>& RadialMenuController::ButtonKeys() {
  static const std::vector<std::string> keys = {AudioButton,     VoipButton,      VAButton,        DrawButton,
                                                PresButton,      FloorplanButton, ScreenshotButton};
  return keys;
}

// Factories are read once, in Start: a later change leaves the objects already built as they are.
void RadialMenuController::SetButtonFactory(const std::string& key, ButtonFactory factory) {
  if (factory)
    s_factories[key] = std::move(factory);
  else
    s_factories.erase(key);
}

void RadialMenuController::Start() {
  if (!engine::IsAlive(RadialMenu)) {
    SetEnabled(false);
    return;
  }
  // The ring holds only a weak reference, so the callback neither keeps this controller alive nor
  // acts after its end.
  _openKey = RadialMenu->onOpenChanged.Add([weak = weak_from_this()](bool open) {
    if (engine::IsAlive(weak.lock())) MenuActive = open;
  });
  for (const auto& key : ButtonKeys()) {
    auto factory = s_factories.find(key);
    if (factory == s_factories.end()) continue;
    ButtonParts parts;
    if (auto icons = ButtonIcons.find(key); icons != ButtonIcons.end()) {
      parts.icon = icons->second.image;
      parts.onIcon = icons->second.on;
      parts.offIcon = icons->second.off;
    }
    parts.button = RadialMenu->FindByKey(key);
    if (key == ScreenshotButton) parts.camera = ScreenShotCamera;
    // A factory may return null; the key then gets no entry and later calls with it do nothing.
    if (auto built = factory->second(parts)) _radialMenuButtons[key] = std::move(built);
  }
}

void RadialMenuController::OnDestroy() {
  if (engine::IsAlive(RadialMenu)) RadialMenu->onOpenChanged.Remove(_openKey);
  // The buttons leave the events they follow.
  _radialMenuButtons.clear();
}

void RadialMenuController::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::R)) PressButton(ScreenshotButton);
}

RadialMenuButton* RadialMenuController::Button(const std::string& key) const {
  auto it = _radialMenuButtons.find(key);
  return it == _radialMenuButtons.end() ? nullptr : it->second.get();
}

void RadialMenuController::PressButton(const std::string& key) {
  auto button = Button(key);
  if (!button) return;
  button->PressButton();
  if (engine::IsAlive(RadialMenu)) RadialMenu->Close();
  // Cleared directly too, so the flag drops even when the ring is gone and no callback can arrive.
  MenuActive = false;
}

void RadialMenuController::RegisterButton(const std::string& key) {
  auto button = Button(key);
  // An object that already has a ring button is left alone, so registering twice adds no
  // duplicate.
  if (!button || button->IsRegistered() || !engine::IsAlive(RadialMenu)) return;
  std::weak_ptr<engine::Component> weak = weak_from_this();
  // The key is captured by value, as the caller's string may be gone by the time of a press.
  button->button = RadialMenu->AddButton(key, key, button->targetId, -1, [this, weak, key] {
    if (engine::IsAlive(weak.lock())) PressButton(key);
  });
}

void RadialMenuController::RemoveButton(const std::string& key) {
  auto button = Button(key);
  if (!button || !button->IsRegistered()) return;
  if (engine::IsAlive(RadialMenu)) RadialMenu->RemoveButton(button->GetButtonIndex());
  // Dropping the pointer makes IsRegistered false, which lets RegisterButton add the command
  // again. The id had to be read before this.
  button->button = nullptr;
}

void RadialMenuController::EnableButton(const std::string& key) {
  if (auto button = Button(key)) button->EnableButton();
}

void RadialMenuController::DisableButton(const std::string& key) {
  if (auto button = Button(key)) button->DisableButton();
}

void RadialMenuController::Reset() {
  // Writes the value without the assignment operator, so forceDisable and the laser pointer are
  // not touched.
  MenuActive.value_ = false;
  s_factories.clear();
}

// ---- CustomRadialMenuInputManager ----

void CustomRadialMenuInputManager::CustomInput(Input& input) {
  if (ManualShowRadialMenuSignal) input.enableMenu = true;
  if (ManualHideRadialMenuSignal) input.disableMenu = true;
  // Each signal lasts for one call; without this the ring would get the same request every frame.
  ManualShowRadialMenuSignal = ManualHideRadialMenuSignal = false;
}

}  // namespace Varnok
