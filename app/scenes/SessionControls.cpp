/*
 * Builds the session buttons as plain scene nodes first and gives them behaviour in a second pass.
 * The two Add functions create the images and click targets and record them in the caller's
 * SessionControls; ConnectSessionControls then builds the session objects from that record and
 * hands the icons and sprites over. It dereferences the microphone, panel and temporary-takeover
 * nodes unchecked, so both Add functions must have run on the same SessionControls before it.
 */
#include "scenes/SessionControls.h"

#include "Networking/NetStates/ConnectionStatusIndicator.h"
#include "Networking/SessionControllers/SessionControllerBase.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "ui/widgets/MultiTransitionButton.h"

namespace scenes {

void AddHudSessionControls(const std::shared_ptr<Object>& hud, const std::shared_ptr<Object>& barButtons,
                           SessionControls& controls) {
  auto mic = Node("VoIPButton", barButtons, {0, 0}, {1, 1});
  controls.voipIcon = AddImage(mic, kWhite);
  controls.voipIcon->sprite = kSessionIcons.at("mic").disabled;
  mic->AddComponent<Varnok::MultiTransitionButton>()->_priority = 1;
  controls.objects.voipButton = mic;
  // Anchored at the bar's bottom centre, the offsets give a 50 by 50 square: 78 - 28 wide, 60 - 10
  // high.
  auto panel = Node("SessionPanel", hud, {0.5f, 0}, {0.5f, 0}, {28, 10}, {78, 60});
  auto group = panel->AddComponent<ui::CanvasGroup>();
  // Starts invisible and not interactable; ConnectSessionControls later passes this group to the
  // TakeoverButton.
  group->alpha = 0;
  group->interactable = false;
  auto takeover = Node("TakeoverButton", panel, {0, 0}, {1, 1});
  AddImage(takeover, kWhite)->sprite = kSessionIcons.at("presenter").enabled;
  controls.takeoverClick = takeover->AddComponent<Varnok::MultiTransitionButton>();
  controls.objects.takeoverPanel = panel;
  Networking::ConnectionStatusIndicator::BuildLight(hud);
}

void AddTempTakeoverButton(const std::shared_ptr<Object>& burgerRoot, SessionControls& controls) {
  auto temp = Node("TempTakeoverButton", burgerRoot, {0, 0}, {0, 0}, {12, 70}, {62, 120});
  controls.tempTakeoverIcon = AddImage(temp, kWhite);
  controls.tempTakeoverIcon->sprite = kSessionIcons.at("presenter").disabled;
  temp->AddComponent<ui::Button>();
  controls.objects.tempTakeoverButton = temp;
}

void ConnectSessionControls(SessionControls& controls) {
  // Must precede the lookups below, as the Add functions attach none of the Networking components
  // sought there.
  Networking::SessionSceneObjects::Build(Networking::SessionEdition::CBD, controls.objects);
  if (auto b = controls.objects.voipButton->GetComponent<Networking::VoIPButton>()) {
    b->_icon = controls.voipIcon;
    b->_enabledSprite = kSessionIcons.at("mic").enabled;
    b->_disabledSprite = kSessionIcons.at("mic").disabled;
  }
  if (auto b = controls.objects.takeoverPanel->GetComponent<Networking::TakeoverButton>()) {
    b->_sePanelCanvasGroup = controls.objects.takeoverPanel->GetComponent<ui::CanvasGroup>();
    // The weak pointer keeps the click handler from owning the TakeoverButton, so a click after
    // its destruction does nothing. Each call adds another handler, so connecting twice would run
    // OnClick twice per click.
    controls.takeoverClick->onClick += [weak = std::weak_ptr<Networking::TakeoverButton>(b)] {
      if (auto t = weak.lock(); engine::IsAlive(t)) t->OnClick();
    };
  }
  if (auto b = controls.objects.tempTakeoverButton->GetComponent<Networking::TempTakeoverButton>()) {
    b->_icon = controls.tempTakeoverIcon;
    b->_enabledSprite = kSessionIcons.at("presenter").enabled;
    b->_disabledSprite = kSessionIcons.at("presenter").disabled;
  }
}

}  // namespace scenes
