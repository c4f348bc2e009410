#include "DevTools/DebugViews.h"

#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "DevMode/GyroTrackingSetupForTesting.h"
#include "engine/Log.h"
#include "foundation/Extensions/Extensions.h"

namespace Varnok {

void ActivationChecker::OnEnable() { engine::Log::Error("Enabled"); }

void ActivationChecker::OnDisable() {
  auto o = gameObject();
  engine::Log::Error(o && o->activeSelf() ? "Game Object disabled" : "Script deactivated");
}

void CameraRotationDebuger::Update() {
  if (GyroTrackingSetupForTesting::TestMode) gameObject()->localRotation = glm::quat(1, 0, 0, 0);
  SetEnabled(false);
}

std::string CameraRotationDebug::Format(const std::shared_ptr<engine::Object>& t) {
  if (!t) return {};
  const glm::quat q = t->localRotation;
  char line[64];
  std::snprintf(line, sizeof line, "x: %10.5g, y: %10.5g, z: %10.5g", q.x, q.y, q.z);
  return line;
}

void CameraRotationDebug::Update() {
  if (label1) label1->text = Format(t1);
  if (label2) label2->text = Format(t2);
  if (label3) label3->text = Format(t3);
}

void RuntimeTester::Update() {
  gameObject()->SetPosition(Vector3Extensions::CylindricalToCartesian({Longitude, Latitude, 1}));
}

}  // namespace Varnok
