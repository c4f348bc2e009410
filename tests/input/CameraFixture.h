#pragma once
// The input fixture with the camera rig of the viewer scene under it, user and developer
// settings in a temporary data folder, and helpers to drag and to read the view.
#include "InputFixture.h"

#include "engine/Platform.h"
#include "engine/Rotation.h"
#include "engine/render/Camera.h"
#include "input/camera/CameraRig.h"
#include "support/TempDir.h"

namespace inputtest {

class CameraTest : public InputTest {
 protected:
  void SetUp() override {
    engine::platform::SetPersistentDataPath(temp.path());
    Varnok::SettingsManager::SetCurrentUserSettings(std::make_shared<Varnok::UserSettings>());
    Varnok::SettingsManager::SetCurrentDevSettings(std::make_shared<Varnok::DevSettings>());
    InputTest::SetUp();
  }
  void TearDown() override {
    InputTest::TearDown();
    Varnok::SettingsManager::SetCurrentUserSettings(std::make_shared<Varnok::UserSettings>());
  }
  void BuildRig() {
    rig = Varnok::CameraRig::Build(nullptr, vr);
    Step();
  }
  // Pointer down at `from`, then one move of `step` pixels per frame, `frames` times; held.
  void Drag(glm::vec2 from, glm::vec2 step, int frames) {
    engine::Input::QueuePointerDown(from);
    Step();
    glm::vec2 p = from;
    for (int i = 0; i < frames; ++i) {
      p += step;
      engine::Input::QueuePointerMove(p);
      Step();
    }
    last = p;
  }
  void Release() {
    engine::Input::QueuePointerUp(last);
    Step();
  }
  glm::vec3 RigEuler() const { return engine::EulerAngles(rig.root->localRotation); }
  glm::vec3 View() const { return rig.centerEye->gameObject()->forward(); }
  static float Signed(float degrees) { return degrees > 180 ? degrees - 360 : degrees; }

  testsupport::TempDir temp;
  Varnok::CameraRig rig;
  glm::vec2 last{0.0f};
};

}  // namespace inputtest
