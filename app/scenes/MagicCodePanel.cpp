/*
 * Builds the entry where a tour code is typed and submitted. AddMagicCodePanel makes the panel
 * with its touch keyboard component and controller, and BuildMagicCodeCanvas places it on its own
 * canvas above the HUD and adds the in-world keyboard. Both attach a handler to the same add
 * button: the first opens the panel and the touch keyboard, the second switches to the in-world
 * keyboard when VR mode is on.
 */
#include "scenes/MagicCodePanel.h"

#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/render/Camera.h"
#include "foundation/startup/Temp.h"
#include "magiccodes/MagicCodePanelController.h"
#include "ui/keyboards/CBDKeyboardController.h"
#include "ui/keyboards/TextKeyboardTemplate.h"
#include "ui/keyboards/VRKeyboards.h"
#include "ui/widgets/LoadingCircle.h"

namespace scenes {

// `addButton` must not be null, since a handler is attached to it at once. `skipButton` is only
// passed on, and the viewer gives null for it.
std::shared_ptr<Varnok::MagicCodePanelController> AddMagicCodePanel(const std::shared_ptr<Object>& parent,
                                                                    const std::shared_ptr<ui::Button>& addButton,
                                                                    const std::shared_ptr<ui::Button>& skipButton) {
  auto panel = Node("MagicCodePanel", parent, {0, 0}, {1, 1});
  AddImage(panel, kPanel);
  AddLabel(Node("MagicCodeTitle", panel, {0, 0}, {1, 0}, {0, 24}, {0, 80}), "Open a tour by its code", 30);
  auto field = Node("MagicCodeField", panel, {0, 0}, {1, 0}, {16, 100}, {-16, 160});
  AddImage(field, Color{0.15f, 0.16f, 0.2f, 1}, false);
  auto codeText = AddLabel(Node("MagicCode", field, {0, 0}, {1, 1}), "", 30);
  auto placeholder = Node("MagicCodePlaceholder", field, {0, 0}, {1, 1});
  AddLabel(placeholder, Varnok::MagicCodePanelController::PLACEHOLDER_TEXT, 26)->color = Color{0.6f, 0.6f, 0.6f, 1};
  auto submit = AddButton("MagicCodeSubmitButton", panel, 190, "Open tour");
  auto back = AddButton("MagicCodeBackButton", panel, 280, "Back");
  auto spinner = Node("MagicCodeSpinner", panel, {1, 0}, {1, 0}, {-70, 100}, {-16, 154});
  AddImage(spinner, kWhite, false)->sprite = kSpinnerSprite;
  auto circle = spinner->AddComponent<Varnok::LoadingCircle>();
  circle->rotationSpeed = 180;

  auto keyboard = panel->AddComponent<Varnok::CBDKeyboardController>();
  // The keyboard component and the controller share this label, so the text typed is the text
  // submitted.
  keyboard->MagicCodeField = codeText;
  keyboard->PlaceholderText = placeholder;
  keyboard->Controller = panel;
  keyboard->AddMagicCodeButton = addButton;
  keyboard->SkipButton = skipButton;
  auto controller = panel->AddComponent<Varnok::MagicCodePanelController>();
  controller->AddMagicCodeButton = addButton;
  controller->loadingCircle = circle;
  controller->CBDKeyboard = keyboard;
  controller->CodeText = codeText;
  submit->onClick += [weak = std::weak_ptr<Varnok::MagicCodePanelController>(controller)] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->RunResolutionCBD();
  };
  std::weak_ptr<Object> weakPanel = panel;
  // The keyboard is hidden before the panel that carries its component goes inactive.
  back->onClick += [weak = std::weak_ptr<Varnok::CBDKeyboardController>(keyboard), weakPanel] {
    if (auto k = weak.lock(); engine::IsAlive(k)) k->Hide();
    if (auto p = weakPanel.lock()) p->SetActive(false);
  };
  // The reverse order of going back: the panel is activated first, because the keyboard component
  // lives on it, and only then is the keyboard opened.
  addButton->onClick += [weak = std::weak_ptr<Varnok::CBDKeyboardController>(keyboard), weakPanel] {
    if (auto p = weakPanel.lock()) p->SetActive(true);
    if (auto k = weak.lock(); engine::IsAlive(k)) {
      k->ShowMagicCodePanel();
      Varnok::CBDKeyboardController::ReopenKeyboard();
    }
  };
  // Hidden only after everything is wired. The add button lies outside the panel, so it can still
  // be clicked to bring the panel back.
  panel->SetActive(false);
  return controller;
}

void BuildMagicCodeCanvas(const std::shared_ptr<ui::Button>& addTour,
                          const std::shared_ptr<engine::render::Camera>& eventCamera) {
  auto codeCanvas = FullScreen("MagicCodeCanvas", nullptr);
  // Above the HUD's canvas at 10 and below the radial menu's at 30.
  codeCanvas->AddComponent<ui::Canvas>()->sortingOrder = 20;
  AddPhoneScaler(codeCanvas);
  codeCanvas->AddComponent<ui::GraphicRaycaster>();
  // On a canvas 960 high this area is about 365 high. The panel's lowest button ends at 280 + 72 =
  // 352, so there is little room for another row.
  auto codeArea = Node("MagicCodeArea", codeCanvas, {0.1f, 0.12f}, {0.9f, 0.5f});
  auto codePanel = AddMagicCodePanel(codeArea, addTour, nullptr);
  // In VR mode the code is typed on the in-world keyboard in front of the head, not on
  // the phone's touch keyboard.
  {
    // Registration comes before Instantiate, which asks for the keyboard template by its path.
    Varnok::RegisterTextKeyboardTemplates();
    auto keyboard = engine::Resources::Instantiate(Varnok::VRKeyboardController::CurvedVRKeyboardTemplatePath)
                        ->GetComponent<Varnok::VRKeyboardController>();
    keyboard->eventCamera = eventCamera;
    codePanel->Keyboard = keyboard;
    auto touch = codePanel->CBDKeyboard;
    // Added after the panel's own handler, which reopens the touch keyboard whatever the mode;
    // this one then corrects that for VR. The mode is read at each click, so a change made after
    // building is respected.
    addTour->onClick += [weakKeyboard = std::weak_ptr<Varnok::VRKeyboardController>(keyboard),
                         weakTouch = std::weak_ptr<Varnok::CBDKeyboardController>(touch)] {
      auto k = weakKeyboard.lock();
      auto t = weakTouch.lock();
      if (!engine::IsAlive(k) || !engine::IsAlive(t)) return;
      // Set in both directions, so touch typing is enabled again on the first click after leaving
      // VR mode.
      t->SetEnabled(!Varnok::Temp::_VRMode);
      if (!Varnok::Temp::_VRMode) return;
      Varnok::CBDKeyboardController::HideKeyboard();
      k->Show();
    };
    // AddMagicCodePanel returns only the controller, so the back button is looked up by name. The
    // name must match the one used there; if nothing is found, going back simply leaves the
    // in-world keyboard alone.
    if (auto back = engine::FindObject("MagicCodeBackButton", true))
      back->GetComponent<ui::Button>()->onClick += [weakKeyboard = std::weak_ptr<Varnok::VRKeyboardController>(keyboard)] {
        if (auto k = weakKeyboard.lock(); engine::IsAlive(k)) k->Hide();
      };
  }
}

}  // namespace scenes
