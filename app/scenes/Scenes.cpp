/*
 * Builds the object trees of the splash and viewer scenes in code and wires the program's parts
 * together through static hooks. RegisterScenes first fills the process-wide hooks with
 * ConnectSeams, then registers the scene builders, which run when their scene is loaded. The small
 * helpers at the top lay out rects, images, labels and buttons, and the larger builders assemble
 * them and hand the results to controllers as plain fields. Hooks are static and can outlive a
 * scene, so they look their target up at each call or hold it weakly, and answer with a neutral
 * value when it is gone. Build order matters in the viewer scene, where later objects are given
 * pointers to earlier ones.
 */
#include "scenes/Scenes.h"

#include "DevMode/DebugCredentials.h"
#include "DevTools/DevToolsScene.h"
#include "DevTools/DebugInfoDisplayController.h"
#include "DevTools/DevModeController.h"
#include "DevTools/SafeAreaDebug.h"
#include "DevTools/DevToolsState.h"
#include "DevTools/LoadTimeNotifier.h"
#include "GoogleDrive/GoogleDriveState.h"
#include "records/LoginPlugin/UserInfo.h"
#include "Networking/SessionContentLink.h"
#include "Networking/DormantSessionPieces.h"
#include "Networking/SessionManager.h"
#include "foundation/startup/Temp.h"
#include "foundation/android/HeadsetDetector.h"
#include "Networking/SessionSceneObjects.h"
#include "Networking/SessionsState.h"
#include "scenes/TutorialScene.h"
#include "uishell/UiShellState.h"
#include <map>
#include <glm/gtc/quaternion.hpp>

#include "accounts/LoginPlugin/AccountsServices.h"
#include "accounts/LoginScreen/LogInController.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "viewer/branding/BrandingImages.h"
#include "magiccodes/MagicCodePanelController.h"
#include "ui/keyboards/CBDKeyboardController.h"
#include "ui/widgets/LoadingCircle.h"
#include "ui/widgets/LoadingIndicator.h"
#include "accounts/links/DeepLink.h"
#include "viewer/branding/CustomContentManager.h"
#include "content/branding/GlobalCustomContentDownloader.h"
#include "content/portal/PortalAPI.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/HeadsetIdleStateWatcher.h"
#include "analytics/PerformanceWatchers.h"
#include "analytics/KafkaAPI.h"
#include "analytics/KafkaEvents.h"
#include "records/portal/GalleriesJsonQuery.h"
#include "foundation/android/PermissionRequester.h"
#include "engine/Engine.h"
#include "engine/render/Mesh.h"
#include "viewer/Viewer/PanoViewerRig.h"
#include "viewer/ViewerState.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Physics.h"
#include "engine/ui/Sprite.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "engine/Layers.h"
#include "input/InputManagement/LaserPointer.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "startup/GlobalInitializer.h"
#include "foundation/startup/PermissionChecker.h"
#include "startup/RftSplashFlowController.h"
#include "startup/SplashFlowController.h"
#include "startup/StartupState.h"
#include "ui/Music/MuteButton.h"
#include "ui/menus/OrientationController.h"
#include "ui/hud/HUDController.h"
#include "engine/ui/Animator.h"
#include "input/InputManagement/CustomInputModule.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/camera/CameraController.h"
#include "input/camera/CameraRig.h"
#include "Networking/Mark/MarkController.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "VoiceAssistant/VoiceAssistantState.h"
#include "VoiceAssistant/WhisperVoiceAssistant.h"
#include "foundation/Settings/AppSettings.h"
#include "ui/cursors/PointerScene.h"
#include "ui/cursors/CenterCursor.h"
#include "ui/gaze/GazeDwell.h"
#include "viewer/SceneObject/SceneElementTemplates.h"
#include "viewer/SceneObject/WarpViewObject.h"
#include "ui/widgets/AnimatedWindow.h"
#include "ui/widgets/AnimationEvent.h"
#include "ui/widgets/Faders.h"
#include "ui/keyboards/TextKeyboardTemplate.h"
#include "ui/keyboards/VRKeyboards.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/UIBlocks.h"
#include "ui/widgets/YesNoDialogBox.h"
#include "engine/video/VideoPlayer.h"
#include "engine/Screen.h"
#include "engine/render/Camera.h"
#include "foundation/startup/CBDVRController.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/ScreenFaders.h"
#include "ui/widgets/ScrollViewContentManager.h"
#include "ui/widgets/SliderScrollRectController.h"
#include "analytics/AnalyticsLogger.h"
#include "analytics/Heatmaps/HeatmapRecorder.h"
#include "analytics/Heatmaps/KafkaHeatmapAPI.h"
#include "viewer/sync/RemoteContentLoaderV2.h"
#include "engine/audio/Audio.h"
#include "engine/platform/Input.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Slider.h"
#include "foundation/startup/Temp.h"
#include "input/InputManagement/StateManager.h"
#include "input/InputManagement/VirtualButtonController.h"
#include "ui/Music/AudioFader.h"
#include "ui/Music/BgmLoader.h"
#include "ui/UiLinks.h"
#include "ui/hud/CustomToggle.h"
#include "Networking/NetStates/ConnectionStatusIndicator.h"
#include "ui/hud/HUDAnimator.h"
#include "ui/menus/HUDSettingsMenuController.h"
#include "ui/hud/UIClickController.h"
#include "ui/widgets/HeadPositioner.h"
#include "ui/widgets/ScreenFaders.h"
#include "ui/menus/BurgerMenuCBD.h"
#include "ui/menus/RadialMenu.h"
#include "uishell/menus/RadialMenuButtons.h"
#include "ui/menus/SafeAreaCanvas.h"
#include "ui/menus/ViewMenuPicker.h"
#include "ui/menus/WorldRaycaster.h"
#include "ui/widgets/GalleryPaging.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "ui/widgets/LoadingCircle.h"
#include "viewer/ContentManagement/ContentLoader.h"
#include "scenes/VRModeServices.h"
#include "viewer/SceneObject/SceneElementPool.h"
#include "content/sync/GalleryJsonParserThread.h"
#include "viewer/ContentManagement/ContentManager.h"
#include "viewer/Viewer/DepthmapViewer2D.h"
#include "viewer/Viewer/SphericalViewer.h"
#include "viewer/Viewer/SubViewer.h"
#include "viewer/Viewer/PanoViewerManager.h"
#include "viewer/Viewer/ViewerSceneLink.h"
#include "viewer/libraries/MainLibrary.h"
#include "viewer/local/ImagePicker.h"
#include "viewer/local/RuntimePanoCreator.h"
#include "viewer/local/ThumbnailPlugin.h"

namespace scenes {
namespace {

using engine::Color;
using engine::Object;
namespace ui = engine::ui;

constexpr Color kBlack{0, 0, 0, 1};
constexpr Color kPanel{0.12f, 0.13f, 0.16f, 0.96f};
constexpr Color kButton{0.20f, 0.46f, 0.85f, 1};
constexpr Color kWhite{1, 1, 1, 1};
constexpr const char* kSpinnerSprite = "Icons/loading";
// The session commands' icons: enabled and disabled, and the one shown before any state.
struct IconPair {
  // The three names are sprite paths. The initial one is stored separately because it does not
  // follow one rule: the microphone starts with its disabled picture, the presenter with its
  // enabled one.
  const char* enabled;
  const char* disabled;
  const char* initial;
};
// The keys double as burger-menu command names: makeBurgerButton looks a command up here and falls
// back to a text label when it finds none. The session controls read the same entries with at(),
// which throws if a key is missing, so renaming "mic" or "presenter" has to be done in those
// places too.
const std::map<std::string, IconPair> kSessionIcons{
    {"mic", {"Icons/Session/micOn", "Icons/Session/micOff", "Icons/Session/micOff"}},
    {"presenter", {"Icons/Session/presenterOn", "Icons/Session/presenterOff", "Icons/Session/presenterOn"}},
};

// A world-space canvas: `scale` world units per pixel of its rects.
std::shared_ptr<Object> WorldCanvas(const std::string& name, float scale, int sortingOrder = 0) {
  // The scale turns pixel rects into world sizes. At 0.002 the 300 by 70 pixel toast becomes 0.6
  // by 0.14 world units, and the 80 pixel loading spinner 0.16. No rect is set here, so children
  // are laid out around the canvas origin.
  auto o = Object::Create(name);
  o->layer = engine::LayerMask::NameToLayer("UI");
  o->localScale = glm::vec3(scale);
  auto canvas = o->AddComponent<ui::Canvas>();
  canvas->renderMode = ui::RenderMode::WorldSpace;
  canvas->sortingOrder = sortingOrder;
  return o;
}

// An object under `parent` laid out in its parent's rect: anchors (fractions) and offsets.
std::shared_ptr<Object> Node(const std::string& name, const std::shared_ptr<Object>& parent, glm::vec2 anchorMin,
                             glm::vec2 anchorMax, glm::vec2 offsetMin = {0, 0}, glm::vec2 offsetMax = {0, 0}) {
  // An edge lies at its anchor times the parent's size plus its offset, with y growing downwards
  // from the top. In a parent 400 wide, anchors {0, 0} and {1, 0} with offsets {16, 76} and {-16,
  // 180} span x 16 to 384 and y 76 to 180. Equal anchors give a fixed size instead, which is the
  // difference of the offsets.
  auto o = Object::Create(name, parent);
  auto rt = o->AddComponent<ui::RectTransform>();
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->offsetMin = offsetMin;
  rt->offsetMax = offsetMax;
  return o;
}

// With zero offsets and anchors from corner to corner the object follows its parent's size. A null
// parent makes a root object, which is how the screen canvases below are created before their
// Canvas component is added.
std::shared_ptr<Object> FullScreen(const std::string& name, const std::shared_ptr<Object>& parent) {
  return Node(name, parent, {0, 0}, {1, 1});
}

// The image takes clicks unless told otherwise. That default suits panels and buttons, where the
// image is what a click hits; decorations and full-screen covers pass false so that what lies
// under them still gets the pointer.
std::shared_ptr<ui::Image> AddImage(const std::shared_ptr<Object>& o, Color color, bool raycastTarget = true) {
  auto image = o->AddComponent<ui::Image>();
  image->color = color;
  image->raycastTarget = raycastTarget;
  return image;
}

// The text sits on a child of its own that fills the parent, named after the parent with "Label"
// added. It never takes the pointer, so a click on a button's caption lands on the button's image
// and not on the text.
std::shared_ptr<ui::Text> AddLabel(const std::shared_ptr<Object>& parent, const std::string& text, int fontSize = 28) {
  auto o = FullScreen(parent->name() + "Label", parent);
  auto label = o->AddComponent<ui::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = kWhite;
  label->raycastTarget = false;
  return label;
}

// A button centred horizontally, `top` pixels below the top of its parent.
std::shared_ptr<ui::Button> AddButton(const std::string& name, const std::shared_ptr<Object>& parent, float top,
                                      const std::string& label) {
  // The size is fixed at 300 by 72 pixels. A top of 120 therefore covers 120 to 192, and the next
  // button at 220 leaves a gap of 28. Callers that need another width or place change the
  // RectTransform afterwards, as the pairing cancel button and the view menu's tabs do.
  auto o = Node(name, parent, {0.5f, 0}, {0.5f, 0}, {-150, top}, {150, top + 72});
  AddImage(o, kButton);
  AddLabel(o, label);
  return o->AddComponent<ui::Button>();
}

// The animation of a window opened, closed and hidden by triggers: a short fade of its
// canvas group; the closing and hiding fades report their end through the "close" relay.
void AddWindowAnimation(const std::shared_ptr<Object>& window) {
  // The transitions name the triggers and the states they lead to, and the clips below are keyed
  // by those same state names, so a state renamed in one place loses its clip. The window also
  // needs a CanvasGroup, which the callers add before they call this.
  auto animator = window->AddComponent<ui::Animator>();
  animator->AddState("Closed");
  animator->AddTransition("", "open", "Opened");
  animator->AddTransition("", "close", "Closing");
  animator->AddTransition("", "hide", "Hiding");
  auto relay = window->AddComponent<Varnok::AnimationEvent>();
  auto clips = window->AddComponent<Varnok::WindowAnimation>();
  // The relay is held weakly because this function is stored in the clips of the same window. A
  // strong pointer there would keep the relay alive for as long as the clips exist, even after the
  // window was destroyed.
  auto reportEnd = [weak = std::weak_ptr<Varnok::AnimationEvent>(relay)] {
    if (auto r = weak.lock(); engine::IsAlive(r)) r->RunEvent("close");
  };
  // A clip is a target alpha, a time in seconds and a function to run at the end. Opening goes to
  // alpha 1 and reports nothing; closing and hiding both go to 0 in a quarter of a second and
  // report the same "close" event, so a listener cannot tell the two apart by the event.
  clips->SetClip("Opened", {1, 0.25f, nullptr});
  clips->SetClip("Closing", {0, 0.25f, reportEnd});
  clips->SetClip("Hiding", {0, 0.25f, reportEnd});
}

// The toast: a panel at the bottom of `canvas` (around its origin when `centred`, as a
// world-space canvas places it) that grows with its text, hidden (alpha 0) between
// messages and never in the way of clicks.
template <class T>
std::shared_ptr<T> AddToast(const std::string& name, const std::shared_ptr<Object>& canvas, bool centred = false) {
  // Both variants are 300 by 70 pixels. On a screen canvas the anchor is the bottom edge, so the
  // offsets of -180 and -110 put the toast between 180 and 110 pixels above it. On a world canvas
  // the rect is centred on the origin, which places the message where the canvas itself is put.
  auto toast = centred ? Node(name, canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {-150, -35}, {150, 35})
                       : Node(name, canvas, {0.5f, 1}, {0.5f, 1}, {-150, -180}, {150, -110});
  // The group hides the toast through its alpha while the object stays active. Interaction and
  // raycast blocking are switched off on the group as well, so the transparent panel cannot
  // swallow a touch meant for something under it.
  auto group = toast->AddComponent<ui::CanvasGroup>();
  group->alpha = 0;
  group->interactable = false;
  group->blocksRaycasts = false;
  AddImage(toast, kPanel, false);
  auto label = Node(name + "Text", toast, {0, 0}, {1, 1}, {16, 8}, {-16, -8});
  auto text = label->AddComponent<ui::Text>();
  text->fontSize = 24;
  text->color = kWhite;
  text->raycastTarget = false;
  // The toast component is the template argument, so one layout serves the flat and the VR toast.
  // It is returned for the caller to set the field its kind needs: the start fader for the flat
  // one on the splash, the head for the VR one.
  return toast->AddComponent<T>();
}

// The magic-code panel: the code typed with the touch keyboard (mirrored into its label),
// submitted with its button; a back button hides it again. `parent` holds it, inactive.
std::shared_ptr<Varnok::MagicCodePanelController> AddMagicCodePanel(const std::shared_ptr<Object>& parent,
                                                                    const std::shared_ptr<ui::Button>& addButton,
                                                                    const std::shared_ptr<ui::Button>& skipButton) {
  // The panel fills its parent and is drawn with an opaque-looking background that takes clicks,
  // so it covers the dialog it is placed in. The splash puts it inside the sign-in dialog; the
  // viewer scene gives it an area of its own.
  auto panel = Node("MagicCodePanel", parent, {0, 0}, {1, 1});
  AddImage(panel, kPanel);
  AddLabel(Node("MagicCodeTitle", panel, {0, 0}, {1, 0}, {0, 24}, {0, 80}), "Open a tour by its code", 30);
  auto field = Node("MagicCodeField", panel, {0, 0}, {1, 0}, {16, 100}, {-16, 160});
  AddImage(field, Color{0.15f, 0.16f, 0.2f, 1}, false);
  // This one text is shared: the touch keyboard writes the typed code into it and the panel
  // controller gets the same object as its CodeText. The two must stay the same object, or the
  // code on show and the code the controller holds would differ.
  auto codeText = AddLabel(Node("MagicCode", field, {0, 0}, {1, 1}), "", 30);
  auto placeholder = Node("MagicCodePlaceholder", field, {0, 0}, {1, 1});
  AddLabel(placeholder, Varnok::MagicCodePanelController::PLACEHOLDER_TEXT, 26)->color = Color{0.6f, 0.6f, 0.6f, 1};
  auto submit = AddButton("MagicCodeSubmitButton", panel, 190, "Open tour");
  auto back = AddButton("MagicCodeBackButton", panel, 280, "Back");
  auto spinner = Node("MagicCodeSpinner", panel, {1, 0}, {1, 0}, {-70, 100}, {-16, 154});
  AddImage(spinner, kWhite, false)->sprite = kSpinnerSprite;
  auto circle = spinner->AddComponent<Varnok::LoadingCircle>();
  circle->rotationSpeed = 180;

  // The keyboard controller sits on the panel itself and also gets the panel as its Controller.
  // The skip button may be null: the splash passes the sign-in dialog's button, while the viewer
  // scene has no such button and passes nullptr.
  auto keyboard = panel->AddComponent<Varnok::CBDKeyboardController>();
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
  // The handlers hold their targets weakly because the buttons store them. The add button in
  // particular lives outside this panel, so its handler can outlast the controllers; the check
  // then turns a late click into nothing.
  submit->onClick += [weak = std::weak_ptr<Varnok::MagicCodePanelController>(controller)] {
    if (auto c = weak.lock(); engine::IsAlive(c)) c->RunResolutionCBD();
  };
  std::weak_ptr<Object> weakPanel = panel;
  // The keyboard is hidden before the panel is switched off, so the keyboard controller still
  // belongs to an active object when it is asked to hide.
  back->onClick += [weak = std::weak_ptr<Varnok::CBDKeyboardController>(keyboard), weakPanel] {
    if (auto k = weak.lock(); engine::IsAlive(k)) k->Hide();
    if (auto p = weakPanel.lock()) p->SetActive(false);
  };
  // This runs in the reverse order of the back button: the panel is activated first, as it was
  // left inactive, and then the keyboard controller on it shows the code entry and opens the touch
  // keyboard. The viewer scene adds a second handler to the same button that takes over in VR
  // mode.
  addButton->onClick += [weak = std::weak_ptr<Varnok::CBDKeyboardController>(keyboard), weakPanel] {
    if (auto p = weakPanel.lock()) p->SetActive(true);
    if (auto k = weak.lock(); engine::IsAlive(k)) {
      k->ShowMagicCodePanel();
      Varnok::CBDKeyboardController::ReopenKeyboard();
    }
  };
  // Switched off last, after the children, fields and click handlers are in place. From here on
  // the add button's handler is what brings it back.
  panel->SetActive(false);
  return controller;
}

// What both splash scenes start with: the initializer, the event system and the full-screen
// canvas.
std::shared_ptr<Object> AddSplashCanvas() {
  // The initializer is the first object made, ahead of the event system and the canvas. The
  // returned canvas object is the parent the callers hang the background, covers and dialogs on,
  // and the order in which they add them decides what lies over what.
  Object::Create("GlobalInitializer")->AddComponent<Varnok::GlobalInitializer>();
  auto eventSystem = Object::Create("EventSystem");
  eventSystem->AddComponent<ui::EventSystem>();
  eventSystem->AddComponent<ui::StandaloneInputModule>();
  auto canvasObject = FullScreen("MainCanvas", nullptr);
  canvasObject->AddComponent<ui::Canvas>();
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  return canvasObject;
}

// The logo fades in, holds and fades out once the cover has gone.
std::shared_ptr<Varnok::GraphicTimedFader> AddSplashLogo(const std::shared_ptr<Object>& canvasObject) {
  // The logo is a 256 pixel square centred on the canvas. Its image starts with alpha 0, so it
  // cannot be seen until the fader raises it. The fader is returned and not started here; the
  // splash flow controllers get it as a field.
  auto logo = Node("Logo", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {-128, -128}, {128, 128});
  auto image = logo->AddComponent<ui::SpriteImage>();
  image->color = Color{1, 1, 1, 0};
  image->raycastTarget = false;
  image->sprite = "Icons/logo";
  // The branding's logo in place of the built-in one.
  logo->AddComponent<Varnok::CustomizableLogo>();
  auto logoFader = logo->AddComponent<Varnok::GraphicTimedFader>();
  logoFader->FadingType = Varnok::FadeType::FadeInThenFadeOut;
  // The fading speed is alpha per second: 4 takes a quarter of a second each way, just as the
  // viewer scene's speed of 2 takes half a second.
  logoFader->FadingSpeed = 4;
  logoFader->Duration = 0.5f;
  return logoFader;
}

// The cover hides the splash until the waits are over, then fades out; before the scene
// change it fades in again. The start cover stays black until the flow lets it go.
struct SplashCovers {
  // The fader is handed to several users at once on the ordinary splash: the flow controller, the
  // magic-code panel and the flat toast all follow this one object, so replacing it means updating
  // each of them.
  std::shared_ptr<Varnok::ImageTimedFader> coverFader;
  std::shared_ptr<Object> startCover;
};
// The start cover is created after the fading cover and so lies over it. Both are opaque black and
// take the pointer, which keeps touches from the splash underneath. Dialogs that must be seen
// while the covers are up have to be added after this call, as the consent question is.
SplashCovers AddSplashCovers(const std::shared_ptr<Object>& canvasObject) {
  auto cover = FullScreen("CoverScreen", canvasObject);
  AddImage(cover, kBlack);
  auto coverFader = cover->AddComponent<Varnok::ImageTimedFader>();
  coverFader->FadingType = Varnok::FadeType::FadeOut;
  coverFader->initialAlpha = 1;
  coverFader->FadingSpeed = 4;
  coverFader->Duration = 0.5f;
  coverFader->DisableOnAwake = false;
  auto startCover = FullScreen("SceneStartCover", canvasObject);
  AddImage(startCover, kBlack);
  return {coverFader, startCover};
}

// The sign-in dialog's frame and its pairing controls: pair device shows a code to confirm
// in the portal, skip goes on (or continues once signed in).
std::shared_ptr<Object> AddSignInDialog(const std::shared_ptr<Object>& canvasObject, glm::vec2 anchorMin,
                                        glm::vec2 anchorMax) {
  // The dialog is returned active although its alpha is 0. The callers still add their own dialog
  // component and the pairing controls, and switch it off when that is done.
  auto login = Node("LoginDialog", canvasObject, anchorMin, anchorMax);
  login->AddComponent<ui::CanvasGroup>()->alpha = 0;
  AddImage(login, kPanel);
  AddWindowAnimation(login);
  AddLabel(Node("LoginTitle", login, {0, 0}, {1, 0}, {0, 24}, {0, 80}), "Sign in to your tours", 32);
  return login;
}
// A window of its own over `canvasObject`: a panel faded by its animation, inactive until
// shown, with a title line.
std::shared_ptr<Object> AddWindow(const std::string& name, const std::shared_ptr<Object>& canvasObject,
                                  glm::vec2 anchorMin, glm::vec2 anchorMax, const std::string& title) {
  // Unlike the sign-in dialog, the window is already inactive when it is returned. Code that
  // searches it for components afterwards must ask for inactive objects too, as AddFailureWindow
  // does.
  auto window = Node(name, canvasObject, anchorMin, anchorMax);
  window->AddComponent<ui::CanvasGroup>()->alpha = 0;
  AddImage(window, kPanel);
  AddWindowAnimation(window);
  AddLabel(Node(name + "Title", window, {0, 0}, {1, 0}, {16, 16}, {-16, 64}), title, 28);
  window->SetActive(false);
  return window;
}

// The failure window: title, message and a continue button that closes it.
std::shared_ptr<Varnok::LoginFailedDialog> AddFailureWindow(const std::string& name,
                                                           const std::shared_ptr<Object>& canvasObject) {
  auto window = AddWindow(name, canvasObject, {0.1f, 0.3f}, {0.9f, 0.62f}, "");
  auto failed = window->AddComponent<Varnok::LoginFailedDialog>();
  // The search has to come before the message and the button are added: at this point the title
  // line holds the window's one text, so the first hit is surely the title. The argument true is
  // needed because AddWindow leaves the window inactive.
  failed->titleText = window->GetComponentInChildren<ui::Text>(true);
  failed->messageText = AddLabel(Node(name + "Message", window, {0, 0}, {1, 0}, {16, 76}, {-16, 180}), "", 24);
  failed->continueButton = AddButton(name + "ContinueButton", window, 200, "Continue");
  return failed;
}

// The sign-in dialog's pairing controls, and beside the dialog its two windows: the
// pairing code below it while a pairing waits, a failure over it.
template <class Dialog>
void AddPairingControls(const std::shared_ptr<Object>& canvasObject, const std::shared_ptr<Object>& login,
                        Dialog& dialog) {
  // Written as a template because the two sign-in dialogs are different types, LogInController and
  // RftLogInDialog. They need the same field names: pairDeviceButton, skipButton, skipLabel,
  // codeDialog and failedDialog.
  dialog.pairDeviceButton = AddButton("PairDeviceButton", login, 120, "Pair device");
  dialog.skipButton = AddButton("SkipButton", login, 220, "Skip");
  // The skip button's caption is kept as its own field, so the dialog can change the wording of
  // the button, which goes on without signing in at first and continues once signed in.
  dialog.skipLabel = dialog.skipButton->gameObject()->template GetComponentInChildren<ui::Text>(true);
  // The window hangs on the canvas and not on the sign-in dialog, so fading or hiding the dialog
  // does not take the code with it. It starts at 0.81 of the height; the ordinary splash ends its
  // dialog at 0.8, which leaves the two just clear of each other.
  auto codeWindow = AddWindow("PairingCodeDialog", canvasObject, {0.1f, 0.81f}, {0.9f, 0.99f},
                              "Confirm this code in the portal");
  dialog.codeDialog = codeWindow->template AddComponent<Varnok::DisplayCodeDialog>();
  dialog.codeDialog->codeLabel = AddLabel(Node("PairingCode", codeWindow, {0, 0}, {0.6f, 1}, {16, 64}, {0, -8}), "", 34);
  dialog.codeDialog->cancelButton = AddButton("PairingCancelButton", codeWindow, 64, "Cancel");
  // AddButton centres its button at half the width, 300 pixels wide, which would cover the code.
  // The cancel button is moved to 0.8 and narrowed to 180 pixels. In a window 500 wide it then
  // spans 310 to 490, while the code's label ends at 0.6 of the width, at 300.
  auto cancelRect = ui::RectTransform::Of(dialog.codeDialog->cancelButton->gameObject());
  cancelRect->anchorMin.x = cancelRect->anchorMax.x = 0.8f;
  cancelRect->offsetMin.x = -90;
  cancelRect->offsetMax.x = 90;
  dialog.failedDialog = AddFailureWindow("LoginFailedDialog", canvasObject);
}

// The shared failure window for tours that cannot be opened, on a canvas over everything.
void AddErrorCanvas(const std::shared_ptr<Object>& head) {
  auto canvasObject = FullScreen("ErrorCanvas", nullptr);
  // The order of 110 is the highest given to a canvas here, above the toasts at 100, so a failure
  // is never covered by a message. The canvas has its own raycaster because its continue button
  // must take clicks.
  canvasObject->AddComponent<ui::Canvas>()->sortingOrder = 110;
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  auto controller = canvasObject->AddComponent<Varnok::ErrorCanvasController>();
  controller->LoginFailedDialog = AddFailureWindow("ErrorDialog", canvasObject);
  // The splash scenes pass null, as they have no head object to place anything by. The viewer
  // scene passes the head anchor of its camera rig.
  controller->headTransform = head;
}

void BuildSplash() {
  // The order of creation is the order of layers on this canvas: the picture, the logo, the
  // covers, then the sign-in dialog with its windows, the consent question and the toast. Moving a
  // dialog above the covers in this function would put it behind them on the screen.
  auto canvasObject = AddSplashCanvas();
  auto canvas = canvasObject->GetComponent<ui::Canvas>();

  // The built-in splash picture, or the branding's portrait splash once there is one.
  auto background = FullScreen("Background", canvasObject);
  auto backgroundImage = background->AddComponent<ui::SpriteImage>();
  backgroundImage->raycastTarget = false;
  backgroundImage->sprite = "Icons/splash";
  background->AddComponent<Varnok::CustomizableSplash>();
  auto logoFader = AddSplashLogo(canvasObject);
  auto [coverFader, startCover] = AddSplashCovers(canvasObject);

  auto login = AddSignInDialog(canvasObject, {0.1f, 0.22f}, {0.9f, 0.8f});
  auto window = login->AddComponent<Varnok::AnimatedWindow>();
  // The dialog component gets its animated window by field, then AddPairingControls fills its
  // buttons and windows. The magic-code panel is built after that because it takes the skip button
  // the pairing controls have just created.
  auto logIn = login->AddComponent<Varnok::LogInController>();
  logIn->window = window;
  AddPairingControls(canvasObject, login, *logIn);
  auto addCode = AddButton("AddMagicCodeButton", login, 410, "Enter a magic code");
  auto codePanel = AddMagicCodePanel(login, addCode, logIn->skipButton);
  // The panel is linked back to the sign-in dialog and to the cover, so that opening a tour by its
  // code can go on from the splash. These two fields stay unset in the viewer scene, where neither
  // object exists.
  codePanel->LoginDialog = logIn;
  codePanel->CoverScreenFader = coverFader;
  login->SetActive(false);

  // The analytics consent question, shown over the covers while the splash waits.
  auto consent = Node("ConsentDialog", canvasObject, {0.1f, 0.3f}, {0.9f, 0.7f});
  AddImage(consent, kPanel);
  AddLabel(Node("ConsentQuestion", consent, {0, 0}, {1, 0}, {16, 24}, {-16, 100}),
           "May we collect anonymous usage data to improve the app?", 26);
  auto dialog = consent->AddComponent<Varnok::YesNoDialogBox>();
  dialog->yesButton = AddButton("ConsentYesButton", consent, 140, "Yes");
  dialog->noButton = AddButton("ConsentNoButton", consent, 240, "No");
  consent->SetActive(false);

  // Messages wait for the cover to go.
  AddToast<Varnok::FlatToast>("FlatToast", canvasObject)->m_sceneStartFader = coverFader;
  Object::Create("GlobalToastPoster")->AddComponent<Varnok::GlobalToastPoster>();
  AddErrorCanvas(nullptr);

  // The record pipeline, kept across scene loads; it waits for the consent answer.
  Object::Create("KafkaAPI")->AddComponent<Varnok::KafkaAPI>();
  Object::Create("KafkaHeatmapAPI")->AddComponent<Varnok::KafkaHeatmapAPI>();

  auto consentController = Object::Create("AnalyticsConsentController");
  consentController->AddComponent<Varnok::AnalyticsConsentController>()->consentDialog = dialog;

  Object::Create("DynamicLinkInvitesController")->AddComponent<Varnok::DynamicLinkInvitesController>();
  Object::Create("PermissionGranter")->AddComponent<Varnok::PermissionRequester>();

  // The flow controller comes last because its fields point at objects built above. It shares its
  // object with the permission checker, and the record pipeline, link and consent objects exist
  // before it.
  auto flowObject = Object::Create("SplashFlowController");
  flowObject->AddComponent<Varnok::PermissionChecker>();
  auto flow = flowObject->AddComponent<Varnok::SplashFlowController>();
  flow->coverScreenFader = coverFader;
  flow->logoFader = logoFader;
  flow->logInDialog = logIn;
  flow->_SceneStartCover = startCover;
  flow->MainCanvas = canvas;
}

}  // namespace

void BuildRftSplash() {
  // This splash has a plain background instead of a picture, its own dialog type and two more
  // notices. It shares the canvas, logo, covers, sign-in frame and pairing controls with the other
  // splash, so a change in those helpers shows in both.
  auto canvasObject = AddSplashCanvas();

  auto background = FullScreen("Background", canvasObject);
  // The background colour starts with alpha 0 and gets a fader of its own, which raises it; the
  // flow controller receives that fader and decides when. It takes no clicks.
  AddImage(background, Color{0.05f, 0.06f, 0.08f, 0}, false);
  auto bgFader = background->AddComponent<Varnok::GraphicTimedFader>();
  bgFader->FadingType = Varnok::FadeType::FadeIn;
  bgFader->FadingSpeed = 4;
  auto logoFader = AddSplashLogo(canvasObject);
  auto [coverFader, startCover] = AddSplashCovers(canvasObject);

  auto login = AddSignInDialog(canvasObject, {0.1f, 0.3f}, {0.9f, 0.7f});
  // The animated window is added inside the assignment, so the dialog has its window before the
  // pairing controls are attached. The login object is switched off right after them, once nothing
  // more is added to it.
  auto dialog = login->AddComponent<Varnok::RftLogInDialog>();
  dialog->window = login->AddComponent<Varnok::AnimatedWindow>();
  AddPairingControls(canvasObject, login, *dialog);
  login->SetActive(false);
  AddErrorCanvas(nullptr);

  // Whether to register the link protocol, and the notice that follows a yes.
  auto protocol = Node("ProtocolDialog", canvasObject, {0.1f, 0.3f}, {0.9f, 0.7f});
  AddImage(protocol, kPanel);
  AddLabel(Node("ProtocolQuestion", protocol, {0, 0}, {1, 0}, {16, 24}, {-16, 100}),
           "Open shared tour links with this app?", 26);
  auto protocolDialog = protocol->AddComponent<Varnok::YesNoDialogBox>();
  protocolDialog->yesButton = AddButton("ProtocolYesButton", protocol, 140, "Yes");
  protocolDialog->noButton = AddButton("ProtocolNoButton", protocol, 240, "No");
  protocol->SetActive(false);
  auto notice = Node("RemoveHeadsetNotice", canvasObject, {0.1f, 0.4f}, {0.9f, 0.6f});
  // The panel starts with alpha 0 and fades in and out again by its fader. The flow controller
  // gets that fader and not the object, so starting the fade is what shows the notice.
  AddImage(notice, Color{0.12f, 0.13f, 0.16f, 0});
  AddLabel(notice, "Please take off your headset", 26);
  auto noticeFader = notice->AddComponent<Varnok::GraphicTimedFader>();
  noticeFader->FadingType = Varnok::FadeType::FadeInThenFadeOut;
  noticeFader->FadingSpeed = 4;
  noticeFader->Duration = 2;

  auto consent = Node("ConsentDialog", canvasObject, {0.1f, 0.3f}, {0.9f, 0.7f});
  AddImage(consent, kPanel);
  auto consentDialog = consent->AddComponent<Varnok::YesNoDialogBox>();
  consentDialog->yesButton = AddButton("ConsentYesButton", consent, 140, "Yes");
  consentDialog->noButton = AddButton("ConsentNoButton", consent, 240, "No");
  consent->SetActive(false);
  Object::Create("KafkaAPI")->AddComponent<Varnok::KafkaAPI>();
  Object::Create("AnalyticsConsentController")->AddComponent<Varnok::AnalyticsConsentController>()->consentDialog =
      consentDialog;
  Object::Create("DynamicLinkInvitesController")->AddComponent<Varnok::DynamicLinkInvitesController>();

  auto flowObject = Object::Create("RftSplashFlowController");
  auto flow = flowObject->AddComponent<Varnok::RftSplashFlowController>();
  flow->_logInDialog = dialog;
  flow->_logoFader = logoFader;
  flow->_bgFader = bgFader;
  flow->_coverScreenFader = coverFader;
  flow->_addProtocolDialog = protocolDialog;
  flow->_removeHeadsetWindow = noticeFader;
  flow->_sceneStartCover = startCover;
}

namespace {
// The viewer meshes' GPU copies go with the scene.
struct ViewerMeshes : engine::Component {
  // Filled from the rig by the viewer scene's builder right after the component is added. The
  // explicit Destroy in OnDestroy matters because the pointers are shared: dropping this vector
  // alone would not free a mesh that another object still holds. Clearing afterwards leaves
  // nothing for a second call.
  std::vector<std::shared_ptr<engine::render::Mesh>> meshes;
  void OnDestroy() override {
    for (auto& m : meshes) m->Destroy();
    meshes.clear();
  }
};
}  // namespace

namespace {
// A named function and not a lambda, so that the subscription can be taken off by its address
// before it is added again. The same holds for the gallery and loading relays further down.
void RelayPanoSelected(const Varnok::Pano::ContentManager::PanoramicRef& pano) { Networking::SessionContentLink::E_PanoSelected(pano); }

// What the shared sessions read of and ask of the viewer scene.
void ConnectSessionContent(const std::shared_ptr<Varnok::Pano::ContentManager>& manager,
                           const std::shared_ptr<Varnok::CameraController>& camera,
                           const std::shared_ptr<Varnok::HUDController>& hud, const std::shared_ptr<engine::Object>& head,
                           const std::shared_ptr<engine::render::Camera>& eye) {
  using Link = Networking::SessionContentLink;
  using Varnok::Pano::ContentManager;
  // The links below are static and stay set after the viewer scene is gone, so they capture weak
  // pointers. Strong ones would keep the old scene's manager, camera and HUD alive until the scene
  // was built again and the links were overwritten.
  std::weak_ptr<ContentManager> m = manager;
  std::weak_ptr<Varnok::CameraController> cam = camera;
  std::weak_ptr<Varnok::HUDController> h = hud;
  std::weak_ptr<engine::Object> headObject = head;
  std::weak_ptr<engine::render::Camera> eyeCamera = eye;
  // Turns the weak pointer into a usable manager or null. The IsAlive check is needed besides
  // lock(), because an object can be destroyed in the scene while some shared pointer still holds
  // it. The links that go through this treat null as no content.
  auto live = [m] { auto p = m.lock(); return engine::IsAlive(p) ? p : nullptr; };
  // Removing first and then adding leaves exactly one subscription however often the viewer scene
  // is built. Adding alone would pass each selection on twice after the second build, three times
  // after the third.
  ContentManager::E_PanoSelected -= &RelayPanoSelected;
  ContentManager::E_PanoSelected += &RelayPanoSelected;
  Link::ViewedPano = [live] { auto p = live(); return p ? p->ViewedPano : nullptr; };
  Link::SelectedPanoramic = [live] { auto p = live(); return p ? p->SelectedPanoramic : nullptr; };
  // The return type is written out because the two results differ, a gallery's id and a string
  // literal. No manager and no selected gallery both give an empty id.
  Link::SelectedGalleryId = [live]() -> std::string {
    auto p = live();
    return p && p->SelectedGallery ? p->SelectedGallery->Id() : "";
  };
  Link::LoadPanoramic = [live](Link::PanoramicPtr pano, bool closeHud, bool force) {
    if (auto p = live()) p->LoadPanoramic(pano, closeHud, force);
  };
  Link::LoadPanoById = [live](const std::string& id) {
    if (auto p = live()) p->LoadPanoById(id);
  };
  // The library reports success by its return value and writes the pano through the reference. The
  // result is used only on success, so an unknown id and a missing manager both come back as null.
  Link::TryGetPanoFromLibrary = [live](const std::string& id) -> Link::PanoramicPtr {
    ContentManager::PanoramicRef pano;
    auto p = live();
    return p && p->TryGetPanoFromLibrary(id, pano) ? pano : nullptr;
  };
  Link::SpotHover = [live](bool hover, int spotType, const std::string& id) {
    if (auto p = live()) p->CallSpotManagerSEHover(hover, spotType, id);
  };
  Link::IsPanoLoadingIntoMemory = [live] { auto p = live(); return p && p->IsPanoLoadingIntoMemory; };
  // Locks are taken and released under a named key. Both directions must pass the same
  // SpectateMode key, otherwise the release would not match the lock and selection would stay
  // closed after spectating; the warps link below follows the same rule.
  Link::SpectateContentSelection = [live](bool on) {
    if (auto p = live()) on ? p->LockContentSelection(Varnok::Locks::SpectateMode) : p->UnlockContentSelection(Varnok::Locks::SpectateMode);
  };
  Link::SpectateWarps = [live](bool on) {
    if (auto p = live()) on ? p->LockWarps(Varnok::Locks::SpectateMode) : p->UnlockWarps(Varnok::Locks::SpectateMode);
  };
  Link::HideHUD = [h] {
    if (auto p = h.lock(); engine::IsAlive(p)) p->HideHUD();
  };
  Link::SetHostHeadRotation = [cam](const glm::quat& q) {
    if (auto p = cam.lock(); engine::IsAlive(p)) p->SetHeadRotation(q);
  };
  // Locking uses a key of its own for the shared-experience host. If the camera is gone the call
  // does nothing, in either direction, so a release that comes after the scene has ended needs no
  // special care from the caller.
  Link::LockHostHeadTracking = [cam](bool on) {
    auto p = cam.lock();
    if (!engine::IsAlive(p)) return;
    if (on) p->LockLocalHeadRotationTracking(Varnok::CameraController::SharedExperienceHostTracking);
    else p->UnlockLocalHeadRotationTracking(Varnok::CameraController::SharedExperienceHostTracking);
  };
  // Without a head object the answer is the positive z axis, a unit vector, so that callers can go
  // on computing with a direction and never meet a zero length.
  Link::CameraForward = [headObject] {
    auto o = headObject.lock();
    return o ? o->forward() : glm::vec3(0, 0, 1);
  };
  // A touch (origin top left) to the point one unit in front of the eye along its view.
  Link::ScreenToWorldAtDepth1 = [eyeCamera](glm::vec2 touch) {
    auto camera = eyeCamera.lock();
    if (!engine::IsAlive(camera)) return glm::vec3(0, 0, 1);
    // The touch counts y from the top and the camera from the bottom, so y is turned round: on a
    // screen 1920 high, a touch at y 100 becomes 1820.
    const engine::Ray ray =
        camera->ScreenPointToRay({touch.x, static_cast<float>(engine::Screen::height()) - touch.y});
    const glm::vec3 from = camera->gameObject()->position(), forward = camera->gameObject()->forward();
    const float along = glm::dot(ray.direction, forward);
    // The dot product is the cosine between the ray and the view direction. Near zero or negative,
    // the ray runs sideways or backwards and never reaches the plane in front; the division below
    // would then blow up or give a point behind the eye, so the point straight ahead is used.
    if (along < 1e-6f) return from + forward;
    // Depth is measured along the view direction and not along the ray. With the ray starting at
    // the eye and 60 degrees off the view, the cosine is 0.5, so the point lies 2 units along the
    // ray and still at depth 1. If the ray starts 0.1 ahead of the eye, the length becomes 0.9 /
    // 0.5 = 1.8.
    return ray.origin + ray.direction * ((1.0f - glm::dot(ray.origin - from, forward)) / along);
  };
  // The selected video pano's player, for the session's video-time sync.
  auto selectedVideoPlayer = [live]() -> std::shared_ptr<engine::video::VideoPlayer> {
    auto p = live();
    if (!p) return nullptr;
    // The cast gives null for a pano that is not a video, and also when nothing is selected. That
    // one result lets both the frame query and the seek below treat still images and missing
    // content alike.
    auto video = std::dynamic_pointer_cast<Varnok::Pano::VideoPano>(p->SelectedPanoramic);
    return video ? p->PlayerOf(*video) : nullptr;
  };
  // An empty optional means that no video is playing here, which frame 0 could not express, since
  // 0 is also the valid first frame.
  Link::VideoFrame = [selectedVideoPlayer]() -> std::optional<float> {
    auto player = selectedVideoPlayer();
    if (!engine::IsAlive(player)) return std::nullopt;
    return static_cast<float>(player->CurrentFrame());
  };
  Link::SeekVideoFrame = [selectedVideoPlayer](float frame) {
    // The session carries frames as floats and the cast drops the fraction, so 12.9 seeks to frame
    // 12.
    if (auto player = selectedVideoPlayer(); engine::IsAlive(player)) player->SeekToFrame(static_cast<int>(frame));
  };
  Link::IsVRMode = [] { return Varnok::Temp::_VRMode; };
  Link::IsHeadsetPlugged = [] {
    return Varnok::HeadsetDetector::HasInstance() && Varnok::HeadsetDetector::Instance()->IsHeadsetPlugged();
  };
  // The mute flag belongs to the scene's music player and needs a live one, while the volume
  // multiplier is static. The multiplier is therefore set even when no player exists at the
  // moment.
  Link::SetMusicVolumeMultiplier = [live](float multiplier, bool mutedForVoip) {
    if (auto p = live(); p && engine::IsAlive(p->bgmPlayer)) p->bgmPlayer->MutedForVoip = mutedForVoip;
    Varnok::BgmPlayer::SetVolumeMultiplier(multiplier);
  };
  Link::SetVideoVolumeMultiplier = [live](float v) {
    if (auto p = live()) p->SetVideoVolumeMultiplier(v);
  };
}

// The burger's gyro icon shows the gyro setting, however it was switched.
void ShowGyroSettingOnBurger() {
  // Reads the stored setting each time and keeps no state of its own. Callers must change the
  // setting first and call this afterwards, or the icon would show the old state.
  Varnok::BurgerMenuCBD::ShowIconState("gyro", Varnok::SettingsManager::CurrentUserSettings()->GyroEnabled());
}

// Looks the manager up anew on each call, so hooks set once at startup work with whichever viewer
// scene is loaded. A null result is normal, for instance on the splash, and each caller below
// checks for it.
std::shared_ptr<Varnok::Pano::ContentManager> LiveContentManager() {
  auto manager = engine::FindObjectOfType<Varnok::Pano::ContentManager>();
  return engine::IsAlive(manager) ? manager : nullptr;
}

// What the user interface reaches above it: analytics, the viewer, input, the synchroniser.
void ConnectUiLinks() {
  using Varnok::UiLinks;
  // From here on the user interface's hooks are assigned once at startup and replaced as a whole
  // if this function ran again. They look scene objects up when called, so setting them before a
  // scene exists is fine.
  UiLinks::LogNamedEvent = [](const std::string& name, const engine::json::Json& parameters) {
    Varnok::AnalyticsLogger::LogEvent(name, parameters);
  };
  UiLinks::SendMusicMuteRecord = [](bool muted, const std::string& trackId) {
    // The two ids treat absence differently: with no pano selected the record gets an empty
    // string, with no gallery it gets an empty optional. The muted flag then picks which of two
    // event types is logged; both take the same three values.
    auto manager = LiveContentManager();
    const std::string panoId = manager && manager->SelectedPanoramic ? manager->SelectedPanoramic->Id() : "";
    std::optional<std::string> galleryId;
    if (manager && manager->SelectedGallery) galleryId = manager->SelectedGallery->Id();
    if (muted)
      Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::BGMAudioMuted>(trackId, panoId, galleryId));
    else
      Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::BGMAudioUnmuted>(trackId, panoId, galleryId));
  };
  UiLinks::MuteVideoPlayer = [](bool muted) {
    if (auto manager = LiveContentManager()) manager->MuteVideoPlayer(muted);
  };
  UiLinks::ToggleGyro = [] {
    // The camera switches the setting first and the icon is refreshed after it, since the refresh
    // reads the setting. With no camera in the scene nothing is toggled and the icon just shows
    // the current state again.
    if (auto camera = engine::FindObjectOfType<Varnok::CameraController>()) camera->ToggleGyro();
    ShowGyroSettingOnBurger();
  };
  UiLinks::SetInputState = [](const std::string& state) { Varnok::StateManager::SetState(state); };
  UiLinks::SetCenterPointer = [](bool use) {
    if (auto input = engine::FindObjectOfType<Varnok::InputManagement::InputManager>()) input->SetCBDUseCenterPointer(use);
  };
  UiLinks::IsPointerOverSomething = [] {
    auto input = engine::FindObjectOfType<Varnok::InputManagement::InputManager>();
    return input && input->IsOverSomething();
  };
  UiLinks::HasSelectedGallery = [] {
    auto manager = LiveContentManager();
    return manager && manager->SelectedGallery != nullptr;
  };
  UiLinks::ViewIsInProject = [] {
    auto manager = LiveContentManager();
    return manager && manager->ViewIsInProject();
  };
  // The returned key is the only handle for removing the action later through the next hook, so
  // the caller has to keep it.
  UiLinks::AddToggleHUDAction = [](std::function<void()> action) {
    return Varnok::InputManagement::BackButtonController::ToggleHUDAction.Add(std::move(action));
  };
  UiLinks::RemoveToggleHUDAction = [](const engine::CallbackKey& key) {
    Varnok::InputManagement::BackButtonController::ToggleHUDAction.Remove(key);
  };
  UiLinks::CloseFloorPlan = [] {
    if (Varnok::Pano::FloorPlanViewer::HasInstance()) Varnok::Pano::FloorPlanViewer::Instance()->Close();
  };
  // The touch keyboard is a static pointer that can be null, so it is tested before its active
  // flag is read; no keyboard counts as not visible.
  UiLinks::IsKeyboardVisible = [] {
    auto& keyboard = Varnok::CBDKeyboardController::keyboard;
    return keyboard && keyboard->active;
  };
  UiLinks::HideKeyboard = [] { Varnok::CBDKeyboardController::HideKeyboard(); };
  UiLinks::ReopenKeyboard = [] { Varnok::CBDKeyboardController::ReopenKeyboard(); };
  // Called by the camera controller with whether a gyro can be used and how to switch it. The
  // availability goes to the burger as a condition for the command, and the toggle is wrapped so
  // that a press also refreshes the icon. An empty toggle is allowed and leaves a press with just
  // the refresh.
  Varnok::CameraController::BindBurgerGyroButton = [](bool available, std::function<void()> toggle) {
    Varnok::BurgerMenuCBD::ConditionMet("gyro", available);
    Varnok::BurgerMenuCBD::RegisterAction("gyro", [toggle = std::move(toggle)] {
      if (toggle) toggle();
      ShowGyroSettingOnBurger();
    });
    ShowGyroSettingOnBurger();
  };
  Varnok::HUDController::SyncInitDone = [] { return Varnok::RemoteContentLoaderV2::InitDone; };
  Varnok::HUDController::IsLoadingContent = [] { return Varnok::Pano::ContentLoader::IsLoadingContent(); };
  Varnok::ScrollView::GalleryView::ContentViewManager = [] {
    auto manager = LiveContentManager();
    return manager ? manager->ContentViewManager : nullptr;
  };
  // One key serves two events. Adding to the first event creates the key, and the callback for the
  // second is built with that same key, so the caller stores one value and the remove hook below
  // can clear both subscriptions with it.
  Varnok::ScrollView::GalleryView::AddContentChanged = [](std::function<void()> action) {
    auto key = Varnok::Pano::ContentManager::E_ContentAdded.Add(action);
    Varnok::Pano::ContentManager::E_ContentRemoved.Add(engine::Callback<void()>(action, key));
    return key;
  };
  Varnok::ScrollView::GalleryView::RemoveContentChanged = [](const engine::CallbackKey& key) {
    Varnok::Pano::ContentManager::E_ContentAdded.Remove(key);
    Varnok::Pano::ContentManager::E_ContentRemoved.Remove(key);
  };
  Varnok::ScrollView::GallerySwipeCbd::VRMode = [] { return Varnok::InputManagement::InputManager::CBD_VRMode; };
}

// The viewer scene's taps on the pano: a touch that ends off the UI near where it began
// (a drag turns the view, it is no tap) goes to the HUD's double-tap check.
struct HUDTapInput : engine::Component {
  // The limit is inclusive. A touch that begins at (100, 100) and ends at (112, 116) has moved
  // exactly 20 pixels and still counts as a tap; one pixel further makes it a drag. Being in
  // pixels, it means a shorter finger movement on a denser screen.
  static constexpr float kTapSlop = 20;  // pixels
  std::shared_ptr<Varnok::HUDController> hud;
  glm::vec2 began{0, 0};
  // Follows the first touch only. The start is remembered when the touch begins and compared when
  // it ends; the phases between return early. The check for the pointer being over the UI comes
  // last, at the end of the touch, so a tap on a button does not also count as a tap on the pano.
  void Update() override {
    if (!hud || engine::Input::touchCount() == 0) return;
    const auto touch = engine::Input::GetTouch(0);
    if (touch.phase == engine::TouchPhase::Began) began = touch.position;
    if (touch.phase != engine::TouchPhase::Ended || glm::distance(touch.position, began) > kTapSlop) return;
    if (Varnok::UiLinks::IsPointerOverSomething && Varnok::UiLinks::IsPointerOverSomething()) return;
    hud->OnTap();
  }
};

// Keeps a raycaster answering only in phone VR mode.
struct VRModeOnlyRaycaster : engine::Component {
  std::shared_ptr<engine::ui::BaseRaycaster> raycaster;
  // The mode is read every frame, so nobody has to tell this component when VR mode changes. The
  // raycaster's enabled state is overwritten each time, which means that other code cannot switch
  // it on or off for longer than a frame.
  void Update() override {
    if (raycaster) raycaster->SetEnabled(Varnok::InputManagement::InputManager::CBD_VRMode);
  }
};

// The viewer's content loading and the synchroniser's first pass drive the HUD's spinner.
struct HUDLoadingLink : engine::Component {
  std::shared_ptr<Varnok::HUDController> hud;
  engine::CallbackKey started, finished;
  bool syncWasInit = false;
  // Polls for the end of the synchroniser's first pass and releases the HUD once. If the pass was
  // over before this scene was built, the first update with a live HUD does it. The flag is set
  // before the call, so later frames stop at the first test.
  void Update() override {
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
  // The loading events are static and outlive the scene, so the subscriptions are removed by their
  // keys when the object goes. Left in place, they would pile up by one pair for each viewer scene
  // built.
  void OnDestroy() override {
    Varnok::Pano::ContentLoader::E_LoadingStarted.Remove(started);
    Varnok::Pano::ContentLoader::E_LoadingFinished.Remove(finished);
  }
};

// The accounts reach the portal client, analytics, branding and the content manager.
void ConnectAccounts() {
  using Varnok::AccountsServices;
  // The accounts code does not call these services directly but through the hooks assigned here.
  // Form posts, gallery downloads and logout go to the portal client, and the login outcomes
  // become analytics records. The arguments of the post are moved on because they are taken by
  // value.
  AccountsServices::PostForm = [](std::string endpoint, AccountsServices::FormFields fields,
                                  engine::CancellationToken token) {
    return Varnok::PortalAPI::GenericPostRequest(std::move(endpoint), std::move(fields), std::nullopt, token);
  };
  AccountsServices::FetchGalleries = [](std::string link) {
    return Varnok::PortalAPI::GetGalleriesJSON(Varnok::GalleriesJsonQuery(link), engine::CancellationToken::None());
  };
  AccountsServices::PortalLogout = [] { return Varnok::PortalAPI::Logout(); };
  AccountsServices::AppInstanceId = &Varnok::GlobalInitializer::AppInstanceId;
  AccountsServices::UserLoggedIn = [](bool renew, bool offline) {
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::UserLoggedIn>(renew, offline));
  };
  AccountsServices::UserLoggedOut = [] {
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::UserLoggedOut>());
  };
  AccountsServices::UserLoginFailure = [] {
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::UserLoginFaliure>());
  };
  // A link opened from the cache and one resolved afresh are logged as two different event types
  // with the same three values, so the flag decides the type and is not itself part of the record.
  AccountsServices::LinkLoaded = [](const std::string& link, const std::string& galleryId,
                                    const std::string& projectId, bool cached) {
    if (cached)
      Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::CachedDeeplinkLoaded>(link, galleryId, projectId));
    else
      Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::MagicLinkActivated>(link, galleryId, projectId));
  };
  AccountsServices::WipeBranding = [] { Varnok::CustomContentManager::ResetCurrentBranding(); };
  AccountsServices::IsBrandingDownloading = [] { return Varnok::GlobalCustomContentDownloader::IsDownloading; };
  AccountsServices::SetDlinkSplashInfo = [](const engine::json::Json& dlinkSettings) {
    RemoteSplashCustomContentInfo info;
    // Settings that are not an object are skipped and leave the defaults. A read that throws
    // halfway may already have filled some fields, which is why the catch puts the whole struct
    // back to its defaults.
    try {
      if (dlinkSettings.is_object())
        engine::json::Codec<RemoteSplashCustomContentInfo>::Read(dlinkSettings, info, engine::json::Options{});
    } catch (const std::exception&) {
      info = {};  // unreadable branding counts as none
    }
    // Assigned in every case, also when there was no branding or it could not be read. This way a
    // link without branding replaces what an earlier link had set.
    Varnok::CustomContentManager::DlinkSplashInfo = info;
  };
  // The result tells the caller whether base content was actually loaded. It is false when no
  // content manager exists or no gallery is selected, because then there is nothing to return
  // from.
  AccountsServices::ReturnToBaseContent = [] {
    if (!Varnok::Pano::ContentManager::HasInstance()) return false;
    auto manager = Varnok::Pano::ContentManager::Instance();
    if (!manager->SelectedGallery) return false;
    manager->LoadBaseContent();
    return true;
  };
}

// These three relays pass the viewer's events on to the session links, so the session code listens
// to the links and does not need the viewer's types as event sources. ConnectSessionSeams
// subscribes them.
void RelayGalleryChanged(const std::shared_ptr<Varnok::Pano::Gallery>& previous, const std::shared_ptr<Varnok::Pano::Gallery>& next) {
  Networking::SessionContentLink::E_OnGalleryChanged(previous, next);
}
void RelayLoadingStarted() { Networking::SessionContentLink::E_LoadingStarted(); }
void RelayLoadingFinished() { Networking::SessionContentLink::E_LoadingFinished(); }

// What the shared sessions ask of the viewer that is not tied to one scene object: the
// content library, the content loader and the HUD singleton, looked up at each call.
void ConnectSessionSeams() {
  using Link = Networking::SessionContentLink;
  using Varnok::Pano::ContentLoader;
  // The chain stops at the first missing piece: manager, library, then the id itself. Each of
  // these gives null, so the caller cannot tell an unknown gallery from a viewer that is not there
  // yet.
  Link::FindGallery = [](const std::string& id) -> Link::GalleryPtr {
    Link::GalleryPtr gallery;
    auto manager = LiveContentManager();
    return manager && manager->MainLibrary && manager->MainLibrary->Galleries().TryGetGallery(id, gallery) ? gallery : nullptr;
  };
  Link::StartHideWithWaitForPano = [](const std::string& panoId) {
    if (Varnok::HUDController::HasInstance()) Varnok::HUDController::Instance()->StartHideWithWaitForPano(panoId);
  };
  Link::ContentLoaderCurrentTasks = [] { return static_cast<int>(ContentLoader::CurrentTasks); };
  using Varnok::Pano::ContentManager;
  // Removed before it is added, so that connecting a second time would not pass each change on
  // twice. The two loading relays below are handled the same way.
  ContentManager::E_OnGalleryChanged -= &RelayGalleryChanged;
  ContentManager::E_OnGalleryChanged += &RelayGalleryChanged;
  // The content manager's session steps go to the viewer scene's session manager.
  ContentManager::JoinOrCreateSessionForGallery = [](const std::shared_ptr<Varnok::Pano::Gallery>& gallery) {
    if (Networking::SessionManager::HasInstance()) Networking::SessionManager::Instance()->JoinOrCreateSessionForGallery(gallery);
  };
  ContentManager::SetTargetGalleryDuringOffline = [](const std::shared_ptr<Varnok::Pano::Gallery>& gallery) {
    if (Networking::SessionManager::HasInstance()) Networking::SessionManager::Instance()->SetTargetGalleryDuringOffline(gallery);
  };
  ContentManager::IsInSession = &Networking::SessionManager::IsInSession;
  // The sessions' wait for the galleries reads the flags once and then follows these.
  ContentLoader::E_LoadingStarted -= &RelayLoadingStarted;
  ContentLoader::E_LoadingStarted += &RelayLoadingStarted;
  ContentLoader::E_LoadingFinished -= &RelayLoadingFinished;
  ContentLoader::E_LoadingFinished += &RelayLoadingFinished;
}
}  // namespace

// Called by RegisterScenes before the scenes are registered, so the hooks are in place when the
// first builder runs. Most bodies run later, when the hook is called, and look up scene objects
// then; do not read scene state directly in this function, since no scene is built yet.
void ConnectSeams() {
  ConnectAccounts();
  Varnok::UserInfo::ConnectDirectories();
  Varnok::HUDController::ConnectSettings();
  ConnectUiLinks();
  ConnectVRModeServices();
  Varnok::DebugCredentials::ConnectSettings();
  // With a gateway override, the developer settings' load-time notices start at once.
  Varnok::SettingsManager::SetLoadTimeNotices([] {
    if (Varnok::DebugCredentials::Exists) Varnok::LoadTimeNotifier::EnableNotifications();
  });
  // Returns a copy of the list, which is empty when there is no content manager or it has no
  // library yet. The inner test takes the library by reference and so adds no owner to it.
  Networking::GalleriesMatch::GalleryLibrary = [] {
    std::vector<std::shared_ptr<Varnok::Pano::Gallery>> galleries;
    using Varnok::Pano::ContentManager;
    if (ContentManager::HasInstance())
      if (auto& library = ContentManager::Instance()->MainLibrary) galleries = library->Galleries().Items();
    return galleries;
  };
  ConnectSessionSeams();
  Varnok::GlobalInitializer::ConnectAnalytics();
  Networking::NetUserInitializer::ChecksumSource = &Varnok::GlobalInitializer::Checksum;
  Varnok::GalleriesJsonQuery::ReportError = [](const std::string& type, const std::string& message) {
    Varnok::KafkaAPI::LogEvent(std::make_shared<Varnok::KafkaEvents::ErrorReport>(type, message));
  };
  // If the question has been answered already, the callback runs at once, inside this call;
  // otherwise it is moved into a one-shot event and runs when the answer comes. A caller has to be
  // ready for both, so whatever the callback uses must be set up before the call.
  Varnok::DynamicLinkInvitesController::WhenConsentAnswered = [](std::function<void(bool)> answered) {
    using Varnok::AnalyticsConsentController;
    if (AnalyticsConsentController::WasAskedForConsent())
      answered(AnalyticsConsentController::WasConsentGranted());
    else
      AnalyticsConsentController::E_OnConsentResolvedOneShot += std::move(answered);
  };
  // Gives the analytics events a snapshot of the viewer at the moment of the call. An empty
  // optional means that there is no live content manager; a snapshot without an owner id means
  // that the viewer exists but has no selected gallery, or one without an owner.
  Varnok::KafkaEvents::Viewer = []() -> std::optional<Varnok::KafkaEvents::ViewerState> {
    using Varnok::Pano::ContentManager;
    auto manager = ContentManager::HasInstance() ? ContentManager::Instance() : nullptr;
    if (!engine::IsAlive(manager)) return std::nullopt;
    Varnok::KafkaEvents::ViewerState state;
    state.isReady = manager->isReady;
    state.readyToLoadContent = manager->IsReadyToLoadContent();
    if (manager->SelectedGallery && manager->SelectedGallery->Owner)
      state.galleryOwnerPublicId = manager->SelectedGallery->Owner->PublicId;
    return state;
  };
  Varnok::SignInInfo::IsDeepLinkSet = [] { return Varnok::DeepLink::IsSet; };
  // Voice chat and the assistant take turns on the microphone.
  Varnok::WhisperVoiceAssistant::VoipStateChanged = &Networking::SessionControllerBase::E_VoipStateChanged;
  // The assistant is reached through a weak pointer kept by its menu button, so starting and
  // stopping do nothing when no viewer scene is loaded. The session side calls these two to hand
  // the microphone over and back.
  Networking::SessionControllerBase::StopVoiceAssistant = [] {
    if (auto va = Varnok::VARadialButton::VoiceAssistant.lock(); engine::IsAlive(va)) va->StopAssistant();
  };
  Networking::SessionControllerBase::StartVoiceAssistant = [] {
    if (auto va = Varnok::VARadialButton::VoiceAssistant.lock(); engine::IsAlive(va)) va->StartAssistant();
  };
  Networking::SessionControllerBase::VoiceAssistantSettingOn = [] { return Varnok::WhisperVoiceAssistant::VAenabled(); };
  Varnok::ConnectRadialMenuButtons();
  Varnok::RadialMenuController::SetButtonFactory(
      Varnok::RadialMenuController::VAButton,
      [](const Varnok::RadialMenuController::ButtonParts& p) -> std::unique_ptr<Varnok::RadialMenuButton> {
        return std::make_unique<Varnok::VARadialButton>(p.icon, p.onIcon, p.offIcon, p.button);
      });

  // Does nothing if there is no content manager at the time of the call, so a keyboard created
  // before it is not subscribed. The handler keeps its own copy of the hide function and drops the
  // selected pano, as a keyboard closes whichever pano is chosen.
  Varnok::VRKeyboardBase::SubscribeToPanoSelection = [](std::function<void()> hide) {
    if (!Varnok::Pano::ContentManager::HasInstance()) return;
    Varnok::Pano::ContentManager::E_PanoSelected += [hide](const Varnok::Pano::ContentManager::PanoramicRef&) { hide(); };
  };
}

// Returns the static state of the modules to its start values. The hooks set by ConnectSeams are
// not assigned again here. A module that gains static state has to be cleared from this list too,
// or its old values survive the reset.
void ResetAppState() {
  Varnok::ResetStartupState();
  Varnok::ResetDevToolsState();
  Varnok::ResetGoogleDriveState();
  Varnok::ResetNetworkingSessionsState();
  Varnok::ResetViewerState();
  Varnok::ResetUiShellState();
  Varnok::ResetVoiceAssistantState();
  Varnok::Pano::WarpViewObject::ResetStatics();
}

namespace {
// The headset radial menu: a ring in the middle of the screen, hidden until opened (the hand
// poses open it through its input manager). Its screenshot command, which the R key also
// presses, photographs what `camera` draws.
void BuildRadialMenu(const std::shared_ptr<engine::render::Camera>& camera) {
  auto canvas = FullScreen("RadialMenuCanvas", nullptr);
  canvas->AddComponent<ui::Canvas>()->sortingOrder = 30;
  canvas->AddComponent<ui::GraphicRaycaster>();
  auto ringObject = Node("RadialMenu", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {-200, -200}, {200, 200});
  // The ring, its input manager and the controller share one object. The first is handed to the
  // other two, so it must be added before them; the input manager opens it and the controller
  // gives its buttons their meaning.
  auto ring = ringObject->AddComponent<ui::RadialMenu>();
  ringObject->AddComponent<Varnok::CustomRadialMenuInputManager>()->RadialMenu = ring;
  auto controller = ringObject->AddComponent<Varnok::RadialMenuController>();
  controller->RadialMenu = ring;
  controller->ScreenShotCamera = camera;
  std::weak_ptr<Varnok::RadialMenuController> weak = controller;
  using C = Varnok::RadialMenuController;
  // One row per command: the controller's key, the id given to the ring and the caption. The key
  // is used again for the object names and for the icon table, so it must be unique among the
  // rows.
  const struct {
    const char* key;
    int id;
    const char* label;
  } commands[] = {{C::AudioButton, -1, "Music"},   {C::VoipButton, 1, "Mic"},         {C::VAButton, 2, "Voice"},
                  {C::DrawButton, 3, "Draw"},      {C::PresButton, 4, "Lead"},        {C::FloorplanButton, 5, "Plan"},
                  {C::ScreenshotButton, 6, "Photo"}};
  for (const auto& command : commands) {
    // Copied into a string because the click handler below captures it and runs long after this
    // loop. The handler holds the controller weakly and passes the key to PressButton.
    const std::string key = command.key;
    auto button = ring->AddButton(key, key, command.id, -1, [weak, key] {
      if (auto c = weak.lock(); engine::IsAlive(c)) c->PressButton(key);
    });
    // The icon is 62 pixels square and sits 9 pixels above the button's middle, from -40 to 22.
    // That leaves room for the caption, which takes the lowest 30 pixels of the button.
    auto icon = Node(key + "Icon", button->object, {0.5f, 0.5f}, {0.5f, 0.5f}, {-31, -40}, {31, 22});
    controller->ButtonIcons[key] = {AddImage(icon, kWhite, false), "Icons/RadialMenu/on", "Icons/RadialMenu/off"};
    auto label = Node(key + "Caption", button->object, {0, 1}, {1, 1}, {0, -30}, {0, 0});
    AddLabel(label, command.label, 18);
  }
}

// The viewer scene's input: the event system with the HUD's, the flat-mode and the VR-mode
// modules, and the input manager that switches between the last two. Returns the VR module,
// which the laser pointer feeds.
std::shared_ptr<Varnok::LumoraInputModule> BuildViewerInput() {
  // Must run before the camera rig is built, since the rig takes the returned VR module. The
  // modules share the event system's object, and the input manager lives on another one and is
  // given the two modules it switches between.
  auto eventSystem = Object::Create("EventSystem");
  eventSystem->AddComponent<ui::EventSystem>();
  eventSystem->AddComponent<Varnok::CustomInputModule>();
  auto hax = eventSystem->AddComponent<Varnok::HaxInputModule>();
  auto vr = eventSystem->AddComponent<Varnok::LumoraInputModule>();
  auto input = Object::Create("InputManager")->AddComponent<Varnok::InputManagement::InputManager>();
  input->_haxInputModule = hax;
  input->_cbdVRInputModule = vr;
  return vr;
}

// The seams the viewer scene's pointers answer: the HUD hiding whichever pointer shows as it
// closes, and the heatmap pausing while the gaze-dwell ring fills.
void ConnectPointerAndDwellSeams(const Varnok::PointerScene& pointers,
                                 const std::shared_ptr<Varnok::InputManagement::LaserPointer>& laser) {
  // The hook is static, so both pointers are captured weakly. It hides the two cursors
  // independently and does not ask which one is in use, so one of them missing does not stop the
  // other from being hidden.
  Varnok::UiLinks::HidePointer = [cursor = std::weak_ptr(pointers.centerCursor), laser = std::weak_ptr(laser)] {
    // Hidden even while inactive, so the switcher brings it back hidden.
    if (auto c = cursor.lock(); engine::IsAlive(c)) c->Hide();
    if (auto l = laser.lock(); engine::IsAlive(l) && l->cursor) l->cursor->Hide();
  };
  // The instance is tested first because the hook can be called when no ring exists, which counts
  // as no dwell in progress.
  Varnok::HeatmapRecorder::DwellInProgress = [] {
    return Varnok::GazeLoadingCursor::HasInstance() && Varnok::GazeLoadingCursor::Instance()->isShown;
  };
}
}  // namespace

// The one entry point for startup. The hooks come first, then the templates the viewer needs for
// its scene elements, then the scenes. Registering stores the builders and builds nothing yet, so
// an error inside a builder shows up when the scene is loaded and not here.
void RegisterScenes() {
  ConnectSeams();
  Varnok::Pano::RegisterSceneElementTemplates();
  engine::SceneManager::Register(kSplash, "Splash", BuildSplash);
  engine::SceneManager::Register(kViewer, "Viewer", [] {
    engine::Object::Create("ViewerRoot");
    // The first steps depend on one another in a ring: the camera rig needs the input module and
    // the player from the pano rig, and the pano rig needs the camera controller. It is broken by
    // building the pano rig without its controller and setting that afterwards.
    auto vrModule = BuildViewerInput();
    auto rig = Varnok::Pano::PanoViewerRig::Build();
    // The camera rig rides on the player, which depth-map changes move.
    auto cameraRig = Varnok::CameraRig::Build(rig.player, vrModule);
    rig.SetCameraController(cameraRig.controller);
    // The component takes its own copy of the pointers, so the meshes can be released when the
    // root is destroyed although the local rig structure ends with this function.
    rig.root->AddComponent<ViewerMeshes>()->meshes = rig.meshes;

    // The covers of the black fade styles: one black image faded in by one fader and out
    // by the other, and the radial wipe drawn over the camera's picture.
    auto coverCanvas = FullScreen("CoverCanvas", nullptr);
    // Screen layers by sorting order: watermark 5, HUD 10, burger menu and magic code 20, radial
    // menu 30, this cover 50, loading indicator 90, toasts 100, errors 110. The cover thus hides
    // the controls during a pano change while the spinner and messages stay visible. Keep these
    // relations when adding a canvas.
    coverCanvas->AddComponent<ui::Canvas>()->sortingOrder = 50;
    auto cover = FullScreen("ContentCover", coverCanvas);
    // The cover starts transparent and takes no clicks. It is always there and fills the screen,
    // so as a click target it would block the whole HUD even while it cannot be seen.
    AddImage(cover, Color{0, 0, 0, 0}, false);
    // Both faders work on the same image, so they must not run at the same time. They differ only
    // in direction and both start from alpha 0, which keeps either of them from turning the screen
    // black when the scene opens.
    auto makeFader = [&](Varnok::FadeType type) {
      auto fader = cover->AddComponent<Varnok::ImageTimedFader>();
      fader->FadingType = type;
      fader->initialAlpha = 0;
      fader->FadingSpeed = 2;  // half a second each way
      fader->Duration = 0;
      fader->DisableOnAwake = false;
      return fader;
    };
    auto faderIn = makeFader(Varnok::FadeType::FadeIn);
    auto faderOut = makeFader(Varnok::FadeType::FadeOut);
    auto radial = cameraRig.centerEye->gameObject()->AddComponent<Varnok::RadialFader>();

    // The HUD: the tabs over the lower part of the screen (tour browser, add a tour,
    // settings, the VR question), a menu button listing the tabs.
    auto hudCanvas = FullScreen("HUDCanvas", nullptr);
    hudCanvas->AddComponent<ui::Canvas>()->sortingOrder = 10;
    hudCanvas->AddComponent<ui::GraphicRaycaster>();
    // The panel covers the lower 55 percent: on a screen 2000 high it runs from 900 to 2000. Its
    // first 70 pixels are the bar with the menu, mute, microphone, session and close buttons,
    // which is why the four views below start at an offset of 70.
    auto hud = Node("HUD", hudCanvas, {0, 0.45f}, {1, 1});
    AddImage(hud, Color{0.08f, 0.09f, 0.11f, 0.85f});
    auto tourView = Node("TourView", hud, {0, 0}, {1, 1}, {0, 70}, {0, 0});
    auto viewport = Node("ContentViewport", tourView, {0, 0}, {1, 1}, {0, 0}, {0, -20});
    // Fully transparent but still a click target, so a drag that starts in a gap between two tiles
    // scrolls the row too.
    AddImage(viewport, Color{0, 0, 0, 0});
    auto scrollRect = viewport->AddComponent<ui::ScrollRect>();
    scrollRect->horizontal = true;
    scrollRect->vertical = false;
    auto list = Node("ContentList", viewport, {0, 0}, {1, 1});
    scrollRect->content = list;
    auto grid = list->AddComponent<Varnok::ScrollViewContentManager>();
    grid->ScrollRect = scrollRect;
    grid->Orientation = Varnok::ScrollViewContentManager::OrientationMode::Horizontal;
    // Under the row: a thin bar showing the visible share of the row (drag it to scroll),
    // and a slider below it to scrub along the row.
    {
      // The viewport stops 20 pixels above the bottom, and the two controls share that strip: the
      // scrollbar from 20 to 14 pixels above the edge, the slider from 12 to 2. Making either
      // taller means changing the viewport's lower offset as well.
      auto bar = Node("ContentScrollbar", tourView, {0, 1}, {1, 1}, {10, -20}, {-10, -14});
      AddImage(bar, Color{1, 1, 1, 0.15f});
      auto handle = Node("ContentScrollbarHandle", bar, {0, 0}, {1, 1});
      AddImage(handle, Color{1, 1, 1, 0.6f}, false);
      auto scrollbar = bar->AddComponent<ui::Scrollbar>();
      scrollbar->handleRect = ui::RectTransform::Of(handle);
      // The scrollbar is given to the scroll rect, which moves it, and to the grid as well. The
      // slider needs a separate controller on the viewport to bind it to the scrolling.
      scrollRect->SetHorizontalScrollbar(scrollbar);
      grid->ScrollViewScrollbar = scrollbar;
      auto track = Node("ContentSlider", tourView, {0, 1}, {1, 1}, {60, -12}, {-60, -2});
      AddImage(track, Color{1, 1, 1, 0.1f});
      auto knob = Node("ContentSliderHandle", track, {0, 0.5f}, {0, 0.5f}, {-6, -6}, {6, 6});
      AddImage(knob, kButton, false);
      auto slider = track->AddComponent<ui::Slider>();
      slider->handleRect = ui::RectTransform::Of(knob);
      auto binding = viewport->AddComponent<Varnok::SliderScrollRectController>();
      binding->slider = slider;
    }
    // One page scroller is shared by the swipe, the two page buttons and later the voice
    // assistant, so it is created before them.
    auto pageScroller = viewport->AddComponent<Varnok::ScrollView::PageScroller>();
    viewport->AddComponent<Varnok::ScrollView::GallerySwipeCbd>()->m_pageScroller = pageScroller;
    auto galleryView = viewport->AddComponent<Varnok::ScrollView::GalleryView>();
    galleryView->m_scrollViewContentManager = grid;
    // The page buttons at the ends of the row: small until there is a page that way.
    auto pageButton = [&](const std::string& name, float anchor, glm::vec2 offsetMin, const char* label, bool forward) {
      auto o = Node(name, tourView, {anchor, 0.5f}, {anchor, 0.5f}, offsetMin, offsetMin + glm::vec2(44, 60));
      auto image = AddImage(o, kButton);
      AddLabel(o, label, 28);
      o->localScale = glm::vec3(0.6f);
      auto button = o->AddComponent<Varnok::MultiTransitionButton>();
      button->transition = Varnok::MultiTransitionButton::Transition::ColorTint;
      button->targetGraphic = image;
      button->onClick += [weak = std::weak_ptr<Varnok::ScrollView::PageScroller>(pageScroller), forward] {
        auto scroller = weak.lock();
        if (!engine::IsAlive(scroller)) return;
        if (forward)
          scroller->ScrollForward();
        else
          scroller->ScrollBackward();
      };
      return o->AddComponent<Varnok::ScrollView::PageScrollingButton>();
    };
    galleryView->m_scrollBackwardButton = pageButton("PageBackwardButton", 0, {4, -30}, "<", false);
    galleryView->m_scrollForwardButton = pageButton("PageForwardButton", 1, {-48, -30}, ">", true);

    auto addTourView = Node("AddTourView", hud, {0, 0}, {1, 1}, {0, 70}, {0, 0});
    AddLabel(Node("AddTourText", addTourView, {0, 0}, {1, 0}, {20, 10}, {-20, 60}), "Add a tour by its code", 26);
    auto addTour = AddButton("AddTourButton", addTourView, 90, "Add a tour");
    auto settingsView = Node("SettingsView", hud, {0, 0}, {1, 1}, {0, 70}, {0, 0});
    // A row is 60 pixels high, so tops of 20 and 100 give rows from 20 to 80 and from 100 to 160,
    // clear of the sign-in line at 180. The label takes the left 70 percent; the switch is 100 by
    // 44 pixels at the right end. The last argument marks the gyro switch, the one way the two
    // differ.
    auto makeSwitch = [&](const std::string& name, float top, const std::string& label, bool gyro) {
      auto row = Node(name + "Row", settingsView, {0, 0}, {1, 0}, {30, top}, {-30, top + 60});
      auto text = Node(name + "Text", row, {0, 0}, {0.7f, 1});
      AddLabel(text, label, 26);
      auto o = Node(name, row, {1, 0.5f}, {1, 0.5f}, {-100, -22}, {0, 22});
      auto background = AddImage(o, Color{0.4f, 0.4f, 0.45f, 1});
      auto handle = Node(name + "Handle", o, {0.5f, 0.5f}, {0.5f, 0.5f}, {-20, -20}, {20, 20});
      auto handleImage = AddImage(handle, kWhite, false);
      o->AddComponent<ui::Button>();
      auto toggle = o->AddComponent<Varnok::CustomToggle>();
      toggle->m_background = background;
      toggle->m_handle = handleImage;
      toggle->isGyroToggle = gyro;
      return toggle;
    };
    auto gyroToggle = makeSwitch("GyroToggle", 20, "Gyroscope", true);
    auto bgmToggle = makeSwitch("BGMToggle", 100, "Music", false);
    // Under the switches: who is signed in (hidden while nobody is, or a tour link is in
    // force) and the app's version.
    {
      auto banner = Node("SignInInfo", settingsView, {0, 0}, {1, 0}, {30, 180}, {-30, 220});
      auto name = AddLabel(banner, "", 22);
      auto info = settingsView->AddComponent<Varnok::SignInInfo>();
      info->_signInInfoObject = banner;
      info->_usernameLabel = name;
      // Called by hand once both fields are set, so the line reflects a user who signed in before
      // this scene was built and does not wait for the next change.
      info->OnUserInfoSet();
      auto version = Node("VersionLabel", settingsView, {1, 1}, {1, 1}, {-130, -44}, {-10, -10});
      AddImage(Node("VersionLabelBackground", version, {0.5f, 0}, {0.5f, 1}), Color{0, 0, 0, 0.4f}, false);
      AddLabel(version, "", 20);
      version->AddComponent<Varnok::VersionLabel>();
    }
    Varnok::VoiceAssistantButton::BuildSettingsRow(settingsView);
    auto vrAskView = Node("VRAskView", hud, {0, 0}, {1, 1}, {0, 70}, {0, 0});
    AddLabel(Node("VRAskText", vrAskView, {0, 0}, {1, 0}, {20, 10}, {-20, 60}), "View in VR?", 28);
    auto vrYes = AddButton("VRYesButton", vrAskView, 90, "VR");
    auto vrNo = AddButton("VRNoButton", vrAskView, 180, "Flat");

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
      muteButton->m_iconImage = AddImage(Node("MuteIcon", mute, {0, 0}, {1, 1}, {6, 6}, {-6, -6}), kWhite, false);
      muteButton->m_soundOnIcon = "Icons/RadialMenu/on";
      muteButton->m_soundOffIcon = "Icons/RadialMenu/off";
    }
    auto viewMenu = Node("ViewMenu", hud, {0, 0}, {0, 0}, {10, 65}, {230, 305});
    AddImage(viewMenu, kPanel);
    auto pop = Node("ProjectPopButton", hud, {1, 0}, {1, 0}, {-190, 10}, {-10, 60});
    AddImage(pop, kButton);
    AddLabel(pop, "Back", 24);
    auto popButton = pop->AddComponent<ui::Button>();
    auto closeMenu = Node("CloseMenuButton", hud, {1, 0}, {1, 0}, {-60, 10}, {-10, 60});
    AddImage(closeMenu, kButton);
    AddLabel(closeMenu, "X", 24);
    // The session controls of the HUD's bar: the microphone button (shown in a room) and
    // the session panel with the takeover button (seen in a room by a signed-in user).
    Networking::SessionControlObjects sessionControls;
    std::shared_ptr<ui::Image> voipIcon;
    std::shared_ptr<Varnok::MultiTransitionButton> takeoverClick;
    {
      auto mic = Node("VoIPButton", barButtons, {0, 0}, {1, 1});
      voipIcon = AddImage(mic, kWhite);
      // The icon starts disabled because no voice chat runs when the scene opens. The image
      // pointer is kept outside this block, as the button component that swaps the pictures is
      // wired later.
      voipIcon->sprite = kSessionIcons.at("mic").disabled;
      mic->AddComponent<Varnok::MultiTransitionButton>()->_priority = 1;
      sessionControls.voipButton = mic;
      auto panel = Node("SessionPanel", hud, {0.5f, 0}, {0.5f, 0}, {28, 10}, {78, 60});
      // Hidden through its group while the object stays active. The same group is later given to
      // the takeover button, which controls when the panel is seen.
      auto group = panel->AddComponent<ui::CanvasGroup>();
      group->alpha = 0;
      group->interactable = false;
      auto takeover = Node("TakeoverButton", panel, {0, 0}, {1, 1});
      AddImage(takeover, kWhite)->sprite = kSessionIcons.at("presenter").enabled;
      takeoverClick = takeover->AddComponent<Varnok::MultiTransitionButton>();
      sessionControls.takeoverPanel = panel;
      Networking::ConnectionStatusIndicator::BuildLight(hud);
    }

    // The picker gets the views and controls by field and decides what shows. The menu is switched
    // off here, and the menu button's handler toggles it.
    auto viewPicker = hud->AddComponent<Varnok::ViewMenuPicker>();
    viewPicker->TourView = tourView;
    viewPicker->AddTourView = addTourView;
    viewPicker->SettingsView = settingsView;
    viewPicker->VRAskView = vrAskView;
    viewPicker->ViewMenu = viewMenu;
    viewPicker->CloseMenuButton = closeMenu;
    viewPicker->GyroToggle = gyroToggle;
    viewPicker->BGMToggle = bgmToggle;
    viewPicker->ProjectPopButton = pop;
    viewMenu->SetActive(false);
    menuButton->AddComponent<ui::Button>()->onClick += [weak = std::weak_ptr<Varnok::ViewMenuPicker>(viewPicker)] {
      if (auto p = weak.lock(); engine::IsAlive(p)) p->Toggle();
    };
    // A tab's position in this list is the number given to SetActiveView, so the order cannot be
    // changed without changing what the buttons open. The tops are 10, 88 and 166, and the last
    // button ends at 238, inside the menu's 240 pixels. The width is cut from 300 to 200 to fit
    // the menu's 220.
    const char* tabNames[] = {"Tours", "Add a tour", "Settings"};
    for (int tab = 0; tab < 3; ++tab) {
      auto b = AddButton(std::string("TabButton") + std::to_string(tab), viewMenu, 10.0f + 78.0f * tab, tabNames[tab]);
      engine::ui::RectTransform::Of(b->gameObject())->offsetMin.x = -100;
      engine::ui::RectTransform::Of(b->gameObject())->offsetMax.x = 100;
      b->onClick += [tab, weak = std::weak_ptr<Varnok::ViewMenuPicker>(viewPicker)] {
        if (auto p = weak.lock(); engine::IsAlive(p)) p->SetActiveView(tab);
      };
    }

    // The cursors; in phone VR mode a look resting on the HUD's buttons clicks them.
    auto pointers = Varnok::PointerScene::Build(cameraRig.centerEye, cameraRig.headAnchor, {pop, closeMenu, menuButton});
    ConnectPointerAndDwellSeams(pointers, cameraRig.laser);
    // The controller lives on an object of its own and not on the panel, so it keeps running while
    // the panel is closed.
    auto hudObject = Object::Create("HUDController");
    auto hudController = hudObject->AddComponent<Varnok::HUDController>();
    hudObject->AddComponent<Varnok::OrientationController>();
    hudController->HUDPanel = hud;
    // The panel's open and close animation and its relay.
    hudController->activePanelAnimator = Varnok::HUDAnimator::BuildPanelAnimator(hud);
    hudController->HeadTransform = cameraRig.centerEye ? cameraRig.centerEye->gameObject() : nullptr;
    // The choice controller is passed to the HUD and also kept for the two buttons of the VR
    // question. Its VRActivator is still empty at this point and is filled further down, when the
    // cameras' switch has been made.
    auto vrChoice = hudObject->AddComponent<Varnok::CBDVRController>();
    hudController->CBDVRController = vrChoice;
    vrYes->onClick += [weak = std::weak_ptr<Varnok::CBDVRController>(vrChoice)] {
      if (auto c = weak.lock(); engine::IsAlive(c)) c->EnterVR();
    };
    vrNo->onClick += [weak = std::weak_ptr<Varnok::CBDVRController>(vrChoice)] {
      if (auto c = weak.lock(); engine::IsAlive(c)) c->EnterNonVR();
    };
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

    // The phone's burger menu over the pano: the burger button, its stack above it.
    auto burgerCanvas = FullScreen("BurgerMenuCanvas", nullptr);
    burgerCanvas->AddComponent<ui::Canvas>()->sortingOrder = 20;
    auto burgerScaler = burgerCanvas->AddComponent<ui::CanvasScaler>();
    burgerScaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
    burgerCanvas->AddComponent<ui::GraphicRaycaster>();
    // The menu keeps clear of a notch: its root is the safe area.
    auto burgerRoot = FullScreen("BurgerMenu", burgerCanvas);
    burgerRoot->AddComponent<Varnok::SafeAreaCanvas>();
    auto burgerGroup = burgerRoot->AddComponent<ui::CanvasGroup>();
    // Buttons start as 60 pixel squares in the bottom right corner of their parent. The command is
    // what the burger menu knows them by, as in the "gyro" action registered in ConnectUiLinks, so
    // it has to match those names exactly.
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
    // The order is relied on below: the tutorial points at entry 1, the "sound" button, as its
    // mute button. Inserting a command before it would make the tutorial highlight the wrong one.
    std::vector<std::shared_ptr<Varnok::CBDBurgerMenuButton>> stackButtons;
    for (auto [command, label] : std::initializer_list<std::pair<const char*, const char*>>{
             {"gyro", "Gyro"}, {"sound", "Sound"}, {"floorplan", "Plan"}, {"va", "Voice"}, {"mic", ""}, {"presenter", ""}})
      stackButtons.push_back(makeBurgerButton(std::string("Burger_") + command, stack, command, label));
    // The toggle is made under the menu's root and not in the stack, so it stays on screen when
    // the stack is closed. It is also kept out of the list of stack buttons and handed over by its
    // own field.
    auto menuToggle = makeBurgerButton("Burger_menutoggle", burgerRoot, "menutoggle", "=");
    auto burger = burgerRoot->AddComponent<Varnok::BurgerMenuCBD>();
    burger->_buttons = stackButtons;
    burger->_menuToggle = menuToggle;
    burger->_canvasGroup = burgerGroup;
    burger->_canvasScaler = burgerScaler;
    burger->ButtonStack = stack;
    hudController->_BurgerMenuCbd = burger;

    // The phone's VR-mode switch: the eyes in VR mode; in flat mode the left eye draws the
    // one view (the rig's centre eye only projects, for the pointers and the covers).
    auto vrSwitch = Object::Create("VRActivator")->AddComponent<Varnok::Temp>();
    vrSwitch->_leftEye = cameraRig.leftEye;
    vrSwitch->_rightEye = cameraRig.rightEye;
    vrSwitch->_centerEye = cameraRig.leftEye;
    vrSwitch->_laserPointer = cameraRig.laser;
    vrSwitch->_nvrCursor = pointers.centerCursor->gameObject();
    // Takes the left eye's mask as it is now, before any mode change, so the switch has the
    // complete set of layers to go back to. Setting it after a change would store a reduced mask.
    vrSwitch->_fullMask = cameraRig.leftEye->cullingMask;
    vrSwitch->_sceneElementCanvasObject = Varnok::Pano::CreateSceneElementsCanvas();
    // Completes the choice controller created with the HUD, so the buttons of the VR question have
    // a switch to act on.
    hudController->CBDVRController->VRActivator = vrSwitch;

    // The toasts: on the screen, and in VR mode in the world in front of the head.
    auto toastCanvas = FullScreen("ToastCanvas", nullptr);
    toastCanvas->AddComponent<ui::Canvas>()->sortingOrder = 100;
    AddToast<Varnok::FlatToast>("FlatToast", toastCanvas);
    // At 0.002 world units per pixel the toast is 0.6 units wide. It is centred on the canvas
    // origin, and the head anchor tells it where to appear.
    auto vrCanvas = WorldCanvas("VrToastCanvas", 0.002f, 100);
    AddToast<Varnok::VrToast>("VrToast", vrCanvas, true)->m_headTransform = cameraRig.headAnchor;

    // The loading indicator: a spinner in the world, put in front of the head while a
    // pano loads under the cover.
    std::shared_ptr<Varnok::LoadingIndicator> loadingIndicator;
    {
      auto canvas = WorldCanvas("LoadingIndicatorCanvas", 0.002f, 90);
      auto o = Node("LoadingIndicator", canvas, {0.5f, 0.5f}, {0.5f, 0.5f}, {-40, -40}, {40, 40});
      // The layer is copied from the canvas because Node does not set one. Cameras pick what they
      // draw by layer, so the spinner has to be on the same one as its canvas.
      o->layer = canvas->layer;
      AddImage(o, kWhite, false)->sprite = kSpinnerSprite;
      o->AddComponent<Varnok::LoadingCircle>()->rotationSpeed = 180;
      auto fader = o->AddComponent<Varnok::ImageTimedFader>();
      fader->Duration = 0.1f;
      loadingIndicator = o->AddComponent<Varnok::LoadingIndicator>();
      loadingIndicator->headTransform = cameraRig.headAnchor;
    }
    Object::Create("GlobalToastPoster")->AddComponent<Varnok::GlobalToastPoster>();
    AddErrorCanvas(cameraRig.headAnchor);
    // The branding's watermark in the top left corner over the pano (nothing without one).
    {
      auto watermarkCanvas = FullScreen("WatermarkCanvas", nullptr);
      watermarkCanvas->AddComponent<ui::Canvas>()->sortingOrder = 5;
      auto watermark = Node("Watermark", watermarkCanvas, {0, 0}, {0, 0}, {12, 12}, {140, 55});
      auto image = watermark->AddComponent<ui::SpriteImage>();
      image->raycastTarget = false;
      // Switched off until branding supplies a picture; an enabled image without one would have
      // nothing proper to draw in the corner.
      image->SetEnabled(false);
      watermark->AddComponent<Varnok::UserWatermark>();
    }
    // The phone's temporary-takeover button over the pano, below the watermark (a
    // follower's one pano lead; shown by its own rule).
    std::shared_ptr<ui::Image> tempTakeoverIcon;
    {
      // Starts at y 70, where the watermark ends at 55. It hangs under the burger menu's root and
      // so keeps clear of a notch, unlike the watermark, which has a canvas of its own.
      auto temp = Node("TempTakeoverButton", burgerRoot, {0, 0}, {0, 0}, {12, 70}, {62, 120});
      tempTakeoverIcon = AddImage(temp, kWhite);
      tempTakeoverIcon->sprite = kSessionIcons.at("presenter").disabled;
      temp->AddComponent<ui::Button>();
      sessionControls.tempTakeoverButton = temp;
    }
    // Must come after the last of the three control objects is stored and before the lookups
    // below, which fetch the button components from those objects. Each lookup is tested, so an
    // object without its component is left unwired and does not crash the build.
    Networking::SessionSceneObjects::Build(Networking::SessionEdition::CBD, sessionControls);
    if (auto b = sessionControls.voipButton->GetComponent<Networking::VoIPButton>()) {
      b->_icon = voipIcon;
      b->_enabledSprite = kSessionIcons.at("mic").enabled;
      b->_disabledSprite = kSessionIcons.at("mic").disabled;
    }
    if (auto b = sessionControls.takeoverPanel->GetComponent<Networking::TakeoverButton>()) {
      b->_sePanelCanvasGroup = sessionControls.takeoverPanel->GetComponent<ui::CanvasGroup>();
      takeoverClick->onClick += [weak = std::weak_ptr<Networking::TakeoverButton>(b)] {
        if (auto t = weak.lock(); engine::IsAlive(t)) t->OnClick();
      };
    }
    if (auto b = sessionControls.tempTakeoverButton->GetComponent<Networking::TempTakeoverButton>()) {
      b->_icon = tempTakeoverIcon;
      b->_enabledSprite = kSessionIcons.at("presenter").enabled;
      b->_disabledSprite = kSessionIcons.at("presenter").disabled;
    }

    // The voice assistant: spoken commands through the speech-to-text service of the
    // settings; the burger menu's "va" button switches it.
    {
      auto vaObject = Object::Create("WhisperVoiceAssistant");
      // Inactive while its fields are filled and activated at the end of the block, so that the
      // assistant goes live with its service address, key, HUD and scroller already set. The
      // floor-plan viewer below is built in the same way.
      vaObject->SetActive(false);
      auto va = vaObject->AddComponent<Varnok::WhisperVoiceAssistant>();
      va->ServiceUrl = Varnok::AppSettings::SpeechToTextUrl();
      va->ApiKey = Varnok::AppSettings::SpeechToTextKey();
      va->HudController = hudController;
      va->SwipeController = pageScroller;
      va->ScreenShotCamera = cameraRig.leftEye;
      // The mark controller is looked up when the command is spoken, since it may not exist at
      // build time; without one the command does nothing.
      va->PlaceMark = [] {
        if (auto mark = Networking::MarkController::Find()) mark->PlaceMark();
      };
      vaObject->SetActive(true);
    }

    auto heatmaps = Object::Create("HeatmapRecorder")->AddComponent<Varnok::HeatmapRecorder>();
    heatmaps->centerEye = cameraRig.centerEye ? cameraRig.centerEye->gameObject() : nullptr;

    // The magic-code entry the HUD's add-tour button opens, over the HUD.
    auto codeCanvas = FullScreen("MagicCodeCanvas", nullptr);
    codeCanvas->AddComponent<ui::Canvas>()->sortingOrder = 20;
    codeCanvas->AddComponent<ui::GraphicRaycaster>();
    auto codeArea = Node("MagicCodeArea", codeCanvas, {0.1f, 0.12f}, {0.9f, 0.5f});
    // There is no sign-in dialog here, so the skip button is null and the panel's LoginDialog and
    // CoverScreenFader stay unset.
    auto codePanel = AddMagicCodePanel(codeArea, addTour, nullptr);
    // In VR mode the code is typed on the in-world keyboard in front of the head, not on
    // the phone's touch keyboard.
    {
      // The templates have to be registered before Instantiate asks for the curved keyboard by its
      // path in the next statement.
      Varnok::RegisterTextKeyboardTemplates();
      auto keyboard = engine::Resources::Instantiate(Varnok::VRKeyboardController::CurvedVRKeyboardTemplatePath)
                          ->GetComponent<Varnok::VRKeyboardController>();
      keyboard->eventCamera = cameraRig.centerEye;
      codePanel->Keyboard = keyboard;
      auto touch = codePanel->CBDKeyboard;
      // A second handler on the button, besides the one AddMagicCodePanel has added, which shows
      // the panel and opens the touch keyboard. In VR mode this one disables the touch controller,
      // closes that keyboard and shows the one in the world. SetEnabled runs in flat mode too, so
      // the touch controller comes back after VR.
      addTour->onClick += [weakKeyboard = std::weak_ptr<Varnok::VRKeyboardController>(keyboard),
                           weakTouch = std::weak_ptr<Varnok::CBDKeyboardController>(touch)] {
        auto k = weakKeyboard.lock();
        auto t = weakTouch.lock();
        if (!engine::IsAlive(k) || !engine::IsAlive(t)) return;
        t->SetEnabled(!Varnok::Temp::_VRMode);
        if (!Varnok::Temp::_VRMode) return;
        Varnok::CBDKeyboardController::HideKeyboard();
        k->Show();
      };
      // Found by name, including inactive objects, because the panel was switched off when it was
      // built. Its own handler already hides the touch keyboard and the panel; this adds the VR
      // keyboard.
      if (auto back = engine::FindObject("MagicCodeBackButton", true))
        back->GetComponent<ui::Button>()->onClick += [weakKeyboard = std::weak_ptr<Varnok::VRKeyboardController>(keyboard)] {
          if (auto k = weakKeyboard.lock(); engine::IsAlive(k)) k->Hide();
        };
    }

    // What the analytics records measure: the frame rate and whether the headset is worn.
    auto watchers = Object::Create("AnalyticsWatchers");
    watchers->AddComponent<Varnok::FpsCounter>();
    watchers->AddComponent<Varnok::HeadsetIdleStateWatcher>();
    // Whether a headset is plugged in, which voice chat needs (the session controllers
    // follow it through the session links).
    Object::Create("HeadsetDetector")->AddComponent<Varnok::HeadsetDetector>()->E_HeadsetUnplugged.Add(
        [] { Networking::SessionContentLink::E_HeadsetUnplugged(); });

    Object::Create("ThumbnailPlugin")->AddComponent<Varnok::Pano::ThumbnailPlugin>();
    Object::Create("RuntimePanoCreator")->AddComponent<Varnok::Pano::RuntimePanoCreator>();
    Object::Create("AndroidImagePicker")->AddComponent<Varnok::AndroidImagePicker>();
    auto picker = Object::Create("ImagePicker")->AddComponent<Varnok::Pano::ImagePicker>();
    // The group is added to the whole HUD canvas and shared: the image picker gets it here and the
    // tutorial a few lines down.
    picker->_hudCanvasGroup = hudCanvas->AddComponent<ui::CanvasGroup>();

    // The first-launch tutorial; it waits for the landing content, so it comes before the
    // content manager.
    BuildTutorial({picker->_hudCanvasGroup,
                   {{Varnok::TutorialHighlighter::Name::ContentPanel, tourView},
                    {Varnok::TutorialHighlighter::Name::MuteButton, stackButtons[1]->gameObject()}}});

    // The floor-plan panel: a world-space canvas placed in front of the head when opened.
    {
      auto canvasObject = Object::Create("FloorplanCanvas");
      canvasObject->layer = engine::LayerMask::NameToLayer("UI");
      // One pixel is a millimetre-sized step of 0.001 units. The plan is 800 by 600 pixels and
      // scaled by 0.8 again, which makes it 0.64 by 0.48 world units.
      canvasObject->localScale = glm::vec3(0.001f);
      auto canvas = canvasObject->AddComponent<ui::Canvas>();
      canvas->renderMode = ui::RenderMode::WorldSpace;
      // Its markers take the pointer over the HUD's canvas (10), the burger menu (20),
      // whose button closes the plan, over them.
      canvasObject->AddComponent<Varnok::WorldRaycaster>()->SortOrder = 15;
      auto plan = Object::Create("Plan", canvasObject);
      plan->layer = canvasObject->layer;
      plan->localScale = glm::vec3(0.8f);
      plan->localRotation = glm::angleAxis(glm::pi<float>(), glm::vec3(0, 1, 0));
      ui::RectTransform::Of(plan)->SetRect({-400, -300}, {800, 600});
      auto planImage = plan->AddComponent<ui::SpriteImage>();
      // The picture itself takes no pointer, so the markers on the plan are what the world
      // raycaster hits. The plan starts with alpha 0 and is shown by the viewer.
      planImage->raycastTarget = false;
      plan->AddComponent<ui::CanvasGroup>()->alpha = 0;
      auto floorPlanObject = Object::Create("FloorPlanViewer");
      floorPlanObject->SetActive(false);
      auto floorPlan = floorPlanObject->AddComponent<Varnok::Pano::FloorPlanViewer>();
      floorPlan->m_FloorplanCanvas = canvasObject;
      floorPlan->m_planImage = planImage;
      floorPlan->m_headTransform = cameraRig.headAnchor;
      floorPlan->m_hudController = hudController;
      floorPlan->m_nonVRPositionOffset = 1.2f;
      floorPlan->m_cbdPositionOffset = 1.2f;
      floorPlanObject->SetActive(true);
    }
    // Given the left eye because that is the camera which draws the flat view; the centre eye only
    // projects, so a screenshot through it would not show what is on the screen.
    BuildRadialMenu(cameraRig.leftEye);

    // The gallery documents of the sync loop are parsed off the main thread through it.
    Object::Create("GalleryJsonParser")->AddComponent<Varnok::GalleryJsonParserThread>();
    // Built this late because its fields refer to objects from nearly every step above: the rig,
    // the camera controller, the HUD, the spinner, the faders and the grid. Hooks that look for a
    // content manager see none until this line.
    auto manager = Object::Create("ContentManager")->AddComponent<Varnok::Pano::ContentManager>();
    manager->PlayerTransform = rig.player;
    // The depth map is optional in the rig, so the pointer is tested before its object is taken;
    // null tells the manager that there is none.
    manager->DepthSphereTransform = rig.depthmap ? rig.depthmap->gameObject() : nullptr;
    manager->PanoViewerManager = rig.manager;
    manager->cameraController = cameraRig.controller;
    manager->HUDController = hudController;
    manager->loadingIndicator = loadingIndicator;
    // The music: the audio source, its fader and loaders, and the player on one object.
    auto music = Object::Create("BgmPlayer");
    music->AddComponent<engine::audio::AudioSource>();
    music->AddComponent<Varnok::AudioFader>();
    music->AddComponent<Varnok::BgmLoader>();
    music->AddComponent<Varnok::BgmPlaylistLoader>();
    manager->bgmPlayer = music->AddComponent<Varnok::BgmPlayer>();
    manager->radialFader = radial;
    manager->faderIn = faderIn;
    manager->faderOut = faderOut;
    manager->vidPlayerOne = Object::Create("VideoPlayerOne")->AddComponent<engine::video::VideoPlayer>();
    manager->vidPlayerTwo = Object::Create("VideoPlayerTwo")->AddComponent<engine::video::VideoPlayer>();
    // The manager and the gallery view work on the same grid. The view also reaches it through the
    // ContentViewManager hook set in ConnectUiLinks, which returns this field.
    manager->ContentViewManager = grid;
    manager->ProjectPopButton = popButton;
    // The pano's double click in phone VR mode, where the HUD's double tap does not apply:
    // a far backdrop ahead of the head, behind every spot and warp, takes the laser's
    // clicks. Flat mode never hits it, so a double tap there stays the HUD's own (once).
    auto backdrop = Object::Create("PanoClickBackdrop", cameraRig.headAnchor);
    // Hung on the head anchor, so it turns with the head and stays in front. At 900 units ahead
    // and 4000 wide it covers about 65 degrees to each side, since 2000 / 900 is the tangent of
    // that angle.
    backdrop->localPosition = {0, 0, 900};
    backdrop->AddComponent<ui::BoxCollider>()->size = {4000, 4000, 1};
    backdrop->AddComponent<Varnok::UIClickController>();
    auto backdropRaycaster = backdrop->AddComponent<ui::PhysicsRaycaster>();
    backdropRaycaster->camera = cameraRig.centerEye;
    // The mask has one bit set, for the backdrop's own layer, so this raycaster ignores colliders
    // on other layers. For layer 5, for example, the value is 32.
    backdropRaycaster->eventMask = 1u << backdrop->layer;
    // Off from the start, so that it cannot answer before the component added next has read the
    // mode for the first time. That component switches it with VR mode from then on.
    backdropRaycaster->SetEnabled(false);
    backdrop->AddComponent<VRModeOnlyRaycaster>()->raycaster = backdropRaycaster;
    // The black full-screen cover, and the rig's turn under it. The centre eye draws
    // nothing on screen, so the cover sits on the eye that draws the flat view.
    Varnok::HeadPositioner::_fader = cameraRig.leftEye->gameObject()->AddComponent<Varnok::ScreenFader>();
    cameraRig.root->AddComponent<Varnok::HeadPositioner>();
    // The transparent spots' colliders are hit from the centre eye; the manager enables
    // the raycaster while the pano has spots.
    auto spotRaycaster = cameraRig.centerEye->gameObject()->AddComponent<ui::PhysicsRaycaster>();
    spotRaycaster->camera = cameraRig.centerEye;
    spotRaycaster->eventMask = engine::LayerMask::GetMask({"TransparentSpot"});
    spotRaycaster->SetEnabled(false);
    manager->transparentSpotRaycaster = spotRaycaster;
    if (cameraRig.laser) cameraRig.laser->TransparentSpotRaycaster = spotRaycaster;
    ConnectSessionContent(manager, cameraRig.controller, hudController, cameraRig.headAnchor, cameraRig.centerEye);

    // Last, so the panel's switches find the content manager and the viewer they act on.
    auto devTools = Varnok::DevToolsScene::Build(rig.player);
    {
      // Fills the debug view with the player, the head and the renderers of the sub-viewers. The
      // rig's parts are optional, so each pointer is tested on the way and a missing renderer is
      // passed as null.
      auto debugView = Varnok::SafeAreaDebug::BuildView(devTools.overlay->gameObject(), devTools.controller->GeneralTab);
      debugView->Player = rig.player;
      debugView->Head = cameraRig.headAnchor;
      debugView->CenterEye = cameraRig.centerEye ? cameraRig.centerEye->gameObject() : nullptr;
      auto rendererObject = [](const std::shared_ptr<engine::render::MeshRenderer>& r) {
        return r ? r->gameObject() : nullptr;
      };
      // The primary sub-viewer is reached through two optional pointers, and the conditional gives
      // null if either is missing, in which case the two renderer fields keep their defaults.
      if (auto sub = rig.spherical && rig.spherical->PrimarySubViewerTransform
                         ? rig.spherical->PrimarySubViewerTransform->GetComponent<Varnok::Pano::SubViewer>()
                         : nullptr) {
          debugView->LeftRndererObject = rendererObject(sub->LeftViewRenderer);
          debugView->RightRndererObject = rendererObject(sub->RightViewRenderer);
        }
      // The cast picks the depth-map viewers out of the mixed list and skips the others. The
      // fields hold one set of renderers, so with several matches the last one in the list stays.
      for (auto& sub : rig.subViewers)
        if (auto depth = std::dynamic_pointer_cast<Varnok::Pano::DepthmapSubviewer2D>(sub)) {
          debugView->LeftDepthRndererObject = rendererObject(depth->LeftViewRenderer);
          debugView->RightDepthRndererObject = rendererObject(depth->RightViewRenderer);
          debugView->LeftDepthRndererObject2 = rendererObject(depth->SecondaryLeftViewRenderer);
          debugView->RightDepthRndererObject2 = rendererObject(depth->SecondaryRightViewRenderer);
        }
    }
  });
}

}  // namespace scenes
