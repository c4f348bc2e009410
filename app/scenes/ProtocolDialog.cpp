/*
 * Builds a yes/no question and a timed notice on a given canvas, returning the component that
 * drives each. Neither function attaches behaviour to the answers; that falls to the caller.
 */
#include "scenes/ProtocolDialog.h"

#include "ui/widgets/Faders.h"
#include "ui/widgets/YesNoDialogBox.h"

namespace scenes {

std::shared_ptr<Varnok::YesNoDialogBox> AddProtocolDialog(const std::shared_ptr<Object>& canvasObject) {
  auto protocol = Node("ProtocolDialog", canvasObject, {0.1f, 0.3f}, {0.9f, 0.7f});
  AddImage(protocol, kPanel);
  AddLabel(Node("ProtocolQuestion", protocol, {0, 0}, {1, 0}, {16, 24}, {-16, 100}),
           "Open shared tour links with this app?", 26);
  auto protocolDialog = protocol->AddComponent<Varnok::YesNoDialogBox>();
  protocolDialog->yesButton = AddButton("ProtocolYesButton", protocol, 140, "Yes");
  protocolDialog->noButton = AddButton("ProtocolNoButton", protocol, 240, "No");
  // The question starts inactive and has to be activated by its user.
  protocol->SetActive(false);
  return protocolDialog;
}

std::shared_ptr<Varnok::GraphicTimedFader> AddRemoveHeadsetNotice(const std::shared_ptr<Object>& canvasObject) {
  auto notice = Node("RemoveHeadsetNotice", canvasObject, {0.1f, 0.4f}, {0.9f, 0.6f});
  // The background's alpha starts at 0, which suits a fader that begins by fading in. Unlike the
  // question, the notice stays an active object.
  AddImage(notice, Color{0.12f, 0.13f, 0.16f, 0});
  AddLabel(notice, "Please take off your headset", 26);
  auto noticeFader = notice->AddComponent<Varnok::GraphicTimedFader>();
  noticeFader->FadingType = Varnok::FadeType::FadeInThenFadeOut;
  noticeFader->FadingSpeed = 4;
  noticeFader->Duration = 2;
  return noticeFader;
}

}  // namespace scenes
