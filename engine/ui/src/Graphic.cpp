#include "engine/ui/Graphic.h"

#include "engine/ui/Canvas.h"

namespace engine::ui {

float Graphic::EffectiveAlpha() const { return color.a * EffectiveGroupState(gameObject()).alpha; }

}  // namespace engine::ui
