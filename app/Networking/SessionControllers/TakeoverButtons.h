#pragma once
// The session's presenter and microphone controls: the takeover panel (asks to become the
// presenter), the phone's temporary-takeover button (a follower leads for one pano) and the
// microphone button. Their looks are the scene's (the panel's canvas group, the buttons'
// icon images and sprites); these set what the looks show and raise their clicks. Without
// a look set they keep the state only. Main thread only.
#include "engine/Seam.h"
#include <functional>
#include <memory>
#include <string>

#include "Networking/NetStates/NetStateManager.h"
#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"

namespace Networking {

class TakeoverButton : public engine::Component {
 public:
  static inline bool takeoverCapable = false;
  // Refreshes the radial menu's presenter button (the menu fills it).
  static inline engine::Seam<void()> RefreshRadialPresenterButton{"TakeoverButton::RefreshRadialPresenterButton"};
  float alpha = 0;
  bool interactable = false;
  // The session panel holding the takeover control; its alpha and interactability follow
  // alpha and interactable.
  std::shared_ptr<engine::ui::CanvasGroup> _sePanelCanvasGroup;
  // The first MultiTransitionButton under the panel, found at start (none without one).
  std::shared_ptr<engine::Object> _takeoverButton;

  void Start() override;
  void OnDestroy() override;
  void OnNetStateChanged(NetStateType state);
  void Revalidate(bool capable);
  void OnClick();
  static void UpdateTakeoverCapableState(bool capable);
  static std::shared_ptr<TakeoverButton> Registered() { return _instance.lock(); }
  static void Reset() {
    _instance.reset();
    takeoverCapable = false;
    RefreshRadialPresenterButton = nullptr;
  }

 private:
  static inline std::weak_ptr<TakeoverButton> _instance;
  engine::CallbackKey _stateKey, _masterKey;
  void Apply(float a, bool canInteract);
};

class TempTakeoverButton : public engine::Component {
 public:
  engine::Delegate<void()> E_OnButtonClicked;
  bool visible = false;       // its object is active exactly while visible
  bool enabledState = false;  // the enabled sprite: a temporary takeover is on
  std::shared_ptr<engine::ui::Image> _icon;
  std::string _enabledSprite, _disabledSprite;

  static std::shared_ptr<TempTakeoverButton> Find();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Click() { E_OnButtonClicked(); }
  void RefreshTempTakeoverButton();
  void RefreshVisibility();
  void SetVisualState(bool state);
  void Hide() { Show(false); }
  static void Reset() { _instance.reset(); }

 private:
  static inline std::weak_ptr<TempTakeoverButton> _instance;
  engine::CallbackKey _stateKey;
  void Show(bool on);
};

class VoIPButton : public engine::Component {
 public:
  static inline engine::Delegate<void()> E_OnButtonClicked;
  bool shown = false;  // its object is active exactly while shown (in a room)
  bool enabledSprite = false;
  std::shared_ptr<engine::ui::Image> _icon;
  std::string _enabledSprite, _disabledSprite;

  void Start() override;
  void OnDestroy() override;
  void Click() { E_OnButtonClicked(); }
  void OnNetStateChanged(NetStateType state);
  void SetVisualState(bool on);
  static void Reset() { E_OnButtonClicked.Clear(); }

 private:
  engine::CallbackKey _stateKey, _voipKey;
};

}  // namespace Networking
