#pragma once
// Per-graphic selection-state effects of a multi-transition button: a sprite swap, a colour
// swap or tint, and an animator trigger, run in that order on every state change. States
// are indexed by engine::ui::SelectionState (Normal 0 .. Disabled 4). The colour tween and
// tint cross-fade use scaled time and stop when the graphic goes away. Main thread only.
#include <array>
#include <memory>
#include <string>
#include <vector>

#include "engine/Math.h"
#include "engine/ui/Animator.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Tween.h"

namespace Varnok {

enum Transitions : int { Transitions_Color = 1, Transitions_SpriteSwap = 2, Transitions_Animation = 4 };
enum ColorTransitions : int { ColorTransitions_Tint = 1, ColorTransitions_Swap = 2 };

struct TransitionColor {
  int Transitions = 0;  // ColorTransitions flags
  engine::Color TintColor{1, 1, 1, 1};
  engine::Color SwapColor{1, 1, 1, 1};
};

// The engine's colour equality: squared RGBA distance below 1e-10.
bool ColorsEqual(const engine::Color& a, const engine::Color& b);

class GraphicTransition {
 public:
  std::shared_ptr<engine::ui::Graphic> Graphic;
  std::shared_ptr<engine::ui::Animator> Animator;
  int Transitions = 0;
  float ColorTintTime = 0.1f;
  float ColorSwapTime = 0.1f;
  std::array<std::string, 5> AnimationTriggers{"Normal", "Highlighted", "Pressed", "Selected", "Disabled"};
  // One entry per state; fewer entries leave the later states without a colour effect.
  std::vector<TransitionColor> ColorTransitions;
  // One sprite per state; an empty slot means no swap for that state.
  std::vector<std::string> Sprites;

  bool UseColorTransition() const { return Transitions & Transitions_Color; }
  bool UseSpriteSwap() const { return Transitions & Transitions_SpriteSwap; }
  bool UseAnimation() const { return Transitions & Transitions_Animation; }

  void SetState(int selectionState);

  engine::Color baseColor() const { return m_baseColor; }

 private:
  engine::Color m_baseColor{1, 1, 1, 1};
  bool m_isInitialized = false;
  std::shared_ptr<engine::ui::Tween> colorTween_, tintTween_;
};

// Tweens a colour field of `graphic` to `target` over `seconds` (scaled time, alpha
// included); a running tween of the same slot is replaced. Zero seconds sets it at once.
std::shared_ptr<engine::ui::Tween> TweenColor(const std::shared_ptr<engine::ui::Graphic>& graphic,
                                              engine::Color engine::ui::Graphic::*field, engine::Color target,
                                              float seconds, std::shared_ptr<engine::ui::Tween> previous);

}  // namespace Varnok
