#include "DevTools/SafeAreaDebug.h"

#include <cstdio>

#include "engine/Rotation.h"
#include "engine/ui/Graphic.h"
#include "foundation/Settings/SettingsManager.h"
#include "input/camera/Swipe.h"

namespace Varnok {

namespace {
std::string Flag(const std::shared_ptr<engine::Object>& o) { return o && o->activeSelf() ? "True" : "False"; }
void Show(const std::shared_ptr<engine::ui::Text>& label, const std::string& text) {
  if (label) label->text = text;
}
}  // namespace

std::string SafeAreaDebug::VectorText(const glm::vec3& v) {
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
  return buffer;
}

void SafeAreaDebug::Toggle() {
  if (auto o = gameObject()) o->SetActive(!o->activeSelf());
}

void SafeAreaDebug::Update() {
  if (Player) Show(playerLabel, "Player: " + VectorText(engine::EulerAngles(Player->rotation())));
  if (Head) Show(headLabel, "Head: " + VectorText(engine::EulerAngles(Head->localRotation)));
  if (CenterEye) Show(centerEyeLabel, "CenterEye: " + VectorText(engine::EulerAngles(CenterEye->localRotation)));
  auto settings = SettingsManager::CurrentUserSettings();
  const bool gyro = settings && settings->GyroEnabled();
  Show(swipeLabel, "Swipe: " + CharacterControl::Swipe::Mode + " Gyro: " + (gyro ? "True" : "False"));
  Show(Label_LeftRenderer, "Left: " + Flag(LeftRndererObject));
  Show(Label_LeftDepthRenderer,
       "Depth Left: " + Flag(LeftDepthRndererObject) + " Left2: " + Flag(LeftDepthRndererObject2));
  Show(Label_RightRenderer, "Right: " + Flag(RightRndererObject));
  Show(Label_RightDepthRenderer,
       "Depth Right: " + Flag(RightDepthRndererObject) + " Right2: " + Flag(RightDepthRndererObject2));
}

}  // namespace Varnok
