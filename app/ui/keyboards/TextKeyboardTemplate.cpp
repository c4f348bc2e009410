/*
 * Builds the world-space text keyboard in code and registers the builder as a template. Sizes are
 * in canvas units, which the root's scale turns into world units. Every key, "del" and "submit"
 * included, is a VRButton that reports through one shared group to the controller, and is also
 * filed in the controller's digit, letter or special list.
 */
#include "ui/keyboards/TextKeyboardTemplate.h"

#include <string>

#include "engine/Assets.h"
#include "engine/Layers.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "ui/keyboards/VRKeyboards.h"
#include "ui/menus/WorldRaycaster.h"

namespace Varnok {
namespace {
namespace ui = engine::ui;

// With the root's scale of 0.001 a key is 0.06 world units wide.
constexpr float kKey = 60, kGap = 6;

std::shared_ptr<engine::Object> Cell(const std::string& name, const std::shared_ptr<engine::Object>& parent, float x,
                                     float y, float w, float h) {
  auto o = engine::Object::Create(name, parent);
  // Copies the parent's layer, so the layer set on the root reaches every cell below it.
  o->layer = parent->layer;
  ui::RectTransform::Of(o)->SetRect({x, y}, {w, h});
  return o;
}

std::shared_ptr<ui::Text> Caption(const std::shared_ptr<engine::Object>& parent, const std::string& text) {
  auto label = Cell(parent->name() + "Text", parent, 0, 0, 0, 0);
  ui::RectTransform::Of(label)->Stretch();
  auto t = label->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = 28;
  t->raycastTarget = false;
  return t;
}

std::shared_ptr<engine::Object> BuildTextKeyboard() {
  // Rows of keys: digits, three rows of letters, then the named keys. The typed code
  // shows in the magic-code field.
  const char* rows[] = {"1234567890", "qwertyuiop", "asdfghjkl", "zxcvbnm"};
  // Ten columns and five rows with a gap on both outer sides: 10 * 66 + 6 = 666 wide and 5 * 66 +
  // 6 = 336 high.
  const float width = 10 * (kKey + kGap) + kGap, height = 5 * (kKey + kGap) + kGap;
  auto root = engine::Object::Create("TextKeyboard");
  root->layer = engine::LayerMask::NameToLayer("UI");
  root->localScale = glm::vec3(0.001f);
  auto canvas = root->AddComponent<ui::Canvas>();
  canvas->renderMode = ui::RenderMode::WorldSpace;
  // Its keys take the pointer over the magic-code canvas (20) they type into.
  root->AddComponent<WorldRaycaster>()->SortOrder = 25;
  // The panel's origin is the keyboard's: the keyboard is placed around its centre.
  auto panel = Cell("KeyboardPanel", root, -width / 2, -height / 2, width, height);
  panel->AddComponent<ui::Image>()->color = {0.1f, 0.1f, 0.12f, 0.95f};
  root->SetActive(false);
  auto keyboard = root->AddComponent<VRKeyboardController>();
  auto group = root->AddComponent<ui::CanvasGroup>();
  // Starts transparent and without input; Show fades alpha to 1 and then makes the group
  // interactable.
  group->alpha = 0;
  group->interactable = false;
  keyboard->_canvasGroup = group;
  auto buttons = root->AddComponent<VRButtonsGroup>();
  buttons->VRKeyboard = keyboard;
  auto key = [&](const std::string& code, const std::string& caption, float x, float y, float w) {
    auto o = Cell("Key_" + code, panel, x, y, w, kKey);
    o->AddComponent<ui::Image>()->color = {0.25f, 0.25f, 0.3f, 1};
    Caption(o, caption);
    auto b = o->AddComponent<VRButton>();
    b->KeyCode = code;
    b->ButtonsGroup = buttons;
    return b;
  };
  for (int r = 0; r < 4; ++r) {
    const std::string row = rows[r];
    // Centres the shorter rows by half a key step for each missing key: nine letters start at 6 +
    // 1 * 66 / 2 = 39, seven at 6 + 3 * 66 / 2 = 105.
    const float indent = kGap + (10 - static_cast<float>(row.size())) * (kKey + kGap) / 2;
    for (size_t i = 0; i < row.size(); ++i) {
      auto b = key(std::string(1, row[i]), std::string(1, row[i]), indent + i * (kKey + kGap), kGap + r * (kKey + kGap), kKey);
      (r == 0 ? keyboard->Numerics : keyboard->Literals).push_back(b);
    }
  }
  // The fifth row, at y = 6 + 4 * 66 = 270. Its two keys each span three columns (3 * 60 + 2 * 6 =
  // 192), so OK starts at 666 - 6 - 192 = 468, in line with the eighth digit.
  const float last = kGap + 4 * (kKey + kGap);
  keyboard->Specials.push_back(key("del", "Del", kGap, last, 3 * kKey + 2 * kGap));
  auto submit = key("submit", "OK", width - kGap - (3 * kKey + 2 * kGap), last, 3 * kKey + 2 * kGap);
  keyboard->Specials.push_back(submit);
  // The same button serves as key and as SubmitButton, so one press both sends "submit" to the key
  // handlers and raises the button's own click.
  keyboard->SubmitButton = submit;
  return root;
}
}  // namespace

void RegisterTextKeyboardTemplates() {
  if (!engine::Resources::HasTemplate(VRKeyboardController::CurvedVRKeyboardTemplatePath))
    engine::Resources::RegisterTemplate(VRKeyboardController::CurvedVRKeyboardTemplatePath, BuildTextKeyboard);
}

}  // namespace Varnok
