/*
 * Builds the viewer's HUD on a screen canvas and wires it to the controllers that run it. BuildHud
 * lays out the tabs and the bar first, hands their objects to the view picker, and then creates
 * the HUD controller, which needs the finished panel and the head. Button callbacks hold weak
 * pointers to the controllers, so a click after a controller is gone does nothing. Two small
 * components on the controller's object run each frame: one filters touches down to taps on the
 * pano, the other waits for the synchroniser's first pass.
 */
#include "scenes/HudPanel.h"

#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Animator.h"
#include "engine/ui/EventSystem.h"
#include "foundation/startup/CBDVRController.h"
#include "scenes/HudTabs.h"
#include "scenes/SceneSeams.h"
#include "ui/Music/MuteButton.h"
#include "ui/UiLinks.h"
#include "ui/hud/HUDAnimator.h"
#include "ui/hud/HUDController.h"
#include "ui/menus/HUDSettingsMenuController.h"
#include "ui/menus/OrientationController.h"
#include "ui/menus/ViewMenuPicker.h"
#include "ui/widgets/LoadingCircle.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "viewer/ContentManagement/ContentLoader.h"
#include "viewer/sync/RemoteContentLoaderV2.h"

namespace scenes {
namespace {

// The viewer scene's taps on the pano: a touch that ends off the UI near where it began
// (a drag turns the view, it is no tap) goes to the HUD's double-tap check.
struct HUDTapInput : engine::Component {
  // A touch is a drag only beyond this distance: from (100, 100) to (112, 116) it has moved
  // exactly 20 and still counts as a tap.
  static constexpr float kTapSlop = 20;  // pixels
  std::shared_ptr<Varnok::HUDController> hud;
  // Kept across frames, since a touch begins and ends in different updates.
  glm::vec2 began{0, 0};
  void Update() override {
    // The count is checked first because GetTouch(0) needs a touch to read. Only touch 0 is looked
    // at.
    if (!hud || engine::Input::touchCount() == 0) return;
    const auto touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Began) began = touch.position;
    if (touch.phase != engine::TouchPhase::Ended || glm::distance(touch.position, began) > kTapSlop) return;
    // The hook may be unset, so it is tested before it is called; without it the tap goes on to
    // the next check.
    if (Varnok::UiLinks::IsPointerOverSomething && Varnok::UiLinks::IsPointerOverSomething()) return;
    // A tap on a control is no tap on the pano, also when the control has already handled
    // it (two quick taps on buttons are no double tap).
    auto events = engine::ui::EventSystem::current();
    // With no event system or input module there is no control to ask about, and the tap passes as
    // one on the pano.
    if (auto module = events ? events->currentInputModule() : nullptr; module && module->PressTargetAt(touch.position).gameObject)
      return;
    hud->OnTap();
  }
};

// The viewer's content loading and the synchroniser's first pass drive the HUD's spinner.
struct HUDLoadingLink : engine::Component {
  std::shared_ptr<Varnok::HUDController> hud;
  engine::CallbackKey started, finished;
  bool syncWasInit = false;
  void Update() override {
    // Polls until the first pass is done, then unlocks the HUD once; the flag turns every later
    // frame into an early return.
    if (syncWasInit || !Varnok::RemoteContentLoaderV2::InitDone || !engine::IsAlive(hud)) return;
    syncWasInit = true;
    hud->UnlockContentSyncWasInit();
  }
  void Awake() override {
    auto weak = std::weak_ptr<Varnok::HUDController>(hud);
    started = Varnok::Pano::ContentLoader::E_LoadingStarted.Add([weak] {
      if (auto h = weak.lock(); engine::IsAlive(h)) h->OnContentLoadingStarted();
    });
    finished = Varnok::Pano::ContentLoader::E_LoadingFinished.Add([weak] {
      if (auto h = weak.lock(); engine::IsAlive(h)) h->OnContentLoadingFinished();
    });
  }
  // The loading events are static and do not end with this component, so its handlers are taken
  // off again by the keys that Add returned.
  void OnDestroy() override {
    Varnok::Pano::ContentLoader::E_LoadingStarted.Remove(started);
    Varnok::Pano::ContentLoader::E_LoadingFinished.Remove(finished);
  }
};

// The bar along the HUD's bottom: the menu button with the menu above it, the mute button,
// the back and close buttons.
struct HudBar {
  std::shared_ptr<Object> menuButton, barButtons, viewMenu, pop, closeMenu;
  std::shared_ptr<ui::Button> popButton;
};
// Vertical offsets count down from the panel's top edge. The bar's buttons end at 60 or 70, and
// the tab views start at 70, so a taller bar means moving the tabs' top offset too.
HudBar AddHudBar(const std::shared_ptr<Object>& hud) {
  auto menuButton = Node("ViewMenuButton", hud, {0, 0}, {0, 0}, {10, 10}, {130, 60});
  AddImage(menuButton, kButton);
  AddLabel(menuButton, "Menu", 24);
  // The bar's mute and microphone buttons, stacked left to right as they show.
  auto barButtons = Varnok::HUDSettingsMenuController::BuildStack("BarButtons", hud, {140, 10}, {1, 0}, 60);
  {
    auto mute = Node("MuteButton", barButtons, {0, 0}, {1, 1});
    AddImage(mute, kButton);
    mute->AddComponent<Varnok::MultiTransitionButton>();
    auto muteButton = mute->AddComponent<Varnok::MuteButton>();
    // The icon takes no raycasts, so a tap on it lands on the mute button's own image.
    muteButton->m_iconImage = AddImage(Node("MuteIcon", mute, {0, 0}, {1, 1}), kWhite, false);
    muteButton->m_soundOnIcon = kMenuIcons.at("sound").enabled;
    muteButton->m_soundOffIcon = kMenuIcons.at("sound").disabled;
    muteButton->m_iconImage->sprite = muteButton->m_soundOnIcon;
  }
  auto viewMenu = Node("ViewMenu", hud, {0, 0}, {0, 0}, {10, 65}, {230, 305});
  AddImage(viewMenu, kPanel);
  auto pop = Node("ProjectPopButton", hud, {1, 0}, {1, 0}, {-190, 10}, {-10, 60});
  AddImage(pop, kButton);
  AddLabel(pop, "Back", 24);
  auto popButton = pop->AddComponent<ui::Button>();
  auto closeMenu = Node("CloseMenuButton", hud, {1, 0}, {1, 0}, {-60, 10}, {-10, 60});
  AddImage(closeMenu, kWhite)->sprite = "Icons/Menu/close";
  // The order must match HudBar's members and the names BuildHud unpacks them into. The first five
  // share one type, so a swap would compile and quietly mix up the buttons.
  return {menuButton, barButtons, viewMenu, pop, closeMenu, popButton};
}

}  // namespace

HudScene BuildHud(const Varnok::CameraRig& cameraRig) {
  auto hudCanvas = FullScreen("HUDCanvas", nullptr);
  hudCanvas->AddComponent<ui::Canvas>()->sortingOrder = 10;
  AddPhoneScaler(hudCanvas);
  hudCanvas->AddComponent<ui::GraphicRaycaster>();
  auto hud = Node("HUD", hudCanvas, {0, 0.45f}, {1, 1});
  AddImage(hud, Color{0.08f, 0.09f, 0.11f, 0.85f});
  auto tours = AddTourBrowser(hud);
  auto addTourTab = AddAddTourTab(hud);
  auto settings = AddSettingsTab(hud);
  auto vrAsk = AddVRAskTab(hud);

  auto [menuButton, barButtons, viewMenu, pop, closeMenu, popButton] = AddHudBar(hud);
  SessionControls sessionControls;
  AddHudSessionControls(hud, barButtons, sessionControls);

  // The picker gets all the tab views and the controls it switches, so the tabs and the bar have
  // to exist before this point.
  auto viewPicker = hud->AddComponent<Varnok::ViewMenuPicker>();
  viewPicker->TourView = tours.tourView;
  viewPicker->AddTourView = addTourTab.view;
  viewPicker->SettingsView = settings.view;
  viewPicker->VRAskView = vrAsk.view;
  viewPicker->ViewMenu = viewMenu;
  viewPicker->CloseMenuButton = closeMenu;
  viewPicker->GyroToggle = settings.gyroToggle;
  viewPicker->BGMToggle = settings.bgmToggle;
  viewPicker->ProjectPopButton = pop;
  viewMenu->SetActive(false);
  // The weak pointer keeps the button from owning the picker. lock() can return null, and IsAlive
  // stands before the call for that case too.
  menuButton->AddComponent<ui::Button>()->onClick += [weak = std::weak_ptr<Varnok::ViewMenuPicker>(viewPicker)] {
    if (auto p = weak.lock(); engine::IsAlive(p)) p->Toggle();
  };
  // The position in this list is the number given to SetActiveView, so the order has to agree with
  // the picker's numbering. The VR question has a view but no entry here.
  const char* tabNames[] = {"Tours", "Add a tour", "Settings"};
  // The tops come to 10, 88 and 166. With a button height of 72 the last one ends at 238, just
  // inside the menu's 240; a fourth entry would need a taller menu.
  for (int tab = 0; tab < 3; ++tab) {
    auto b = AddButton(std::string("TabButton") + std::to_string(tab), viewMenu, 10.0f + 78.0f * tab, tabNames[tab]);
    // AddButton makes buttons 300 wide, but the menu is only 220, so the sides are pulled in to
    // 200.
    engine::ui::RectTransform::Of(b->gameObject())->offsetMin.x = -100;
    engine::ui::RectTransform::Of(b->gameObject())->offsetMax.x = 100;
    b->onClick += [tab, weak = std::weak_ptr<Varnok::ViewMenuPicker>(viewPicker)] {
      if (auto p = weak.lock(); engine::IsAlive(p)) p->SetActiveView(tab);
    };
  }

  // The cursors; in phone VR mode a look resting on the HUD's buttons clicks them.
  auto pointers = Varnok::PointerScene::Build(cameraRig.centerEye, cameraRig.headAnchor, {pop, closeMenu, menuButton});
  ConnectPointerAndDwellSeams(pointers, cameraRig.laser);
  auto hudObject = Object::Create("HUDController");
  auto hudController = hudObject->AddComponent<Varnok::HUDController>();
  hudObject->AddComponent<Varnok::OrientationController>();
  hudController->HUDPanel = hud;
  // The panel's open and close animation and its relay.
  hudController->activePanelAnimator = Varnok::HUDAnimator::BuildPanelAnimator(hud);
  // A rig without a centre eye leaves the controller with a null head transform.
  hudController->HeadTransform = cameraRig.centerEye ? cameraRig.centerEye->gameObject() : nullptr;
  // The controller and the two answer buttons share this one instance, so a choice made on the tab
  // is made on the object the HUD knows.
  auto vrChoice = hudObject->AddComponent<Varnok::CBDVRController>();
  hudController->CBDVRController = vrChoice;
  vrAsk.vrYes->onClick += [weak = std::weak_ptr<Varnok::CBDVRController>(vrChoice)] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->EnterVR();
  };
  vrAsk.vrNo->onClick += [weak = std::weak_ptr<Varnok::CBDVRController>(vrChoice)] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->EnterNonVR();
  };
  // The button component is added here and not in AddHudBar because its handler needs the HUD
  // controller.
  closeMenu->AddComponent<ui::Button>()->onClick += [weak = std::weak_ptr<Varnok::HUDController>(hudController)] {
    if (auto h = weak.lock(); engine::IsAlive(h)) h->HideHUD();
  };
  auto spinner = Node("DownloadIndicator", hud, {0.5f, 0}, {0.5f, 0}, {-20, 15}, {20, 55});
  AddImage(spinner, Color{1, 1, 1, 0.8f}, false)->sprite = kSpinnerSprite;
  auto circle = spinner->AddComponent<Varnok::LoadingCircle>();
  circle->rotationSpeed = 180;
  hudController->_downloadIndicator = circle;
  hudObject->AddComponent<HUDTapInput>()->hud = hudController;
  hudObject->AddComponent<HUDLoadingLink>()->hud = hudController;
  // Filled by position: the add-tour button comes before the back button, and both have the same
  // type. Neither has a click handler from this function; that is left to whoever receives them.
  return {hudCanvas, tours, addTourTab.addTour, popButton, sessionControls, pointers, hudController};
}

}  // namespace scenes
