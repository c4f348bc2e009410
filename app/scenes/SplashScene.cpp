#include "scenes/SplashScene.h"

#include "accounts/LoginScreen/LogInController.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "analytics/AnalyticsConsentController.h"
#include "analytics/KafkaAPI.h"
#include "analytics/Heatmaps/KafkaHeatmapAPI.h"
#include "foundation/android/PermissionRequester.h"
#include "foundation/startup/PermissionChecker.h"
#include "magiccodes/MagicCodePanelController.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Sprite.h"
#include "scenes/ConsentDialog.h"
#include "scenes/ErrorCanvas.h"
#include "scenes/LoginDialog.h"
#include "scenes/MagicCodePanel.h"
#include "scenes/ProtocolDialog.h"
#include "scenes/Toasts.h"
#include "startup/GlobalInitializer.h"
#include "startup/RftSplashFlowController.h"
#include "startup/SplashFlowController.h"
#include "ui/widgets/AnimatedWindow.h"
#include "ui/widgets/Faders.h"
#include "ui/widgets/Toast.h"
#include "ui/widgets/YesNoDialogBox.h"
#include "uishell/layout/LayoutCheck.h"
#include "viewer/branding/BrandingImages.h"

namespace scenes {
namespace {

// What both splash scenes start with: the initializer, the event system and the full-screen
// canvas.
std::shared_ptr<Object> AddSplashCanvas() {
  Object::Create("GlobalInitializer")->AddComponent<Varnok::GlobalInitializer>();
  auto eventSystem = Object::Create("EventSystem");
  eventSystem->AddComponent<ui::EventSystem>();
  eventSystem->AddComponent<ui::StandaloneInputModule>();
  Object::Create("LayoutCheckKey")->AddComponent<Varnok::LayoutCheckKey>()->sceneName = "splash";
  auto canvasObject = FullScreen("MainCanvas", nullptr);
  canvasObject->AddComponent<ui::Canvas>();
  AddPhoneScaler(canvasObject);
  canvasObject->AddComponent<ui::GraphicRaycaster>();
  return canvasObject;
}

// The logo fades in, holds and fades out once the cover has gone.
std::shared_ptr<Varnok::GraphicTimedFader> AddSplashLogo(const std::shared_ptr<Object>& canvasObject) {
  auto logo = Node("Logo", canvasObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {-128, -128}, {128, 128});
  auto image = logo->AddComponent<ui::SpriteImage>();
  image->color = Color{1, 1, 1, 0};
  image->raycastTarget = false;
  image->sprite = "Icons/logo";
  // The branding's logo in place of the built-in one.
  logo->AddComponent<Varnok::CustomizableLogo>();
  auto logoFader = logo->AddComponent<Varnok::GraphicTimedFader>();
  logoFader->FadingType = Varnok::FadeType::FadeInThenFadeOut;
  logoFader->FadingSpeed = 4;
  logoFader->Duration = 0.5f;
  return logoFader;
}

// The cover hides the splash until the waits are over, then fades out; before the scene
// change it fades in again. The start cover stays black until the flow lets it go.
struct SplashCovers {
  std::shared_ptr<Varnok::ImageTimedFader> coverFader;
  std::shared_ptr<Object> startCover;
};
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

}  // namespace

void BuildSplash() {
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
  auto logIn = login->AddComponent<Varnok::LogInController>();
  logIn->window = window;
  AddPairingControls(canvasObject, login, *logIn);
  auto addCode = AddButton("AddMagicCodeButton", login, 410, "Enter a magic code");
  auto codePanel = AddMagicCodePanel(login, addCode, logIn->skipButton);
  codePanel->LoginDialog = logIn;
  codePanel->CoverScreenFader = coverFader;
  login->SetActive(false);

  // The analytics consent question, shown over the covers while the splash waits.
  auto dialog = AddConsentDialog(canvasObject, "May we collect anonymous usage data to improve the app?");

  // Messages wait for the cover to go.
  AddToast<Varnok::FlatToast>("FlatToast", canvasObject)->m_sceneStartFader = coverFader;
  Object::Create("GlobalToastPoster")->AddComponent<Varnok::GlobalToastPoster>();
  // A failure (a link to a missing tour) shows once the consent question is answered.
  AddErrorCanvas(nullptr, dialog->gameObject());

  // The record pipeline, kept across scene loads; it waits for the consent answer.
  Object::Create("KafkaAPI")->AddComponent<Varnok::KafkaAPI>();
  Object::Create("KafkaHeatmapAPI")->AddComponent<Varnok::KafkaHeatmapAPI>();

  auto consentController = Object::Create("AnalyticsConsentController");
  consentController->AddComponent<Varnok::AnalyticsConsentController>()->consentDialog = dialog;

  Object::Create("DynamicLinkInvitesController")->AddComponent<Varnok::DynamicLinkInvitesController>();
  Object::Create("PermissionGranter")->AddComponent<Varnok::PermissionRequester>();

  auto flowObject = Object::Create("SplashFlowController");
  flowObject->AddComponent<Varnok::PermissionChecker>();
  auto flow = flowObject->AddComponent<Varnok::SplashFlowController>();
  flow->coverScreenFader = coverFader;
  flow->logoFader = logoFader;
  flow->logInDialog = logIn;
  flow->_SceneStartCover = startCover;
  flow->MainCanvas = canvas;
}

void BuildRftSplash() {
  auto canvasObject = AddSplashCanvas();

  auto background = FullScreen("Background", canvasObject);
  AddImage(background, Color{0.05f, 0.06f, 0.08f, 0}, false);
  auto bgFader = background->AddComponent<Varnok::GraphicTimedFader>();
  bgFader->FadingType = Varnok::FadeType::FadeIn;
  bgFader->FadingSpeed = 4;
  auto logoFader = AddSplashLogo(canvasObject);
  auto [coverFader, startCover] = AddSplashCovers(canvasObject);

  auto login = AddSignInDialog(canvasObject, {0.1f, 0.3f}, {0.9f, 0.7f});
  auto dialog = login->AddComponent<Varnok::RftLogInDialog>();
  dialog->window = login->AddComponent<Varnok::AnimatedWindow>();
  AddPairingControls(canvasObject, login, *dialog);
  login->SetActive(false);
  AddErrorCanvas(nullptr);

  // Whether to register the link protocol, and the notice that follows a yes.
  auto protocolDialog = AddProtocolDialog(canvasObject);
  auto noticeFader = AddRemoveHeadsetNotice(canvasObject);

  auto consentDialog = AddConsentDialog(canvasObject, nullptr);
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

}  // namespace scenes
