/*
 * Builds a ring of command buttons on the topmost of the screen canvases and ties it to its
 * controller. Each button only forwards its key to PressButton, so what a command does is decided
 * in the controller. The same key also files the button's icon with the controller.
 */
#include "scenes/RadialMenu.h"

#include "engine/ui/RadialMenu.h"
#include "scenes/SceneParts.h"
#include "ui/menus/RadialMenu.h"

namespace scenes {

void BuildRadialMenu(const std::shared_ptr<engine::render::Camera>& camera) {
  auto canvas = FullScreen("RadialMenuCanvas", nullptr);
  canvas->AddComponent<ui::Canvas>()->sortingOrder = 30;
  AddPhoneScaler(canvas);
  canvas->AddComponent<ui::GraphicRaycaster>();
  auto ringObject = Node("RadialMenu", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, -200}, {200, 200});
  auto ring = ringObject->AddComponent<ui::RadialMenu>();
  ringObject->AddComponent<Varnok::CustomRadialMenuInputManager>()->RadialMenu = ring;
  auto controller = ringObject->AddComponent<Varnok::RadialMenuController>();
  controller->RadialMenu = ring;
  controller->ScreenShotCamera = camera;
  std::weak_ptr<Varnok::RadialMenuController> weak = controller;
  using C = Varnok::RadialMenuController;
  // One row per command. The ids are passed on to the ring as they stand, and they are not the row
  // numbers.
  const struct {
    const char* key;
    int id;
    const char* label;
  } commands[] = {{C::AudioButton, -1, "Music"},   {C::VoipButton, 1, "Mic"},         {C::VAButton, 2, "Voice"},
                  {C::DrawButton, 3, "Draw"},      {C::PresButton, 4, "Lead"},        {C::FloorplanButton, 5, "Plan"},
                  {C::ScreenshotButton, 6, "Photo"}};
  for (const auto& command : commands) {
    // The callback captures this string by value, because it runs long after the loop has ended.
    const std::string key = command.key;
    auto button = ring->AddButton(key, key, command.id, -1, [weak, key] {
      if (auto c = weak.lock(); engine::IsAlive(c)) c->PressButton(key);
    });
    // The icon is 62 pixels square and sits 9 above the button's centre, making room for the
    // caption in the bottom 30 pixels.
    auto icon = Node(key + "Icon", button->object, {0.5f, 0.5f}, {0.5f, 0.5f}, {-31, -40}, {31, 22});
    controller->ButtonIcons[key] = {AddImage(icon, kWhite, false), "Icons/RadialMenu/on", "Icons/RadialMenu/off"};
    auto label = Node(key + "Caption", button->object, {0, 1}, {1, 1}, {0, -30}, {0, 0});
    AddLabel(label, command.label, 18);
  }
}

}  // namespace scenes
