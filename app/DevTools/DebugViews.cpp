#include "DevTools/DebugViews.h"

#include <cstdio>

#include <glm/gtc/quaternion.hpp>

#include "DevMode/GyroTrackingSetupForTesting.h"
#include "DevMode/ResourceServices.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/platform/Input.h"
#include "engine/render/Camera.h"
#include "engine/ui/Physics.h"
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

void DebugBandit::Awake() {
  if (!_label) _label = GetComponent<engine::ui::Text>();
}

float DebugBandit::Yaw(const glm::quat& rotation) {
  const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
  const float yaw = glm::degrees(std::atan2(f.x, f.z));
  return yaw < 0 ? yaw + 360 : yaw;
}

void DebugBandit::Update() {
  if (!_label) return;
  auto yaw = [](const std::shared_ptr<engine::Object>& o) { return o ? Yaw(o->localRotation) : 0.0f; };
  char text[256];
  std::snprintf(text, sizeof text, "HP: %g\nCR: %g\nTS: %g\nCE: %g\nF: %g\n", yaw(_headPositioner), yaw(_cameraRotator),
                yaw(_trackingSpace), yaw(_centerEye), _centerEye ? Yaw(_centerEye->rotation()) : 0.0f);
  _label->text = text;
}

void DebugBandit::OnPlayerConnected(int playerId, float viewCorrection) {
  _playersWithViewCorrection[playerId] = viewCorrection;
  RewritePlayers();
}

void DebugBandit::OnPlayerDisconnected(int playerId) {
  _playersWithViewCorrection.erase(playerId);
  RewritePlayers();
}

void DebugBandit::RewritePlayers() {
  if (!_playersLabel) return;
  std::string text;
  for (auto& [player, correction] : _playersWithViewCorrection) {
    char line[64];
    std::snprintf(line, sizeof line, "player #%d::[%g]\n", player, correction);
    text += line;
  }
  _playersLabel->text = text;
}

void RaycaterDebug::Update() {
  auto camera = engine::render::Camera::main();
  if (!camera) return;
  const glm::vec2 pointer = engine::Input::mousePosition();
  (void)engine::ui::Physics::Raycast(
      camera->ScreenPointToRay({pointer.x, static_cast<float>(engine::Screen::height()) - pointer.y}), 1000,
      engine::ui::Physics::kAllLayers);
}

void ResTest::Start() {
  RetrieveResourceRequest request(Resource(kTexturePath, ResourceType::ModelData));
  request.SetResourceStoragePathModifier(kModifier);
  LocalResourceRetriever().GetResource(request);
}

std::string DebugSpam::Line() {
  const engine::Rect a = engine::Screen::safeArea();
  const char* orientation = "Unknown";
  switch (engine::Screen::orientation()) {
    case engine::ScreenOrientation::Portrait: orientation = "Portrait"; break;
    case engine::ScreenOrientation::PortraitUpsideDown: orientation = "PortraitUpsideDown"; break;
    case engine::ScreenOrientation::LandscapeLeft: orientation = "LandscapeLeft"; break;
    case engine::ScreenOrientation::LandscapeRight: orientation = "LandscapeRight"; break;
    case engine::ScreenOrientation::AutoRotation: orientation = "AutoRotation"; break;
    case engine::ScreenOrientation::Unknown: break;
  }
  char rect[160];
  std::snprintf(rect, sizeof rect, "(x:%.2f, y:%.2f, width:%.2f, height:%.2f)", a.x, a.y, a.width, a.height);
  return std::string("SArea: ") + rect + " " + orientation;
}

void DebugSpam::Update() { engine::Log::Info(Line()); }

void RuntimeTester::Update() {
  gameObject()->SetPosition(Vector3Extensions::CylindricalToCartesian({Longitude, Latitude, 1}));
}

}  // namespace Varnok
