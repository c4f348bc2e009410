#pragma once
// The building blocks every screen's builder lays out with: rects in their parent's rect,
// images, labels, buttons and the fades of windows.
#include <map>
#include <memory>
#include <string>

#include <glm/vec2.hpp>

#include "engine/Object.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"

namespace scenes {

using engine::Color;
using engine::Object;
namespace ui = engine::ui;

inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kPanel{0.12f, 0.13f, 0.16f, 0.96f};
inline constexpr Color kButton{0.20f, 0.46f, 0.85f, 1};
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr const char* kSpinnerSprite = "Icons/loading";
// The session commands' icons: enabled and disabled, and the one shown before any state.
struct IconPair {
  const char* enabled;
  const char* disabled;
  const char* initial;
};
extern const std::map<std::string, IconPair> kSessionIcons;
// The burger menu's other commands' icons (assets/Icons/Menu), by command.
extern const std::map<std::string, IconPair> kMenuIcons;

// A screen-space canvas laid out for the phone: its units are those of a 540 x 960 portrait
// screen, scaled so that the whole of it fits any screen (a turned one is wider).
void AddPhoneScaler(const std::shared_ptr<Object>& canvas);
// A world-space canvas: `scale` world units per pixel of its rects.
std::shared_ptr<Object> WorldCanvas(const std::string& name, float scale, int sortingOrder = 0);
// An object under `parent` laid out in its parent's rect: anchors (fractions) and offsets.
std::shared_ptr<Object> Node(const std::string& name, const std::shared_ptr<Object>& parent, glm::vec2 anchorMin,
                             glm::vec2 anchorMax, glm::vec2 offsetMin = {0, 0}, glm::vec2 offsetMax = {0, 0});
std::shared_ptr<Object> FullScreen(const std::string& name, const std::shared_ptr<Object>& parent);
std::shared_ptr<ui::Image> AddImage(const std::shared_ptr<Object>& o, Color color, bool raycastTarget = true);
std::shared_ptr<ui::Text> AddLabel(const std::shared_ptr<Object>& parent, const std::string& text, int fontSize = 28);
// A button centred horizontally, `top` pixels below the top of its parent.
std::shared_ptr<ui::Button> AddButton(const std::string& name, const std::shared_ptr<Object>& parent, float top,
                                      const std::string& label);
// The animation of a window opened, closed and hidden by triggers: a short fade of its
// canvas group; the closing and hiding fades report their end through the "close" relay.
void AddWindowAnimation(const std::shared_ptr<Object>& window);

}  // namespace scenes
