#pragma once
// The input spine of the viewer scene. Once per frame (Update) it reads the raycast that
// the active pointer module stored last, classifies the target (layer "UI", the special
// drag layers, "TransparentSpot", tag "NonInteractiveUI"), turns touch 0 into Begin, Hold,
// Tap and End and hands them to the current named state (StateManager). A touch that
// begins over "UI" starts nothing: the UI event system handles it. While an input runs a
// Hold goes out every frame; it ends when touch 0 ends (Tap first when held at most
// TapTimeTreshold), and also when the touch was cancelled or is gone after a freeze (End
// without Tap), so no input is left holding forever. While frozen (forceDisable, or the app
// without focus) no event goes out and no target is reported.
//
// Refresh() enables exactly one module: LumoraInputModule in phone VR mode (CBD_VRMode),
// HaxInputModule otherwise. After the input events the back key (BackButton) is processed,
// also not while frozen. Main thread only; one per viewer scene.
#include <glm/glm.hpp>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "foundation/singletons/SingletonBasis.h"
#include "input/InputManagement/CbdVRMode.h"
#include "input/InputManagement/InputEventArgs.h"
#include "input/InputManagement/VirtualButtonController.h"

namespace Varnok {
class HaxInputModule;
class LumoraInputModule;
}  // namespace Varnok

namespace Varnok::InputManagement {

enum class MoveDirection { Left = 0, Up = 1, Right = 2, Down = 3, None = 4 };

class InputManager : public MonoSingleton<InputManager> {
 public:
  engine::Delegate<void()> OnInputDetected;
  engine::Delegate<void()> OnInputReleased;
  float TapTimeTreshold = 0.5f;
  bool ignoreInput = false;
  static inline bool forceDisable = false;
  static inline bool& CBD_VRMode = CbdVRMode::On;
  static inline engine::Delegate<void(MoveDirection)> E_Swiped;

  bool IsOverUI = false;
  bool IsOverSpecialUI = false;
  std::shared_ptr<engine::Object> SelectedObject;
  float Distance = 0;
  glm::vec3 Normal{0.0f};
  int SpecialUILayer = 0;
  bool IsOverNonInteractiveUI = false;
  bool SwipeOnTransparentSpotEnabled = false;
  bool IsOverTransparentSpot = false;

  // The back key, processed after the input events of each frame that is not frozen.
  std::shared_ptr<BackButtonController> BackButton;

  // Set in the scene: the two modules on the event system's object.
  std::shared_ptr<HaxInputModule> _haxInputModule;
  std::shared_ptr<LumoraInputModule> _cbdVRInputModule;

  bool HandlesSubmitClick() const { return IsOverUI || IsOverSpecialUI || IsOverNonInteractiveUI; }
  bool IsOverSomething() const { return IsOverUI || IsOverSpecialUI || IsOverTransparentSpot; }
  static bool inputBegan();
  static bool inputEnd();
  static bool inputButtonState();
  bool isDuringInput() const { return _isDuringInput; }
  float inputHoldTime() const { return _inputHoldTime; }

  void Refresh();
  void SetCBDUseCenterPointer(bool use);
  void ManualInputStart();
  void ResetInputState();
  static void HandleSwipe(glm::vec2 swipe);
  static void HandleGestureSwipe(MoveDirection direction);
  void HandleHTCSwipe(MoveDirection) {}
  void HandleTouchSwipe() {}
  void HandleThumbstickSwipe() {}

  void Update() override;
  void OnApplicationFocus(bool focused) override { ignoreInput = !focused; }

  // Statics back to their start values (tests, and each new viewer scene's first frame).
  static void ResetStatics();

 protected:
  void InitializeInstance() override;

 private:
  void TestIfIsPointerOverUI();
  void HandleInputStarted();
  void HandleInputHeld();
  void HandleInputFinished();

  float _inputHoldTime = 0;
  bool _isDuringInput = false;
  bool _manualInputStart = false;
  int _uiLayerId = 5;
};

}  // namespace Varnok::InputManagement
