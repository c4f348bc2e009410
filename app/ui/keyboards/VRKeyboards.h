#pragma once
// The in-world keyboards: keys are VRButtons that report their key code through their
// VRButtonsGroup. A one-character code is an alphanumeric key, longer ones are named keys
// ("submit", "del"). CallKeyDown upper-cases one-character keys in upper-case mode and runs
// the handlers stored under the key code, then the every-key handlers. Key codes are stored
// lower-cased and looked up lower-cased, so a handler for a letter runs in either case.
// Show and Hide fade the canvas group over 0.5 s; a call during a running show or hide is
// dropped. In phone VR mode Show places the keyboard one unit ahead of the camera on the
// horizontal plane, 0.5 below eye height in the splash scene and 0.25 in the viewer scene.
// Both keyboards hide on a pano selection and when the input state returns to "Default".
// Main thread only.
#include "engine/Seam.h"
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/Object.h"
#include "engine/render/Camera.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

namespace Varnok {

class VRKeyboardController;
class VRNumericKeyboardController;

class VRButtonsGroup : public engine::Component {
 public:
  std::shared_ptr<VRKeyboardController> VRKeyboard;
  std::shared_ptr<VRNumericKeyboardController> VRNumericKeyboard;
  int GroupId = 0;
};

class VRButton : public engine::ui::Button {
 public:
  std::string KeyCode;
  std::shared_ptr<engine::ui::Text> TextComponent;
  std::shared_ptr<VRButtonsGroup> ButtonsGroup;

  void OnButtonClick();
  void Awake() override;
};

// What both in-world keyboards share.
class VRKeyboardBase : public engine::Component {
 public:
  static constexpr float _depth = 1;
  static constexpr float _yOffset = -0.25f;

  std::shared_ptr<engine::ui::CanvasGroup> _canvasGroup;
  std::shared_ptr<engine::ui::Button> SubmitButton;
  std::vector<std::shared_ptr<VRButton>> Numerics, Specials;
  bool IsUpperCase = false;

  void SubscribeToAlphanumericKeyDown(std::function<void(const std::string&)> onKeyDown);
  void SubscribeToAnyKeyDown(std::function<void(const std::string&)> onKeyDown);
  void SubscribeToKeyDown(const std::string& keyCode, std::function<void()> onKeyDown);
  virtual void CallKeyDown(std::string keyCode);
  void Show();
  void Hide() { Hide(0, nullptr); }
  void Hide(float delay, std::function<void()> onHidden);
  void Toggle();
  bool IsInTransition() const { return isInTransition_; }
  static bool IsAlphanumericKey(const std::string& keyCode) { return keyCode.size() == 1; }

  // Hides the keyboard on every pano selection; filled by the viewer library.
  static inline engine::Seam<void(std::function<void()>)> SubscribeToPanoSelection{"VRKeyboardBase::SubscribeToPanoSelection"};

  void Start() override;

 protected:
  // The camera that places it in VR mode.
  virtual std::shared_ptr<engine::render::Camera> PlacementCamera() const { return engine::render::Camera::main(); }
  void Deliver(const std::string& keyCode);

 private:
  void Place();
  static engine::Routine HideAfter(std::weak_ptr<VRKeyboardBase> self, float delay, std::function<void()> onHidden);
  std::map<std::string, std::vector<std::function<void()>>> _keyPressedEvents;
  std::vector<std::function<void(const std::string&)>> _keyPressed;
  bool isInTransition_ = false;
  std::shared_ptr<engine::ui::Tween> tween_;
};

// The text keyboard placed in a scene; registers itself as Instance when created.
class VRKeyboardController : public VRKeyboardBase {
 public:
  static constexpr const char* NonVRKeyboardTemplatePath = "Keyboards/NonVRKeyboard";
  static constexpr const char* FlatVRKeyboardTemplatePath = "Keyboards/FlatVRKeyboard";
  static constexpr const char* CurvedVRKeyboardTemplatePath = "Keyboards/CurvedVRKeyboard";
  static inline bool isCurved = false;

  std::shared_ptr<engine::render::Camera> eventCamera;
  bool usesCurveUI = false;
  std::shared_ptr<VRKeyboardController> CBDKeyboard;
  std::shared_ptr<engine::ui::Text> CodeText;
  std::vector<std::shared_ptr<VRButton>> Literals;

  static std::shared_ptr<VRKeyboardController> Instance();
  void Initialize();
  void LockInput() { inputLock = true; }
  void UnlockInput() { inputLock = false; }
  void ClearInputField() {}
  void CallKeyDown(std::string keyCode) override;
  static void Reset() { _instance.reset(); }

  void Awake() override;
  void Start() override;

 protected:
  std::shared_ptr<engine::render::Camera> PlacementCamera() const override;

 private:
  static inline std::weak_ptr<VRKeyboardController> _instance;
  bool inputLock = false;
};

// The numeric keyboard, made from its template on first use (chosen by VR mode and scene);
// also fed by the physical digit keys while shown.
class VRNumericKeyboardController : public VRKeyboardBase {
 public:
  static constexpr const char* NonVRKeyboardTemplatePath = "Keyboards/NonVRNumericKeyboard";
  static constexpr const char* FlatVRKeyboardTemplatePath = "Keyboards/FlatVRKeyboard";
  static constexpr const char* CurvedVRKeyboardTemplatePath = "Keyboards/CurvedNumericVRKeyboard";
  static inline bool IsEditorHost = false;

  std::shared_ptr<engine::ui::Text> NumberText;

  // The live keyboard, made when there is none. None (logged) when its template is missing
  // or has no numeric keyboard.
  static std::shared_ptr<VRNumericKeyboardController> Instance();
  static const char* TemplatePath();
  static void Reset() {
    _instance.reset();
    IsEditorHost = false;
  }

  void Update() override;

 private:
  static inline std::weak_ptr<VRNumericKeyboardController> _instance;
};

}  // namespace Varnok
