#pragma once
// Animates float properties of materials over engine time: a fade up to 1 or down to 0,
// and the depth-map change that cross-fades two sphere pairs while displacing them and
// moving the player. Each call starts its own routine on the routine host; the first step
// runs inside the call, so a property already at its end value, or a duration of 0 or
// less, finishes (callback included) before the call returns. Linear in Time::time();
// nothing cancels a routine. Main thread only.
#include <functional>
#include <memory>
#include <vector>

#include "engine/Object.h"
#include "engine/render/Material.h"

namespace Varnok::Pano {

class MaterialFaderV2 {
 public:
  using MaterialRef = std::shared_ptr<engine::render::Material>;
  using Materials = std::vector<MaterialRef>;

  static void FadeInWithDuration(const MaterialRef& material, int propID, float fadingDuration,
                                 std::function<void()> e_onFaded = nullptr);
  static void FadeInWithDuration(const Materials& materials, int propID, float fadingDuration,
                                 std::function<void()> e_onFaded = nullptr);
  static void FadeOutWithDuration(const MaterialRef& material, int propID, float fadingDuration,
                                  std::function<void()> e_onFaded = nullptr);
  static void FadeOutWithDuration(const Materials& materials, int propID, float fadingDuration,
                                  std::function<void()> e_onFaded = nullptr);

  // The current pair fades from its alpha to 0 while its displacement grows to
  // `displacement`; the next pair's alpha is the complement and its displacement shrinks to
  // 0; the player glides to the target. A player already at the target makes it a plain
  // cross-fade. The current pair draws over the next (queue 3001 over 3000) meanwhile.
  static void MoveToNextDepthmapPano(MaterialRef currentMaterial, MaterialRef currentMaterialRight,
                                     MaterialRef nextMaterial, MaterialRef nextMaterialRight, int alphaPropID,
                                     int displacementPropID, float displacement, float targetX, float targetY,
                                     float targetZ, std::shared_ptr<engine::Object> player, float fadingDuration,
                                     std::function<void()> e_onFaded = nullptr);
};

}  // namespace Varnok::Pano
