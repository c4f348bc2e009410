#pragma once
// The phone's burger menu over the pano: the burger button, its stack of commands above it.
#include <memory>
#include <vector>

#include "scenes/SceneParts.h"

namespace Varnok {
class CBDBurgerMenuButton;
class HUDController;
}  // namespace Varnok

namespace scenes {
struct BurgerMenu {
  std::shared_ptr<Object> root;
  std::vector<std::shared_ptr<Varnok::CBDBurgerMenuButton>> stackButtons;
};
BurgerMenu BuildBurgerMenu(const std::shared_ptr<Varnok::HUDController>& hudController);
}  // namespace scenes
