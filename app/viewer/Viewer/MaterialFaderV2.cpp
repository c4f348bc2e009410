/*
 * Runs material animations as coroutines on Coroutiner. The public fades all end in Fade, with an
 * end value of 1 or 0, and the depth-map change runs MoveDepthmap. Both compute each step from the
 * start time and start value instead of adding increments, so uneven frames do not change the
 * total duration. Both also use the material's own property as the loop condition, and call back
 * once after the loop.
 */
#include "viewer/Viewer/MaterialFaderV2.h"

#include <algorithm>
#include <glm/glm.hpp>

#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/render/Shader.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok::Pano {

namespace {

// During a depth-map move the current pair draws over the next one.
constexpr int kBackQueue = engine::render::RenderQueue::Transparent;
constexpr int kFrontQueue = kBackQueue + 1;

// The clamp makes a late frame land exactly on 1. Callers must rule out a duration of 0 first,
// since it is the divisor.
float Fraction(double start, float duration) {
  return std::clamp(static_cast<float>((engine::Time::time() - start) / duration), 0.0f, 1.0f);
}

// Arguments are taken by value because the routine outlives the call that starts it; a reference
// to the caller's temporary list would dangle after the first wait. The first material supplies
// the start value for all: fading in from 0.4 over 2 seconds gives 0.4 + 0.6 * 0.5 = 0.7 after one
// second.
engine::Routine Fade(MaterialFaderV2::Materials materials, int propID, float duration, float end,
                     std::function<void()> onFaded) {
  if (materials.empty()) {
    if (onFaded) onFaded();
    co_return;
  }
  const float start = materials.front()->GetFloat(propID);
  const double startTime = engine::Time::time();
  // The end value also tells the direction: a fade to 1 runs while the value is below it, a fade
  // to 0 while it is above.
  auto shortOfEnd = [&] {
    const float value = materials.front()->GetFloat(propID);
    return end >= 1.0f ? value < end : value > end;
  };
  while (shortOfEnd()) {
    float value = end;
    // Without a positive duration nothing is awaited and the end value is written in a single
    // pass.
    if (duration > 0) {
      co_await engine::NextFrame{};
      value = start + (end - start) * Fraction(startTime, duration);
    }
    for (auto& material : materials) material->SetFloat(propID, value);
  }
  if (onFaded) onFaded();
}

// At a displacement of 20, a start alpha of 1 and a duration of 2 seconds, half a second gives f =
// 0.25: the current pair has alpha 0.75 and displacement 5, the next pair alpha 0.25 and
// displacement 15, and the player has covered a quarter of the way.
engine::Routine MoveDepthmap(MaterialFaderV2::MaterialRef current, MaterialFaderV2::MaterialRef currentRight,
                             MaterialFaderV2::MaterialRef next, MaterialFaderV2::MaterialRef nextRight, int alphaID,
                             int displacementID, float displacement, glm::vec3 target,
                             std::shared_ptr<engine::Object> player, float duration, std::function<void()> onFaded) {
  const float startAlpha = current->GetFloat(alphaID);
  const double startTime = engine::Time::time();
  const glm::vec3 from = player ? player->position() : glm::vec3(0.0f);
  const glm::vec3 offset = target - from;
  // Compares the squared distance, so a player within about 0.00001 units of the target counts as
  // already there and nothing is displaced.
  const float amount = glm::dot(offset, offset) < 9.9999994e-11f ? 0.0f : displacement;
  current->SetRenderQueue(kFrontQueue), currentRight->SetRenderQueue(kFrontQueue);
  next->SetRenderQueue(kBackQueue), nextRight->SetRenderQueue(kBackQueue);
  // If the current pair is already at alpha 0 the loop is skipped: the player is not moved and the
  // next pair's alpha is not written, but the resets and the callback below still run.
  while (current->GetFloat(alphaID) > 0) {
    float f = 1.0f;
    if (duration > 0) {
      co_await engine::NextFrame{};
      f = Fraction(startTime, duration);
    }
    const float alpha = startAlpha * (1.0f - f);
    for (auto* m : {current.get(), currentRight.get()}) m->SetFloat(alphaID, alpha), m->SetFloat(displacementID, f * amount);
    for (auto* m : {next.get(), nextRight.get()})
      m->SetFloat(alphaID, 1.0f - alpha), m->SetFloat(displacementID, amount * (1.0f - f));
    if (player && engine::IsAlive(player)) player->SetPosition(from + offset * f);
  }
  // Clears the displacement even when the loop did not run, and puts the old pair back into the
  // common queue so that it can be drawn behind when it is next filled.
  for (auto* m : {current.get(), currentRight.get(), next.get(), nextRight.get()}) m->SetFloat(displacementID, 0.0f);
  current->SetRenderQueue(kBackQueue), currentRight->SetRenderQueue(kBackQueue);
  if (onFaded) onFaded();
}

}  // namespace

void MaterialFaderV2::FadeInWithDuration(const MaterialRef& material, int propID, float fadingDuration,
                                         std::function<void()> e_onFaded) {
  FadeInWithDuration(Materials{material}, propID, fadingDuration, std::move(e_onFaded));
}

void MaterialFaderV2::FadeInWithDuration(const Materials& materials, int propID, float fadingDuration,
                                         std::function<void()> e_onFaded) {
  Coroutiner::RunCoroutine(Fade(materials, propID, fadingDuration, 1.0f, std::move(e_onFaded)));
}

void MaterialFaderV2::FadeOutWithDuration(const MaterialRef& material, int propID, float fadingDuration,
                                          std::function<void()> e_onFaded) {
  FadeOutWithDuration(Materials{material}, propID, fadingDuration, std::move(e_onFaded));
}

void MaterialFaderV2::FadeOutWithDuration(const Materials& materials, int propID, float fadingDuration,
                                          std::function<void()> e_onFaded) {
  Coroutiner::RunCoroutine(Fade(materials, propID, fadingDuration, 0.0f, std::move(e_onFaded)));
}

void MaterialFaderV2::MoveToNextDepthmapPano(MaterialRef currentMaterial, MaterialRef currentMaterialRight,
                                             MaterialRef nextMaterial, MaterialRef nextMaterialRight, int alphaPropID,
                                             int displacementPropID, float displacement, float targetX, float targetY,
                                             float targetZ, std::shared_ptr<engine::Object> player,
                                             float fadingDuration, std::function<void()> e_onFaded) {
  Coroutiner::RunCoroutine(MoveDepthmap(std::move(currentMaterial), std::move(currentMaterialRight),
                                        std::move(nextMaterial), std::move(nextMaterialRight), alphaPropID,
                                        displacementPropID, displacement, {targetX, targetY, targetZ},
                                        std::move(player), fadingDuration, std::move(e_onFaded)));
}

}  // namespace Varnok::Pano
