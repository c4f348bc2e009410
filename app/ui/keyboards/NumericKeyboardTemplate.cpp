/*
 * Builds the numeric keyboard's object tree in code and registers the builder under two template
 * paths. Each digit or "del" key points to one shared VRButtonsGroup, which points to the
 * controller, so a press travels from button to group to controller. The OK button is a plain
 * Button outside that path: it sends no key code, and its click is reached through SubmitButton.
 */
#include "ui/keyboards/NumericKeyboardTemplate.h"

#include <string>

#include "engine/Assets.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/keyboards/VRKeyboards.h"

namespace Varnok {
namespace {
namespace ui = engine::ui;

std::shared_ptr<engine::Object> Cell(const std::string& name, const std::shared_ptr<engine::Object>& parent, float x,
                                     float y, float w, float h) {
  auto o = engine::Object::Create(name, parent);
  ui::RectTransform::Of(o)->SetRect({x, y}, {w, h});
  return o;
}

// The zero-sized cell is stretched over its parent afterwards. The text is no raycast target, so
// the pointer reaches the key beneath it.
std::shared_ptr<ui::Text> Caption(const std::shared_ptr<engine::Object>& parent, const std::string& text) {
  auto t = Cell(parent->name() + "Text", parent, 0, 0, 0, 0)->AddComponent<ui::Text>();
  ui::RectTransform::Of(t->gameObject())->Stretch();
  t->text = text;
  t->fontSize = 24;
  t->raycastTarget = false;
  return t;
}

std::shared_ptr<engine::Object> BuildNumericKeyboard() {
  auto root = engine::Object::Create("NumericKeyboard");
  ui::RectTransform::Of(root)->Stretch();
  root->AddComponent<ui::Canvas>()->sortingOrder = 300;
  root->AddComponent<ui::GraphicRaycaster>();
  auto panel = Cell("KeyboardPanel", root, 120, 500, 300, 330);
  panel->AddComponent<ui::Image>()->color = {0.1f, 0.1f, 0.12f, 0.95f};
  // The tree stays inactive from here until the keyboard's Show activates it.
  root->SetActive(false);
  auto keyboard = root->AddComponent<VRNumericKeyboardController>();
  keyboard->_canvasGroup = root->AddComponent<ui::CanvasGroup>();
  auto group = root->AddComponent<VRButtonsGroup>();
  group->VRNumericKeyboard = keyboard;
  auto field = Cell("NumberText", panel, 10, 10, 280, 40);
  keyboard->NumberText = field->AddComponent<ui::Text>();
  keyboard->NumberText->raycastTarget = false;
  const char* keys[] = {"1", "2", "3", "4", "5", "6", "7", "8", "9", "del", "0"};
  for (int i = 0; i < 11; ++i) {
    // Three keys to a row, 95 apart across and 65 down. "8" (i = 7) lands at x = 10 + 1 * 95 =
    // 105, y = 60 + 2 * 65 = 190, and "0" (i = 10) right below it at y = 255.
    auto o = Cell(std::string("Key_") + keys[i], panel, 10 + (i % 3) * 95, 60 + (i / 3) * 65, 90, 60);
    o->AddComponent<ui::Image>()->color = {0.25f, 0.25f, 0.3f, 1};
    Caption(o, keys[i]);
    auto b = o->AddComponent<VRButton>();
    b->KeyCode = keys[i];
    b->ButtonsGroup = group;
    (i == 9 ? keyboard->Specials : keyboard->Numerics).push_back(b);
  }
  // Takes the cell the eleven keys leave free, column 2 of row 3: x = 10 + 2 * 95 = 200, y = 60 +
  // 3 * 65 = 255.
  auto ok = Cell("SubmitButton", panel, 200, 255, 90, 60);
  ok->AddComponent<ui::Image>()->color = {0.2f, 0.46f, 0.85f, 1};
  Caption(ok, "OK");
  keyboard->SubmitButton = ok->AddComponent<ui::Button>();
  return root;
}
}  // namespace

void RegisterNumericKeyboardTemplates() {
  // The flat VR path is the text keyboard's too; the viewer scene never asks for it.
  for (const char* path : {VRNumericKeyboardController::NonVRKeyboardTemplatePath,
                           VRNumericKeyboardController::CurvedVRKeyboardTemplatePath})
    if (!engine::Resources::HasTemplate(path)) engine::Resources::RegisterTemplate(path, BuildNumericKeyboard);
}

}  // namespace Varnok
