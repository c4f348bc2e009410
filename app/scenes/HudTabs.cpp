/*
 * Lays out three of the HUD's tabs and returns the controls that others must wire. Each view fills
 * the HUD panel except for the top 70 pixels, which the bar uses. The views are not hidden here;
 * BuildHud passes them to the view picker, which selects among them.
 */
#include "scenes/HudTabs.h"

#include "VoiceAssistant/WhisperVoiceAssistant.h"
#include "ui/hud/CustomToggle.h"
#include "ui/hud/HUDController.h"
#include "ui/widgets/UIBlocks.h"

namespace scenes {

// The button comes back without a handler; BuildMagicCodeCanvas attaches the ones that open the
// code entry.
AddTourTab AddAddTourTab(const std::shared_ptr<Object>& hud) {
  auto addTourView = Node("AddTourView", hud, {0, 0}, {1, 1}, {0, 70}, {0, 0});
  AddLabel(Node("AddTourText", addTourView, {0, 0}, {1, 0}, {20, 10}, {-20, 60}), "Add a tour by its code", 26);
  auto addTour = AddButton("AddTourButton", addTourView, 90, "Add a tour");
  return {addTourView, addTour};
}

SettingsTab AddSettingsTab(const std::shared_ptr<Object>& hud) {
  auto settingsView = Node("SettingsView", hud, {0, 0}, {1, 1}, {0, 70}, {0, 0});
  // Builds one switch row 60 pixels high: the label takes the left 70 percent, the switch sits at
  // the right edge. Tops of 20 and 100 give rows at 20 to 80 and 100 to 160, which leaves the
  // sign-in line free to start at 180.
  auto makeSwitch = [&](const std::string& name, float top, const std::string& label, bool gyro) {
    auto row = Node(name + "Row", settingsView, {0, 0}, {1, 0}, {30, top}, {-30, top + 60});
    auto text = Node(name + "Text", row, {0, 0}, {0.7f, 1});
    AddLabel(text, label, 26);
    auto o = Node(name, row, {1, 0.5f}, {1, 0.5f}, {-100, -22}, {0, 22});
    auto background = AddImage(o, Color{0.4f, 0.4f, 0.45f, 1});
    auto handle = Node(name + "Handle", o, {0.5f, 0.5f}, {0.5f, 0.5f}, {-20, -20}, {20, 20});
    // The handle ignores raycasts, so a tap on it reaches the switch's background and its button.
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
    // The component sits on the view and not on the banner, because the banner is the object that
    // gets hidden.
    auto info = settingsView->AddComponent<Varnok::SignInInfo>();
    info->_signInInfoObject = banner;
    info->_usernameLabel = name;
    // Called once by hand, after both fields are set.
    info->OnUserInfoSet();
    auto version = Node("VersionLabel", settingsView, {1, 1}, {1, 1}, {-130, -44}, {-10, -10});
    AddImage(Node("VersionLabelBackground", version, {0.5f, 0}, {0.5f, 1}), Color{0, 0, 0, 0.4f}, false);
    AddLabel(version, "", 20);
    version->AddComponent<Varnok::VersionLabel>();
  }
  Varnok::VoiceAssistantButton::BuildSettingsRow(settingsView);
  return {settingsView, gyroToggle, bgmToggle};
}

// The two answers stand at 90 to 162 and 180 to 252. BuildHud connects them to the VR controller.
VRAskTab AddVRAskTab(const std::shared_ptr<Object>& hud) {
  auto vrAskView = Node("VRAskView", hud, {0, 0}, {1, 1}, {0, 70}, {0, 0});
  AddLabel(Node("VRAskText", vrAskView, {0, 0}, {1, 0}, {20, 10}, {-20, 60}), "View in VR?", 28);
  auto vrYes = AddButton("VRYesButton", vrAskView, 90, "VR");
  auto vrNo = AddButton("VRNoButton", vrAskView, 180, "Flat");
  return {vrAskView, vrYes, vrNo};
}

}  // namespace scenes
