/*
 * Holds the building blocks the scene panels are made of: canvases, laid-out nodes, images,
 * labels, buttons and the window fade. Node is the base, and the other layout helpers go through
 * it, so one rule for anchors and offsets applies throughout.
 */
#include "scenes/SceneParts.h"

#include "engine/Layers.h"
#include "engine/ui/Animator.h"
#include "ui/widgets/AnimatedWindow.h"
#include "ui/widgets/AnimationEvent.h"

namespace scenes {

const std::map<std::string, IconPair> kSessionIcons{
    {"mic", {"Icons/Session/micOn", "Icons/Session/micOff", "Icons/Session/micOff"}},
    {"presenter", {"Icons/Session/presenterOn", "Icons/Session/presenterOff", "Icons/Session/presenterOn"}},
};

// An icon that looks the same in every state repeats its name, so readers can take any field
// without checking for an empty one.
const std::map<std::string, IconPair> kMenuIcons{
    {"gyro", {"Icons/Menu/gyro", "Icons/Menu/gyro", "Icons/Menu/gyro"}},
    {"sound", {"Icons/Menu/soundOn", "Icons/Menu/soundOff", "Icons/Menu/soundOn"}},
    {"floorplan", {"Icons/Menu/floorplan", "Icons/Menu/floorplan", "Icons/Menu/floorplan"}},
    {"va", {"Icons/Menu/voice", "Icons/Menu/voice", "Icons/Menu/voice"}},
    {"menutoggle", {"Icons/Menu/menu", "Icons/Menu/menu", "Icons/Menu/menu"}},
};

// Expand keeps the canvas at least 540 by 960 units in both directions, so layouts that fit this
// size fit every screen. A 1080 by 2400 screen is scaled by 2, the smaller ratio, and gives 540 by
// 1200 units.
void AddPhoneScaler(const std::shared_ptr<Object>& canvas) {
  auto scaler = canvas->AddComponent<ui::CanvasScaler>();
  scaler->uiScaleMode = ui::CanvasScaler::ScaleMode::ScaleWithScreenSize;
  scaler->referenceResolution = {540, 960};
  scaler->screenMatchMode = ui::CanvasScaler::ScreenMatchMode::Expand;
}

// A world-space canvas: `scale` world units per pixel of its rects.
std::shared_ptr<Object> WorldCanvas(const std::string& name, float scale, int sortingOrder) {
  auto o = Object::Create(name);
  o->layer = engine::LayerMask::NameToLayer("UI");
  // With a scale of 0.001 a rect 800 pixels wide measures 0.8 world units.
  o->localScale = glm::vec3(scale);
  auto canvas = o->AddComponent<ui::Canvas>();
  canvas->renderMode = ui::RenderMode::WorldSpace;
  canvas->sortingOrder = sortingOrder;
  return o;
}

// An object under `parent` laid out in its parent's rect: anchors (fractions) and offsets.
std::shared_ptr<Object> Node(const std::string& name, const std::shared_ptr<Object>& parent, glm::vec2 anchorMin,
                             glm::vec2 anchorMax, glm::vec2 offsetMin, glm::vec2 offsetMax) {
  auto o = Object::Create(name, parent);
  auto rt = o->AddComponent<ui::RectTransform>();
  // An edge lies at anchor times parent size plus offset, with y counted from the top. In a parent
  // 540 wide, anchors of 0.5 with offsets -150 and 150 give 120 to 420; an anchor of 1 with offset
  // -30 gives 510.
  rt->anchorMin = anchorMin;
  rt->anchorMax = anchorMax;
  rt->offsetMin = offsetMin;
  rt->offsetMax = offsetMax;
  return o;
}

// A null parent makes a root object, which is how the screen canvases are created.
std::shared_ptr<Object> FullScreen(const std::string& name, const std::shared_ptr<Object>& parent) {
  return Node(name, parent, {0, 0}, {1, 1});
}

std::shared_ptr<ui::Image> AddImage(const std::shared_ptr<Object>& o, Color color, bool raycastTarget) {
  auto image = o->AddComponent<ui::Image>();
  image->color = color;
  // Pass false for decoration lying on a control, so that taps reach the control's own image.
  image->raycastTarget = raycastTarget;
  return image;
}

std::shared_ptr<ui::Text> AddLabel(const std::shared_ptr<Object>& parent, const std::string& text, int fontSize) {
  // The text gets a child object of its own that fills the parent, named after it. It never takes
  // raycasts, so a caption does not block its button.
  auto o = FullScreen(parent->name() + "Label", parent);
  auto label = o->AddComponent<ui::Text>();
  label->text = text;
  label->fontSize = fontSize;
  label->color = kWhite;
  label->raycastTarget = false;
  return label;
}

// A button centred horizontally, `top` pixels below the top of its parent.
std::shared_ptr<ui::Button> AddButton(const std::string& name, const std::shared_ptr<Object>& parent, float top,
                                      const std::string& label) {
  // Always 300 by 72: a `top` of 90 covers 90 to 162, so stacked buttons need tops more than 72
  // apart. Callers wanting another width change the offsets afterwards.
  auto o = Node(name, parent, {0.5f, 0}, {0.5f, 0}, {-150, top}, {150, top + 72});
  AddImage(o, kButton);
  AddLabel(o, label);
  return o->AddComponent<ui::Button>();
}

// The animation of a window opened, closed and hidden by triggers: a short fade of its
// canvas group; the closing and hiding fades report their end through the "close" relay.
void AddWindowAnimation(const std::shared_ptr<Object>& window) {
  auto animator = window->AddComponent<ui::Animator>();
  // The starting state has no clip, so the window's alpha stays as its builder set it until a
  // trigger fires.
  animator->AddState("Closed");
  animator->AddTransition("", "open", "Opened");
  animator->AddTransition("", "close", "Closing");
  animator->AddTransition("", "hide", "Hiding");
  auto relay = window->AddComponent<Varnok::AnimationEvent>();
  auto clips = window->AddComponent<Varnok::WindowAnimation>();
  // A weak pointer, so the clips do not own the relay they report to.
  auto reportEnd = [weak = std::weak_ptr<Varnok::AnimationEvent>(relay)] {
    if (auto r = weak.lock(); engine::IsAlive(r)) r->RunEvent("close");
  };
  // The clip names must match the states the triggers lead to. Opening fades to 1 and reports
  // nothing at its end.
  clips->SetClip("Opened", {1, 0.25f, nullptr});
  // Closing and hiding both fade to 0 and raise the same "close" event, so a listener cannot tell
  // from the event which of the two ran.
  clips->SetClip("Closing", {0, 0.25f, reportEnd});
  clips->SetClip("Hiding", {0, 0.25f, reportEnd});
}

}  // namespace scenes
