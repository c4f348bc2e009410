#pragma once
// The session's presenter and microphone controls: the takeover panel (asks to become the
// presenter), the phone's temporary-takeover button (a follower leads for one pano) and the
// microphone button. Their looks are the scene's; these keep what they show and raise
// their clicks. Main thread only.
#include "engine/Seam.h"
#include <functional>
#include <memory>

#include "Networking/NetStates/NetStateManager.h"
#include "engine/Delegate.h"
#include "engine/Object.h"

namespace Networking {

class TakeoverButton : public engine::Component {
 public:
  static inline bool takeoverCapable = false;
  // Refreshes the radial menu's presenter button (the menu fills it).
  static inline engine::Seam<void()> RefreshRadialPresenterButton{"TakeoverButton::RefreshRadialPresenterButton"};
  float alpha = 0;
  bool interactable = false;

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
};

class TempTakeoverButton : public engine::Component {
 public:
  engine::Delegate<void()> E_OnButtonClicked;
  bool visible = false;
  bool enabledState = false;  // the enabled sprite: a temporary takeover is on

  static std::shared_ptr<TempTakeoverButton> Find();
  void Awake() override;
  void Start() override;
  void OnDestroy() override;
  void Click() { E_OnButtonClicked(); }
  void RefreshTempTakeoverButton();
  void RefreshVisibility();
  void SetVisualState(bool state) { enabledState = state; }
  void Hide() { visible = false; }
  static void Reset() { _instance.reset(); }

 private:
  static inline std::weak_ptr<TempTakeoverButton> _instance;
  engine::CallbackKey _stateKey;
};

class VoIPButton : public engine::Component {
 public:
  static inline engine::Delegate<void()> E_OnButtonClicked;
  bool shown = false;
  bool enabledSprite = false;

  void Start() override;
  void OnDestroy() override;
  void Click() { E_OnButtonClicked(); }
  static void Reset() { E_OnButtonClicked.Clear(); }

 private:
  engine::CallbackKey _stateKey, _voipKey;
};

}  // namespace Networking
