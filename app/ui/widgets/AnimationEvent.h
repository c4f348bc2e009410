#pragma once
// Relays the named events that window animations fire at their event frames to whoever
// subscribed to that name. Main thread only.
#include <functional>
#include <map>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"

namespace Varnok {

class AnimationEvent : public engine::Component {
 public:
  void Subscribe(const std::string& eventName, engine::Callback<void()> action);
  // Throws std::runtime_error for a name nothing subscribed to.
  void Unsubscribe(const std::string& eventName, const engine::Callback<void()>& action);
  // Unknown names are ignored.
  void RunEvent(const std::string& eventName);

 private:
  std::map<std::string, engine::Delegate<void()>> eventsByName;
};

// The animation of a window template: entering a state of the animator on the same object
// fades the object's canvas group to that state's alpha over its duration, then runs the
// state's end action (what the clip's event frame calls). States without a clip do nothing.
class WindowAnimation : public engine::Component {
 public:
  struct Clip {
    float alpha = 1;
    float duration = 0.2f;
    std::function<void()> atEnd;
  };
  void SetClip(const std::string& state, Clip clip) { clips_[state] = std::move(clip); }
  void Awake() override;

 private:
  void Play(const std::string& state);
  std::map<std::string, Clip> clips_;
  engine::Coroutine running_;
};

}  // namespace Varnok
