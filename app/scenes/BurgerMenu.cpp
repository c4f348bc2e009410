/*
 * Builds the burger menu's object tree and connects it to the HUD controller. A scaled canvas
 * holds a safe-area root, which carries the button stack, the toggle and the `BurgerMenuCBD`
 * component. The buttons are made first, since that component receives them along with the canvas
 * group and scaler. `hudController` must not be null, as it is dereferenced at the end.
 */
#include "scenes/BurgerMenu.h"

#include "ui/hud/HUDController.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/SafeAreaCanvas.h"

namespace scenes {

BurgerMenu BuildBurgerMenu(const std::shared_ptr<Varnok::HUDController>& hudController) {
  auto burgerCanvas = FullScreen("BurgerMenuCanvas", nullptr);
  // Lower than the 50 of the content cover's canvas and the 110 of the error canvas.
  burgerCanvas->AddComponent<ui::Canvas>()->sortingOrder = 20;
  auto burgerScaler = burgerCanvas->AddComponent<ui::CanvasScaler>();
  burgerScaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  burgerCanvas->AddComponent<ui::GraphicRaycaster>();
  // The menu keeps clear of a notch: its root is the safe area.
  auto burgerRoot = FullScreen("BurgerMenu", burgerCanvas);
  burgerRoot->AddComponent<Varnok::SafeAreaCanvas>();
  auto burgerGroup = burgerRoot->AddComponent<ui::CanvasGroup>();
  // Every command shows the icon of its state.
  auto iconsOf = [](const std::string& command) -> const IconPair& {
    auto icons = kSessionIcons.find(command);
    return icons != kSessionIcons.end() ? icons->second : kMenuIcons.at(command);
  };
  auto makeBurgerButton = [&](const std::string& name, const std::shared_ptr<Object>& parent, const std::string& command) {
    // Each button gets the same box, 60 units square and 20 in from the parent's (1, 1) corner;
    // the stack is not laid out here.
    auto o = Node(name, parent, {1, 1}, {1, 1}, {-80, -80}, {-20, -20});
    const IconPair& icons = iconsOf(command);
    auto image = AddImage(o, kWhite);
    image->sprite = icons.initial;
    o->AddComponent<ui::Button>();
    auto button = o->AddComponent<Varnok::CBDBurgerMenuButton>();
    button->command = command;
    button->ButtonImage = image;
    button->EnableIcon = icons.enabled;
    button->DisableIcon = icons.disabled;
    return button;
  };
  auto stack = FullScreen("ButtonStack", burgerRoot);
  std::vector<std::shared_ptr<Varnok::CBDBurgerMenuButton>> stackButtons;
  for (const char* command : {"gyro", "sound", "floorplan", "va", "mic", "presenter"})
    stackButtons.push_back(makeBurgerButton(std::string("Burger_") + command, stack, command));
  // Hangs on the root beside the stack and stays out of `stackButtons`, so hiding the stack object
  // does not take the toggle with it.
  auto menuToggle = makeBurgerButton("Burger_menutoggle", burgerRoot, "menutoggle");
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
