#include "scenes/BurgerMenu.h"

#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/SafeAreaCanvas.h"

namespace scenes {

BurgerMenu BuildBurgerMenu(const std::shared_ptr<Varnok::HUDController>& hudController) {
  auto burgerCanvas = FullScreen("BurgerMenuCanvas", nullptr);
  burgerCanvas->AddComponent<ui::Canvas>()->sortingOrder = 20;
  auto burgerScaler = burgerCanvas->AddComponent<ui::CanvasScaler>();
  burgerScaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  burgerCanvas->AddComponent<ui::GraphicRaycaster>();
  // The menu keeps clear of a notch: its root is the safe area.
  auto burgerRoot = FullScreen("BurgerMenu", burgerCanvas);
  burgerRoot->AddComponent<Varnok::SafeAreaCanvas>();
  auto burgerGroup = burgerRoot->AddComponent<ui::CanvasGroup>();
  auto makeBurgerButton = [&](const std::string& name, const std::shared_ptr<Object>& parent, const std::string& command,
                              const std::string& label) {
    auto o = Node(name, parent, {1, 1}, {1, 1}, {-80, -80}, {-20, -20});
    auto image = AddImage(o, kButton);
    // A command with icons shows the one of its state; the others their label.
    if (auto icons = kSessionIcons.find(command); icons != kSessionIcons.end()) {
      image->color = kWhite;
      image->sprite = icons->second.initial;
    } else {
      AddLabel(o, label, 20);
    }
    o->AddComponent<ui::Button>();
    auto button = o->AddComponent<Varnok::CBDBurgerMenuButton>();
    button->command = command;
    button->ButtonImage = image;
    if (auto icons = kSessionIcons.find(command); icons != kSessionIcons.end()) {
      button->EnableIcon = icons->second.enabled;
      button->DisableIcon = icons->second.disabled;
    }
    return button;
  };
  auto stack = FullScreen("ButtonStack", burgerRoot);
  std::vector<std::shared_ptr<Varnok::CBDBurgerMenuButton>> stackButtons;
  for (auto [command, label] : std::initializer_list<std::pair<const char*, const char*>>{
           {"gyro", "Gyro"}, {"sound", "Sound"}, {"floorplan", "Plan"}, {"va", "Voice"}, {"mic", ""}, {"presenter", ""}})
    stackButtons.push_back(makeBurgerButton(std::string("Burger_") + command, stack, command, label));
  auto menuToggle = makeBurgerButton("Burger_menutoggle", burgerRoot, "menutoggle", "=");
  auto burger = burgerRoot->AddComponent<Varnok::BurgerMenuCBD>();
  burger->_buttons = stackButtons;
  burger->_menuToggle = menuToggle;
  burger->_canvasGroup = burgerGroup;
  burger->_canvasScaler = burgerScaler;
  burger->ButtonStack = stack;
  hudController->_BurgerMenuCbd = burger;
  return {burgerRoot, stackButtons};
}

}  // namespace scenes
