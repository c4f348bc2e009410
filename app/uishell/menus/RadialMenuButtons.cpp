/*
 * Ties radial menu buttons to the music, room, session, floor plan and camera they act on. A
 * constructor sets the first look and, where the state can change by itself, subscribes a callback
 * that holds a raw `this`; the destructor must remove it with the stored key, or the event would
 * call into a destroyed button. A press acts on the shared state, and the look follows through the
 * event or RefreshIcon. ConnectRadialMenuButtons registers the factories, which has to happen
 * before the controller can use them.
 */
#include "uishell/menus/RadialMenuButtons.h"

#include "Networking/NetStates/NetStateManager.h"
#include "NetworkService/NetworkService.h"
#include "Networking/SessionControllers/TakeoverButtons.h"
#include "Networking/SessionControllers/VoIPRadialButton.h"
#include "Networking/SessionManager.h"
#include "NetworkService/SharedExperienceNetExtensions.h"
#include "records/LoginPlugin/UserInfo.h"
#include "engine/render/Camera.h"
#include "foundation/Settings/SettingsManager.h"
#include "foundation/Settings/UserSettings.h"
#include "viewer/SceneObject/FloorPlanViewer.h"
#include "ui/Music/BgmPlayer.h"
#include "ui/UiLinks.h"
#include "uishell/widgets/ScreenShotManager.h"

namespace Varnok {

namespace {
using Networking::NetStateManager;
using Networking::NetStateType;

// Without current user settings the music counts as not muted.
bool BgmMutedSetting() {
  auto settings = SettingsManager::CurrentUserSettings();
  return settings && settings->BgmMuted();
}

void MuteVideoPlayer(bool muted) {
  // The link is optional; while it is unset, muting the video players does nothing.
  if (UiLinks::MuteVideoPlayer) UiLinks::MuteVideoPlayer(muted);
}
}  // namespace

// ---- music ----

AudioRadialButton::AudioRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                                     ControlButton button)
    : RadialMenuButton(std::move(icon), std::move(onIcon), std::move(offIcon), std::move(button)) {
  // The event reports later changes only, so the first look comes from the saved setting. SetIcon
  // also brings the video players in line with it.
  SetIcon(BgmMutedSetting());
  _muteKey = BgmPlayer::E_MuteChanged.Add([this](bool muted) { SetIcon(muted); });
}

AudioRadialButton::~AudioRadialButton() { BgmPlayer::E_MuteChanged.Remove(_muteKey); }

void AudioRadialButton::PressButton() {
  // Worked out once, before SetMute, so that the music and the video players get the same value.
  // Asking IsMuted again after the change could give the opposite one. The sprite is left to the
  // E_MuteChanged handler.
  const bool muted = !BgmPlayer::IsMuted();
  BgmPlayer::SetMute(muted);
  MuteVideoPlayer(muted);
}

void AudioRadialButton::SetIcon(bool isOn) {
  ShowSprite(isOn ? m_OffIcon : m_OnIcon);
  // Placed here so that a mute changed elsewhere, which arrives through E_MuteChanged, reaches the
  // video players too.
  MuteVideoPlayer(isOn);
}

// The saved setting wins: the sprite, the video players and the music player are all set to it,
// whatever the player had before.
void AudioRadialButton::RefreshIcon() {
  const bool muted = BgmMutedSetting();
  SetIcon(muted);
  BgmPlayer::SetMute(muted);
}

// ---- drawing ----

DrawingRadialButton::DrawingRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon,
                                         std::string offIcon, ControlButton button)
    : RadialMenuButton(std::move(icon), std::move(onIcon), std::move(offIcon), std::move(button)) {
  targetId = 3;
  ShowSprite(m_OnIcon);
  // InRoom is the one state that enables the button; any other, including those on the way into a
  // room, disables it.
  _stateKey = NetStateManager::E_StateChanged.Add([this](NetStateType state) {
    if (state == NetStateType::InRoom)
      EnableButton();
    else
      DisableButton();
  });
}

DrawingRadialButton::~DrawingRadialButton() { NetStateManager::E_StateChanged.Remove(_stateKey); }

// ---- presenter ----

PresenterRadialButton::PresenterRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon,
                                             std::string offIcon, ControlButton button)
    : RadialMenuButton(std::move(icon), std::move(onIcon), std::move(offIcon), std::move(button)) {
  targetId = 4;
  // A later button takes this over from an earlier one that may still live, which is why the
  // destructor checks before clearing it.
  Instance = this;
  ShowSprite(m_OnIcon);
  FollowSessionController();
  // The event tells only of later changes, so a button built while already in a room has to read
  // the state here.
  Apply(NetStateManager::CurrentStateType());
  _stateKey = NetStateManager::E_StateChanged.Add([this](NetStateType state) { Apply(state); });
}

// The session controller may be made, or replaced, after the button: each state change
// moves the master-switch subscription to the current one.
void PresenterRadialButton::FollowSessionController() {
  auto current = Networking::SessionManager::_sessionController;
  auto followed = _sessionController.lock();
  // Equal pointers, or two nulls, leave nothing to move. Without this test each state change would
  // drop and renew the same subscription.
  if (current == followed) return;
  // A controller that has been destroyed locks to null, and its subscription went with it, so
  // there is nothing to remove.
  if (followed) followed->E_OnMasterSwitched.Remove(_masterKey);
  _sessionController = current;
  // The old key belongs to the controller left behind and must not be used on another.
  _masterKey = {};
  if (current) _masterKey = current->E_OnMasterSwitched.Add([this] { RefreshIcon(); });
}

PresenterRadialButton::~PresenterRadialButton() {
  NetStateManager::E_StateChanged.Remove(_stateKey);
  // The button does not own the controller, which may be gone by now; the lock tells.
  if (auto controller = _sessionController.lock()) controller->E_OnMasterSwitched.Remove(_masterKey);
  // When a newer button has replaced this one, clearing Instance would cut the takeover refresh
  // off from the newer.
  if (Instance == this) Instance = nullptr;
}

void PresenterRadialButton::PressButton() { Networking::SessionManager::TakeoverSession(); }

void PresenterRadialButton::RefreshIcon() { Apply(NetStateManager::CurrentStateType()); }

// Static and free of side effects, so a state can be tested without a button. In a room with a
// signed-in user and takeover possible, an ordinary client gets true at once; the master gets true
// only if the follow mode is FreeRoam.
bool PresenterRadialButton::EnabledIn(NetStateType state) {
  if (state != NetStateType::InRoom || !UserInfo::HasInstance() || !Networking::TakeoverButton::takeoverCapable)
    return false;
  if (!Networking::NetworkService::IsMasterClient()) return true;
  auto room = Networking::NetworkService::CurrentRoom();
  // A missing current room gives false, and the test also guards the dereference after it.
  return room && Networking::SharedExperienceNetExtensions::GetFollowMode(*room) == ::FollowMode::FreeRoam;
}

void PresenterRadialButton::Apply(NetStateType state) {
  // Comes first, so a controller made since the last call is followed before the button is judged.
  // A master switch arrives here too, by way of RefreshIcon.
  FollowSessionController();
  if (EnabledIn(state))
    EnableButton();
  else
    DisableButton();
}

// ---- floor plan ----

FloorplanRadialButton::FloorplanRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon,
                                             std::string offIcon, ControlButton button)
    : RadialMenuButton(std::move(icon), std::move(onIcon), std::move(offIcon), std::move(button)) {
  targetId = 5;
  DisableButton();
  if (Pano::FloorPlanViewer::HasInstance()) {
    auto viewer = Pano::FloorPlanViewer::Instance();
    // Kept weakly, so the button does not prolong the viewer's life.
    _viewer = viewer;
    // The event's flag is ignored and the viewer asked instead, so an event and a direct refresh
    // go by the same rule.
    _planKey = viewer->E_OnFloorplanSet.Add([this](bool) { RefreshIcon(); });
  }
}

FloorplanRadialButton::~FloorplanRadialButton() {
  // The key is valid only for the viewer it came from, so the removal goes to that one and not to
  // whatever Instance() gives now.
  if (auto viewer = _viewer.lock()) viewer->E_OnFloorplanSet.Remove(_planKey);
}

void FloorplanRadialButton::PressButton() {
  if (Pano::FloorPlanViewer::HasInstance()) Pano::FloorPlanViewer::Instance()->Toggle();
}

void FloorplanRadialButton::RefreshIcon() {
  // The instance is tested first, and && keeps Instance() from being called when there is none. No
  // viewer counts as no plan.
  if (Pano::FloorPlanViewer::HasInstance() && Pano::FloorPlanViewer::Instance()->HasFloorplan())
    EnableButton();
  else
    DisableButton();
}

// ---- screenshot ----

ScreenshotRadialButton::ScreenshotRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon,
                                               std::string offIcon, ControlButton button,
                                               std::shared_ptr<engine::render::Camera> camera)
    : RadialMenuButton(std::move(icon), std::move(onIcon), std::move(offIcon), std::move(button)),
      _camera(std::move(camera)) {
  targetId = 6;
  ShowSprite(m_OnIcon);
}

void ScreenshotRadialButton::PressButton() {
  // The shared pointer can outlast the camera's life in the engine, so being non-null is not
  // enough.
  if (engine::IsAlive(_camera)) ScreenShotManager::TakeScreenShot(_camera);
}

// ---- the factories ----

void ConnectRadialMenuButtons() {
  using Parts = RadialMenuController::ButtonParts;
  // Taking `make` as auto lets each lambda below pass with its own type and be converted by
  // SetButtonFactory.
  auto with = [](const std::string& key, auto make) { RadialMenuController::SetButtonFactory(key, make); };
  // The parts come as const, so a factory leaves the caller's copy whole.
  with(RadialMenuController::AudioButton, [](const Parts& p) -> std::unique_ptr<RadialMenuButton> {
    return std::make_unique<AudioRadialButton>(p.icon, p.onIcon, p.offIcon, p.button);
  });
  with(RadialMenuController::VoipButton, [](const Parts& p) -> std::unique_ptr<RadialMenuButton> {
    return std::make_unique<Networking::VoIPRadialButton>(p.icon, p.onIcon, p.offIcon, p.button);
  });
  with(RadialMenuController::DrawButton, [](const Parts& p) -> std::unique_ptr<RadialMenuButton> {
    return std::make_unique<DrawingRadialButton>(p.icon, p.onIcon, p.offIcon, p.button);
  });
  with(RadialMenuController::PresButton, [](const Parts& p) -> std::unique_ptr<RadialMenuButton> {
    return std::make_unique<PresenterRadialButton>(p.icon, p.onIcon, p.offIcon, p.button);
  });
  with(RadialMenuController::FloorplanButton, [](const Parts& p) -> std::unique_ptr<RadialMenuButton> {
    return std::make_unique<FloorplanRadialButton>(p.icon, p.onIcon, p.offIcon, p.button);
  });
  // The one factory here that also passes on the camera.
  with(RadialMenuController::ScreenshotButton, [](const Parts& p) -> std::unique_ptr<RadialMenuButton> {
    return std::make_unique<ScreenshotRadialButton>(p.icon, p.onIcon, p.offIcon, p.button, p.camera);
  });
  // Looks up Instance at each call instead of capturing a button, so the hook stays usable when
  // the menu is rebuilt and does nothing while no presenter button exists.
  Networking::TakeoverButton::RefreshRadialPresenterButton = [] {
    if (PresenterRadialButton::Instance) PresenterRadialButton::Instance->RefreshIcon();
  };
}

}  // namespace Varnok
