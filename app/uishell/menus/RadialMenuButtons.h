#pragma once
// The radial menu's commands that drive the music, the shared session, the floor plan and
// the screenshots. Each follows the state it shows from its construction to its
// destruction (the controller owns it). Main thread only.
#include <memory>
#include <string>

#include "Networking/NetStates/NetState.h"
#include "engine/Delegate.h"
#include "ui/menus/RadialMenu.h"

namespace Networking {
class ISessionController;
}
namespace Varnok::Pano {
class FloorPlanViewer;
}

namespace Varnok {

// Music on and off; the video players follow the music's mute.
class AudioRadialButton : public RadialMenuButton {
 public:
  AudioRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                    ControlButton button);
  ~AudioRadialButton() override;
  void PressButton() override;
  // isOn: muted. The off sprite while muted; the video players muted alike.
  void SetIcon(bool isOn) override;
  void RefreshIcon() override;

 private:
  engine::CallbackKey _muteKey{};
};

// Drawing: usable only in a room. The drawing itself runs on the pointer.
class DrawingRadialButton : public RadialMenuButton {
 public:
  DrawingRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                      ControlButton button);
  ~DrawingRadialButton() override;
  void PressButton() override {}

 private:
  engine::CallbackKey _stateKey{};
};

// Asks to become the presenter. Enabled in a room for a signed-in user on a takeover-capable
// edition, unless this client is the room's master outside a free-roam room.
class PresenterRadialButton : public RadialMenuButton {
 public:
  // The last presenter button built, while it lives.
  static inline PresenterRadialButton* Instance = nullptr;

  PresenterRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                        ControlButton button);
  ~PresenterRadialButton() override;
  void PressButton() override;
  void RefreshIcon() override;
  static bool EnabledIn(Networking::NetStateType state);

  static void Reset() { Instance = nullptr; }

 private:
  void Apply(Networking::NetStateType state);
  void FollowSessionController();
  engine::CallbackKey _stateKey{}, _masterKey{};
  std::weak_ptr<Networking::ISessionController> _sessionController;
};

// Opens and closes the floor plan; enabled while a plan is set.
class FloorplanRadialButton : public RadialMenuButton {
 public:
  FloorplanRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                        ControlButton button);
  ~FloorplanRadialButton() override;
  void PressButton() override;
  void RefreshIcon() override;

 private:
  engine::CallbackKey _planKey{};
  std::weak_ptr<Pano::FloorPlanViewer> _viewer;
};

// Photographs what its camera sees.
class ScreenshotRadialButton : public RadialMenuButton {
 public:
  ScreenshotRadialButton(std::shared_ptr<engine::ui::Image> icon, std::string onIcon, std::string offIcon,
                         ControlButton button, std::shared_ptr<engine::render::Camera> camera);
  void PressButton() override;

 private:
  std::shared_ptr<engine::render::Camera> _camera;
};

// Registers the factories of these commands and of the voice-chat command with the
// controller, and the takeover panel's refresh of the presenter button.
void ConnectRadialMenuButtons();

}  // namespace Varnok
