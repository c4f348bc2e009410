#include "DevTools/SafeAreaDebug.h"

#include <cmath>
#include <cstdio>

#include "engine/Rotation.h"
#include "engine/ui/Button.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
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
  // Values that print as zero read "0.00", not "-0.00".
  auto shown = [](float f) { return std::abs(f) < 0.005f ? 0.0 : static_cast<double>(f); };
  char buffer[96];
  std::snprintf(buffer, sizeof buffer, "(%.2f, %.2f, %.2f)", shown(v.x), shown(v.y), shown(v.z));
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

std::shared_ptr<SafeAreaDebug> SafeAreaDebug::BuildView(const std::shared_ptr<engine::Object>& canvas,
                                                        const std::shared_ptr<engine::Object>& buttonParent) {
  namespace ui = engine::ui;
  auto box = [](const std::string& name, const std::shared_ptr<engine::Object>& parent, float y, float w, float h) {
    auto o = engine::Object::Create(name, parent);
    auto rt = o->AddComponent<ui::RectTransform>();
    rt->anchorMin = rt->anchorMax = {0, 0};
    rt->offsetMin = {10, y};
    rt->offsetMax = {10 + w, y + h};
    return o;
  };
  auto panel = box("SafeAreaDebug", canvas, 420, 400, 8 * 26 + 10);
  panel->AddComponent<ui::Image>()->color = {0, 0, 0, 0.7f};
  auto view = panel->AddComponent<SafeAreaDebug>();
  std::shared_ptr<ui::Text>* labels[] = {&view->playerLabel,        &view->headLabel,
                                         &view->centerEyeLabel,     &view->swipeLabel,
                                         &view->Label_LeftRenderer, &view->Label_LeftDepthRenderer,
                                         &view->Label_RightRenderer, &view->Label_RightDepthRenderer};
  for (int i = 0; i < 8; ++i) {
    auto text = box("SafeAreaDebugLabel" + std::to_string(i), panel, 5.0f + 26.0f * i, 380, 24)->AddComponent<ui::Text>();
    text->fontSize = 16;
    text->raycastTarget = false;
    *labels[i] = text;
  }
  panel->SetActive(false);
  if (buttonParent) {
    auto o = box("SafeAreaDebugButton", buttonParent, 560, 160, 38);
    o->AddComponent<ui::Image>()->color = {0.20f, 0.46f, 0.85f, 1};
    auto caption = engine::Object::Create("SafeAreaDebugButtonLabel", o);
    caption->AddComponent<ui::RectTransform>()->Stretch();
    auto text = caption->AddComponent<ui::Text>();
    text->text = "Debug view";
    text->fontSize = 18;
    text->raycastTarget = false;
    o->AddComponent<ui::Button>()->onClick += [weak = std::weak_ptr<SafeAreaDebug>(view)] {
      if (auto v = weak.lock(); engine::IsAlive(v)) v->Toggle();
    };
  }
  return view;
}

}  // namespace Varnok
