/*
 * Builds the whole developer tool canvas in code and wires it up: status overlay, unlock corner,
 * panel with two tabs, depth-map slider overlay, FPS box and warning screen. Small helpers place
 * boxes, labels, buttons and rows at fixed positions, and Build hands the resulting objects to the
 * controllers' public fields. Button handlers hold their controllers weakly and pass presses on to
 * them. The controllers' setup calls come near the end, because they skip controls that have not
 * been assigned yet. The panel starts hidden with its warning in front, so the first thing an
 * unlocked panel shows is that warning.
 */
#include "DevTools/DevToolsScene.h"

#include "DevMode/DataInjectorReceiver.h"
#include "DevTools/DepthmapController.h"
#include "DevTools/DebugAids.h"
#include "DevTools/DebugInfoDisplayController.h"
#include "DevTools/DevModeController.h"
#include "DevTools/DevPanelTabManager.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Slider.h"
#include "ui/keyboards/NumericKeyboardTemplate.h"

namespace Varnok {
namespace {
namespace ui = engine::ui;
using engine::Color;
using engine::Object;

constexpr Color kPanel{0.08f, 0.09f, 0.11f, 0.95f};
constexpr Color kButton{0.20f, 0.46f, 0.85f, 1};
constexpr Color kWhite{1, 1, 1, 1};
// Distance from one row to the next. Most controls are kRow - 6 = 38 high, which leaves a gap of
// 6.
constexpr float kRow = 44;

// Anchored at the parent's top left, `x`, `y` pixels in (y downwards).
std::shared_ptr<Object> Box(const std::string& name, const std::shared_ptr<Object>& parent, float x, float y, float w,
                            float h) {
  auto o = Object::Create(name, parent);
  // A screen panel: the flat-mode centre pointer does not take a tap for what it covers.
  o->tag = "IgnoreByHaxCenterPointer";
  auto rt = o->AddComponent<ui::RectTransform>();
  // Both anchors sit on the same corner, so the offsets are plain distances from it and the box
  // keeps its size whatever the parent's size is.
  rt->anchorMin = rt->anchorMax = {0, 0};
  rt->offsetMin = {x, y};
  rt->offsetMax = {x + w, y + h};
  return o;
}

std::shared_ptr<ui::Text> Label(const std::string& name, const std::shared_ptr<Object>& parent, float x, float y,
                                float w, const std::string& text, int size = 20) {
  auto t = Box(name, parent, x, y, w, kRow - 6)->AddComponent<ui::Text>();
  t->text = text;
  t->fontSize = size;
  t->color = kWhite;
  // Labels lie on top of buttons and switches; as raycast targets they would take the taps meant
  // for the control beneath.
  t->raycastTarget = false;
  return t;
}

std::shared_ptr<ui::Button> ButtonAt(const std::string& name, const std::shared_ptr<Object>& parent, float x, float y,
                                     float w, const std::string& text) {
  auto o = Box(name, parent, x, y, w, kRow - 6);
  o->AddComponent<ui::Image>()->color = kButton;
  Label(name + "Label", o, 0, 0, w, text);
  return o->AddComponent<ui::Button>();
}

// One row with a title, a value and its step buttons. With `big` the parts start at 150, 205, 260,
// 345 and 400 and end at 450 of the row's 500; without it the two outer buttons drop out and the
// rest moves left by 55. The part names are built from `prefix`, the same string SetupPanels gives
// the row's controller.
template <class Holder>
std::shared_ptr<Holder> ValueRow(const std::string& prefix, const std::string& title,
                                 const std::shared_ptr<Object>& panel, float y, bool big) {
  auto row = Box(prefix + "Panel", panel, 10, y, 500, kRow);
  Label(prefix + "_Title", row, 0, 0, 150, title);
  float x = 150;
  if (big) ButtonAt(prefix + "--", row, x, 0, 50, "--"), x += 55;
  ButtonAt(prefix + "-", row, x, 0, 50, "-");
  x += 55;
  // Starts empty; RefreshLabels has the row's controller write the value.
  Label(prefix + "_ValueLabel", row, x, 0, 80, "");
  x += 85;
  ButtonAt(prefix + "+", row, x, 0, 50, "+");
  x += 55;
  if (big) ButtonAt(prefix + "++", row, x, 0, 50, "++");
  return row->AddComponent<Holder>();
}

// Rows are 250 wide, so two fit side by side at x 10 and 265 with 5 between them.
std::shared_ptr<DevToggle> ToggleRow(const std::string& name, const std::string& title,
                                     const std::shared_ptr<Object>& panel, float x, float y) {
  auto o = Box(name, panel, x, y, 250, kRow - 6);
  o->AddComponent<ui::Image>();
  Label(name + "Label", o, 0, 0, 250, title, 18);
  o->AddComponent<ui::Button>();
  return o->AddComponent<DevToggle>();
}
}  // namespace

DevToolsScene DevToolsScene::Build(const std::shared_ptr<engine::Object>& cameraTarget) {
  DevToolsScene scene;
  auto canvasObject = Object::Create("DevToolsCanvas");
  canvasObject->AddComponent<ui::RectTransform>()->Stretch();
  canvasObject->AddComponent<ui::Canvas>()->sortingOrder = 200;
  // Laid out in the units of a 540x960 portrait screen scaled to fit, as the other screens:
  // the hidden unlock corner stays a corner on a small screen, not a block over the pano.
  auto scaler = canvasObject->AddComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {540, 960};
  scaler->screenMatchMode = ui::CanvasScaler::ScreenMatchMode::Expand;
  // Taps reach the unlock control and the panel through the screen like any other canvas's.
  canvasObject->AddComponent<ui::GraphicRaycaster>();

  // The overlay: light and icon in the top left, gateway along the top.
  auto overlay = canvasObject->AddComponent<DebugInfoDisplayController>();
  auto led = Box("ConnectionStatusLED", canvasObject, 8, 8, 18, 18);
  overlay->_connectionStatusLED = led->AddComponent<ui::Image>();
  overlay->_connectionStatusLED->raycastTarget = false;
  // Hidden until ToggleConnectionStatusDisplay, which RefreshLabels calls too, asks the overlay
  // for the light.
  led->SetActive(false);
  auto icon = Box("DevUserWarningIcon", canvasObject, 32, 8, 18, 18);
  overlay->_devUserWarningIcon = icon->AddComponent<ui::Image>();
  overlay->_devUserWarningIcon->color = {1, 0.5f, 0, 1};
  overlay->_devUserWarningIcon->raycastTarget = false;
  icon->SetActive(false);
  overlay->_gatewayLabel = Label("GatewayLabel", canvasObject, 56, 2, 420, "", 16);
  overlay->_gatewayLabel->gameObject()->SetActive(false);
  scene.overlay = overlay;

  // Sits on the canvas object and not on the panel, so hiding the panel does not switch off the
  // component that has to open it again.
  auto controller = canvasObject->AddComponent<DevModeController>();
  scene.controller = controller;

  // The hidden unlock control: a transparent square in the top right corner.
  auto activation = Object::Create("DevModeActivation", canvasObject);
  auto art = activation->AddComponent<ui::RectTransform>();
  // Anchored at the right edge, so the negative left offset reaches 90 units inwards and the
  // square stays in the corner at any canvas width.
  art->anchorMin = art->anchorMax = {1, 0};
  art->offsetMin = {-90, 0};
  art->offsetMax = {0, 90};
  // Fully transparent, yet still the surface that receives the taps.
  activation->AddComponent<ui::Image>()->color = {0, 0, 0, 0};
  // The controller holds the panel by shared pointer, and the panel's buttons hold these handlers.
  // A shared pointer in them would close a circle that keeps the objects alive.
  std::weak_ptr<DevModeController> weak = controller;
  activation->AddComponent<ui::Button>()->onClick += [weak] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->HandleDevActivationButtonClicked();
  };
  scene.activationButton = activation;

  auto panel = Box("DevModePanel", canvasObject, 10, 100, 520, 760);
  panel->AddComponent<ui::Image>()->color = kPanel;
  controller->m_devModePanel = panel;
  auto general = Box("GeneralTab", panel, 0, 0, 520, 760);
  // Kept hidden behind the warning; AcknowledgeButtonClicked shows it.
  general->SetActive(false);
  controller->GeneralTab = general;
  controller->m_renderScalePanel = ValueRow<FloatValuePanel>("RS", "Render scale", general, 10, true);
  controller->m_renderViewPortScalePanel = ValueRow<FloatValuePanel>("RVPS", "Viewport", general, 10 + kRow, true);
  controller->m_msaaPanel = ValueRow<IntValuePanel>("MSAA", "MSAA", general, 10 + 2 * kRow, false);
  controller->m_gyroSmoothingPanel = ValueRow<FloatValuePanel>("GS", "Gyro smooth", general, 10 + 3 * kRow, true);
  // The switches begin below four value rows: 10 + 4 * 44 + 10 = 196. A further value row has to
  // raise the 4 here.
  const float t0 = 10 + 4 * kRow + 10;
  controller->m_mipMapsToggle = ToggleRow("MipMapsToggle", "Mip maps", general, 10, t0);
  controller->m_anisoToggle = ToggleRow("AnisoToggle", "Anisotropic", general, 265, t0);
  controller->m_fpsToggle = ToggleRow("FpsToggle", "FPS box", general, 10, t0 + kRow);
  controller->m_pirateModeToggle = ToggleRow("PirateModeToggle", "Pirate mode", general, 265, t0 + kRow);
  controller->_loadTimesNotificationsToggle = ToggleRow("LoadTimesToggle", "Load times", general, 10, t0 + 2 * kRow);
  controller->_connectionStatusDisplayToggle =
      ToggleRow("ConnectionStatusToggle", "Connection LED", general, 265, t0 + 2 * kRow);
  controller->_MaxFpsModeToggle = ToggleRow("MaxFpsToggle", "Max FPS", general, 10, t0 + 3 * kRow);
  controller->_sharedExperienceToggle = ToggleRow("SharedExperienceToggle", "Shared sessions", general, 265, t0 + 3 * kRow);
  controller->_transparentSpotDebugToggle =
      ToggleRow("TransparentSpotDebugToggle", "Spot debug", general, 10, t0 + 4 * kRow);
  controller->_downloaderToggle = ToggleRow("DownloaderToggle", "System downloader", general, 265, t0 + 4 * kRow);
  controller->_depthmapToggle = ToggleRow("DepthmapToggle", "Depth maps off", general, 10, t0 + 5 * kRow);
  // Six rows of switches end at 196 + 6 * 44 = 460, which puts the buttons at 470 and the voice
  // label at 514, well above the tab bar at 716.
  const float b0 = t0 + 6 * kRow + 10;
  ButtonAt("SaveButton", general, 10, b0, 160, "Save")->onClick += [weak] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->SaveSettings();
  };
  ButtonAt("ResetButton", general, 180, b0, 160, "Reset")->onClick += [weak] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->ResetToDefaults();
  };
  ButtonAt("CloseButton", general, 350, b0, 160, "Close")->onClick += [weak] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->CloseDevSettings();
  };
  controller->_vaSentSecondsLabel = Label("VASentSeconds", general, 10, b0 + kRow, 200, "VA: 0", 16);

  // Depth maps: the keyboard tab's three values, and the slider overlay it opens.
  RegisterNumericKeyboardTemplates();
  auto depthTab = Box("DepthmapTab", panel, 0, 10, 520, 3 * kRow)->AddComponent<DepthmapTabController>();
  std::weak_ptr<DepthmapTabController> weakTab = depthTab;
  const char* names[] = {"Min", "Max", "Scale"};
  // Pointers to the tab's own fields, so the loop below can store each new label in the right one.
  std::shared_ptr<ui::Text>* texts[] = {&depthTab->_minText, &depthTab->_maxText, &depthTab->_scaleText};
  const float values[] = {depthTab->minValue, depthTab->maxValue, depthTab->sphereScale};
  // The index doubles as the ValueDest number: 0 minimum, 1 maximum, 2 scale. The three arrays
  // must keep that order. The columns start at 10, 140 and 270 and end at 390, just before the
  // buttons at 400.
  for (int i = 0; i < 3; ++i) {
    const float x = 10 + i * 130;
    auto b = ButtonAt(std::string("Depthmap") + names[i] + "Button", depthTab->gameObject(), x, 0, 120, names[i]);
    // `i` is copied into the handler, since the loop variable is gone by the time of a press.
    b->onClick += [weakTab, i] {
      if (auto t = weakTab.lock(); engine::IsAlive(t)) t->StartReadingKeyboard(i);
    };
    *texts[i] = Label(std::string("Depthmap") + names[i] + "Text", depthTab->gameObject(), x, kRow, 120,
                      NumberText(static_cast<int>(values[i])));
  }

  auto depthOverlay = Box("DepthmapOverlay", canvasObject, 10, 600, 520, 3 * kRow);
  depthOverlay->AddComponent<ui::Image>()->color = kPanel;
  // Placed on the canvas object, so hiding the overlay box leaves the component itself active and
  // its values reachable.
  auto depth = canvasObject->AddComponent<DepthmapController>();
  std::weak_ptr<DepthmapController> weakDepth = depth;
  // Start returns early without a Canvas and would then leave the texts and the slider unfilled.
  depth->Canvas = depthOverlay;
  depth->MinInfo = Label("DepthmapMinInfo", depthOverlay, 10, 0, 160, "");
  depth->MaxInfo = Label("DepthmapMaxInfo", depthOverlay, 180, 0, 160, "");
  depth->ScaleInfo = Label("DepthmapScaleInfo", depthOverlay, 350, 0, 160, "");
  ButtonAt("DepthmapPrevSetting", depthOverlay, 10, kRow, 50, "<")->onClick += [weakDepth] {
    // Passes -1 when the minimum is selected; ChangeSetting turns that into the scale. The ">"
    // button below relies on the same wrapping at 3.
    if (auto d = weakDepth.lock(); engine::IsAlive(d)) d->ChangeSetting(static_cast<int>(d->currentSetting) - 1);
  };
  depth->SliderInfo = Label("DepthmapSliderInfo", depthOverlay, 70, kRow, 150, "");
  ButtonAt("DepthmapNextSetting", depthOverlay, 230, kRow, 50, ">")->onClick += [weakDepth] {
    if (auto d = weakDepth.lock(); engine::IsAlive(d)) d->ChangeSetting(static_cast<int>(d->currentSetting) + 1);
  };
  ButtonAt("DepthmapResetButton", depthOverlay, 290, kRow, 100, "Reset")->onClick += [weakDepth] {
    if (auto d = weakDepth.lock(); engine::IsAlive(d)) d->ResetSettings();
  };
  auto sliderObject = Box("DepthmapSlider", depthOverlay, 10, 2 * kRow, 500, kRow - 6);
  sliderObject->AddComponent<ui::Image>()->color = {0.3f, 0.3f, 0.35f, 1};
  depth->Slider = sliderObject->AddComponent<ui::Slider>();
  // One range serves all three values; the defaults 5, 10 and 500 lie within it. It is set before
  // the handler is attached, so setting it cannot reach UpdateSettingsFromSlider.
  depth->Slider->minValue = 0;
  depth->Slider->maxValue = 1000;
  depth->Slider->onValueChanged += [weakDepth](float) {
    if (auto d = weakDepth.lock(); engine::IsAlive(d)) d->UpdateSettingsFromSlider();
  };
  // Starts hidden; the tab's "Overlay" button shows and hides it through ToggleOverlay.
  depthOverlay->SetActive(false);
  ButtonAt("DepthmapOverlayButton", depthTab->gameObject(), 400, 0, 110, "Overlay")->onClick += [weakDepth] {
    if (auto d = weakDepth.lock(); engine::IsAlive(d)) d->ToggleOverlay();
  };
  ButtonAt("DepthmapDefaultsButton", depthTab->gameObject(), 400, kRow, 110, "Defaults")->onClick += [weakTab] {
    if (auto t = weakTab.lock(); engine::IsAlive(t)) t->SetDefault();
  };

  // On a canvas 540 units wide the box spans x 380 to 530 and the unlock square 450 to 540, so 80
  // units of it lie over the square.
  auto fpsBox = Box("FpsBox", canvasObject, 380, 8, 150, 60);
  // A display only: taps go through it to the unlock control it overlaps.
  auto fpsImage = fpsBox->AddComponent<ui::Image>();
  fpsImage->color = {0, 0, 0, 0.6f};
  fpsImage->raycastTarget = false;
  auto fps = fpsBox->AddComponent<FpsViewer>();
  fps->fpsLabel = Label("FpsLabel", fpsBox, 0, 0, 150, "Fps: ", 16);
  fps->fpsAverageLabel = Label("FpsAvgLabel", fpsBox, 0, 26, 150, "FpsAvg: ", 16);
  fps->fpsLabel->raycastTarget = fps->fpsAverageLabel->raycastTarget = false;
  // Hidden until the FPS setting asks for it, through ToggleFpsBox or RefreshLabels.
  fpsBox->SetActive(false);
  controller->m_fpsBox = fpsBox;

  // The tab bar at the panel's foot; the warning screen covers it too.
  auto tabs = panel->AddComponent<DevPanelTabManager>();
  tabs->GeneralTab = general;
  tabs->DepthmapTab = depthTab->gameObject();
  std::weak_ptr<DevPanelTabManager> weakTabs = tabs;
  const char* tabNames[] = {"GeneralTabButton", "DepthmapTabButton"};
  const char* tabTitles[] = {"General", "Depth maps"};
  for (int i = 0; i < 2; ++i)
    ButtonAt(tabNames[i], panel, 10 + i * 255, 760 - kRow, 245, tabTitles[i])->onClick += [weakTabs, i] {
      if (auto t = weakTabs.lock(); engine::IsAlive(t)) t->ShowTab(i);
    };
  // With both tabs hidden, the general one appears on acknowledging the warning, and the tab bar
  // switches from then on.
  depthTab->gameObject()->SetActive(false);

  // The warning screen stands before the tabs on each new scene.
  auto warning = Box("WarningScreen", panel, 0, 0, 520, 760);
  warning->AddComponent<ui::Image>()->color = {0.3f, 0.05f, 0.05f, 1};
  Label("WarningText", warning, 10, 40, 500, "Developer settings can break the app.", 22);
  ButtonAt("AcknowledgeButton", warning, 10, 120, 240, "I understand")->onClick += [weak] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->AcknowledgeButtonClicked();
  };
  ButtonAt("CancelButton", warning, 270, 120, 240, "Cancel")->onClick += [weak] {
    // Cancelling hides the panel but leaves the warning active, so the next opening shows it
    // again.
    if (auto c = weak.lock(); engine::IsAlive(c)) c->CloseDevSettings();
  };
  controller->_warningScreen = warning;
  // The controller hides the warning and the tab manager checks it, so both must refer to the same
  // object.
  tabs->WarningScreen = warning;
  panel->SetActive(false);

  // Must follow the assignments above: rows and switches still null at this point are passed over
  // and would stay without a controller or a handler.
  controller->SetupPanels();
  controller->BindToggles();

  // Without a camera target there is nothing to rotate, so the listener is not started either.
  if (DataInjectorReceiver::Available && cameraTarget) {
    DataInjectorReceiver::StartListener();
    canvasObject->AddComponent<InjectedRotationApplier>()->target = cameraTarget;
  }
  return scene;
}

}  // namespace Varnok
