/*
 * Gives each input test a freshly reset world and a way to advance it by hand. SetUp clears the
 * static state, builds the event system, canvas and manager, and runs one frame; TearDown clears
 * the statics again so that nothing leaks into the next test. Nothing moves between calls to Step,
 * so a test queues pointer input or changes a static and then steps to see the effect. Record
 * turns the manager's callbacks into one ordered list of strings, which lets a test compare a
 * whole touch, order and hold times included, in a single expectation.
 */
#pragma once
// A stepped engine with the platform's input phase, an event system with the flat-mode and
// VR-mode modules and the input manager, and a screen canvas to put targets on. Frames
// are 0.125 s (exact in binary, so hold times add up exactly).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/Engine.h"
#include "engine/Layers.h"
#include "engine/Screen.h"
#include "engine/platform/Frame.h"
#include "engine/platform/Input.h"
#include "engine/platform/ScriptPlayer.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "input/InputManagement/CustomInputModule.h"
#include "input/InputManagement/HaxInputModule.h"
#include "input/InputManagement/InputManager.h"
#include "input/InputManagement/LumoraInputModule.h"
#include "input/InputManagement/PointerGraphicRaycaster.h"
#include "input/InputManagement/StateManager.h"
#include "input/InputManagement/LaserPointer.h"
#include "input/camera/CameraController.h"
#include "input/camera/SE_Thresholds.h"
#include "input/camera/Swipe.h"
#include "engine/platform/Sensors.h"
#include "foundation/Settings/SettingsManager.h"

namespace inputtest {

using Varnok::InputType;
using Varnok::StateManager;
using Varnok::InputManagement::InputManager;

// Statics outlive a test because the tests of a binary can share one process. A module that gains
// static state needs its reset in this list, or one test's values show up in the next.
inline void ResetInputWorld() {
  engine::Engine::Get().Reset();
  engine::Input::Reset();
  engine::platform::ScriptPlayer::SetCurrent(nullptr);
  StateManager::Reset();
  InputManager::ResetStatics();
  Varnok::HaxInputModule::ResetStatics();
  Varnok::LumoraInputModule::ResetStatics();
  Varnok::PointerGraphicRaycaster::ResetStatics();
  Varnok::CustomInputModule::ResetStatics();
  Varnok::InputManagement::LaserPointer::ResetStatics();
  Varnok::CameraController::ResetStatics();
  Varnok::SE_Thresholds::ResetStatics();
  Varnok::CharacterControl::Swipe::ResetStatics();
  engine::Sensors::Reset();
}

class InputTest : public ::testing::Test {
 protected:
  static constexpr double kDt = 0.125;

  void SetUp() override {
    ResetInputWorld();
    engine::Screen::SetSize(400, 400);
    engine::platform::Frame::Install();
    auto es = engine::Object::Create("EventSystem");
    es->AddComponent<engine::ui::EventSystem>();
    hax = es->AddComponent<Varnok::HaxInputModule>();
    vr = es->AddComponent<Varnok::LumoraInputModule>();
    canvas = engine::Object::Create("Canvas");
    canvas->AddComponent<engine::ui::Canvas>();
    canvas->AddComponent<engine::ui::GraphicRaycaster>();
    engine::ui::RectTransform::Of(canvas)->Stretch();
    auto managerObject = engine::Object::Create("InputManager");
    // Kept inactive while the two module references are assigned, so that the manager is activated
    // with both already in place.
    managerObject->SetActive(false);
    manager = managerObject->AddComponent<InputManager>();
    manager->_haxInputModule = hax;
    manager->_cbdVRInputModule = vr;
    managerObject->SetActive(true);
    Step();
  }
  void TearDown() override {
    engine::platform::Frame::Uninstall();
    ResetInputWorld();
  }

  static void Step(int frames = 1) {
    // The input queued before a call is there for the first of these frames; the later ones see
    // the pointer unchanged.
    for (int i = 0; i < frames; ++i) engine::Engine::Get().Step(kDt);
  }

  // A target on the screen canvas, on the named layer.
  std::shared_ptr<engine::Object> Target(const std::string& name, glm::vec2 position, glm::vec2 size,
                                         const std::string& layer = "Default") {
    // The rectangle is in canvas pixels: position {100, 100} with size {100, 100} covers 100 to
    // 200 on both axes, so a pointer at (150, 150) hits it and one at (300, 300) misses.
    auto o = engine::Object::Create(name, canvas);
    o->layer = engine::LayerMask::NameToLayer(layer);
    engine::ui::RectTransform::Of(o)->SetRect(position, size);
    o->AddComponent<engine::ui::Image>();
    return o;
  }

  // Records every input event of the named states as "Begin 0", "Tap 0.5 special 10", ...
  void Record(std::initializer_list<std::string> states = {"Default"}) {
    // State events are filtered by the given states, while detected and released come straight
    // from the manager and are recorded in any state. All go into the same list, so their relative
    // order can be checked too. Layer 0 adds no suffix.
    for (auto type : {InputType::Begin, InputType::Hold, InputType::Tap, InputType::End}) {
      StateManager::SubscribeToStateInputEvent<InputEventArgs>(
          type,
          [this, type](InputEventArgs a) {
            std::string s = Name(type) + " " + Num(a.HoldTime);
            if (a.IsSpecialInput) s += " special";
            if (a.SpecialUILayer) s += " layer " + std::to_string(a.SpecialUILayer);
            events.push_back(s);
          },
          states);
    }
    manager->OnInputDetected += [this] { events.push_back("detected"); };
    manager->OnInputReleased += [this] { events.push_back("released"); };
  }
  static std::string Name(InputType t) {
    switch (t) {
      case InputType::Begin: return "Begin";
      case InputType::Hold: return "Hold";
      case InputType::Tap: return "Tap";
      case InputType::End: return "End";
      default: return "?";
    }
  }
  static std::string Num(float v) {
    char buf[32];
    // %g drops trailing zeros, giving "0", "0.125" and "0.5". Multiples of 0.125 are exact, so the
    // strings can be compared literally.
    std::snprintf(buf, sizeof buf, "%g", v);
    return buf;
  }

  std::shared_ptr<Varnok::HaxInputModule> hax;
  std::shared_ptr<Varnok::LumoraInputModule> vr;
  std::shared_ptr<engine::Object> canvas;
  std::shared_ptr<InputManager> manager;
  std::vector<std::string> events;
};

}  // namespace inputtest
