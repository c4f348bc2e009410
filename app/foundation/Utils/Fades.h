#pragma once
// Shared fading and moving utilities: a material colour's alpha, an audio source's volume,
// a transform's position; plus objects kept across scene loads and actions called by name
// from animation events. Everything runs on the main thread on the engine's scaled clock
// (Time::time), so a stepped engine steps them.
#include <functional>
#include <glm/glm.hpp>
#include <map>
#include <memory>
#include <string>

#include "engine/Object.h"
#include "engine/Routine.h"
#include "foundation/singletons/SingletonBasis.h"

namespace engine::render {
class Material;
}
namespace engine::audio {
class AudioSource;
}

namespace Varnok {

// Hosts material fades. A fade first tests for its end (alpha at least 1 fading in, at most
// 0 fading out: the action is called and the fade stops), else sets the colour to
// initial + (target - initial) * t on all channels and waits a frame. Speed-based:
// t = fadingSpeed * elapsed / 2; timed: t = elapsed / duration; t clamped to 0..1.
class MaterialFader : public MonoSingleton<MaterialFader> {
 public:
  using Material = std::shared_ptr<engine::render::Material>;
  void FadeIn(Material material, float fadingSpeed, std::function<void()> onEnd = nullptr);
  void FadeOut(Material material, float fadingSpeed, std::function<void()> onEnd = nullptr);
  void FadeInWithDuration(Material material, float duration, std::function<void()> onEnd = nullptr);
  void FadeOutWithDuration(Material material, float duration, std::function<void()> onEnd = nullptr);

 private:
  static engine::Routine Fade(Material material, bool fadeIn, bool timed, float value, std::function<void()> onEnd);
};

enum class SoundFadeType : int32_t { FadeIn = 0, FadeOut = 1 };

// Fades its object's audio source from 0 (FadeIn) or 1 (FadeOut) to TargetValue over
// FadeTime seconds, linearly, ending exactly at TargetValue.
class SoundFade : public engine::Component {
 public:
  SoundFadeType FadeType = SoundFadeType::FadeIn;
  float FadeTime = 1.0f;
  float TargetValue = 1.0f;
  bool ShouldStartOnAwake = false;
  std::shared_ptr<engine::audio::AudioSource> audioSource;

  void Awake() override;
  // Stops the component's routines and starts the fade.
  void StartFade();

 private:
  engine::Routine Fade();
};

// Routines that move a transform; the caller runs them on a routine host.
struct PositionInterpolator {
  // World position from initial to final in 1 s, linear.
  static engine::Routine NormalLerp(std::shared_ptr<engine::Object> transform, glm::vec3 initial, glm::vec3 final);
  // Local position from initial to final in 1 s, eased at both ends.
  static engine::Routine LocalSmoothStartAndEndLerp(std::shared_ptr<engine::Object> transform, glm::vec3 initial,
                                                    glm::vec3 final);
  // Each frame a step of frame time * lerpSpeed of the way, until within lerpMargin.
  static engine::Routine DynamicPositionLerp(std::shared_ptr<engine::Object> transform, glm::vec3 final,
                                             float lerpSpeed, float lerpMargin);
  // x² / (x² + (1 - x)²).
  static float SmoothZeroToOneFunction(float x);
};

// Keeps its object across scene loads.
class Permanent : public engine::Component {
 public:
  void Awake() override;
};

// Actions called by name from animation events: the event calls CallEvent ("CallEvent")
// with the text AddEvent returned, "<object name>|<method name>".
class AnimationEventLink : public engine::Component {
 public:
  static constexpr const char* FunctionName = "CallEvent";
  struct Action {
    std::string Method;
    std::function<void()> Invoke;
  };
  std::map<std::string, std::map<std::string, Action>> actions;

  // The first registration of an object's method stays.
  std::string AddEvent(const std::shared_ptr<engine::Object>& targetObject, Action action);
  static std::string GetEventCallArgumentString(const std::shared_ptr<engine::Object>& targetObject,
                                                const Action& action);
  // False (logged) when the object or method was never registered.
  bool CallEvent(const std::string& args);
};

}  // namespace Varnok
