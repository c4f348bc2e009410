#pragma once
// A message queue on one text label inside a dialog: each message cross-fades in over
// messageFadeTime, holds messageDisplayTime and fades out; EmptiedQueue is raised once
// (then cleared) when the queue runs empty. Posts while the component is inactive or
// disabled are dropped; disabling it stops the display, hides the label and forgets the
// queue without raising EmptiedQueue. The two times are read when the component is
// created. Main thread only.
#include <deque>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Graphic.h"

namespace Varnok {

class ToastPoster : public engine::Component {
 public:
  float messageFadeTime = 0.25f;
  float messageDisplayTime = 1.5f;
  engine::Delegate<void()> EmptiedQueue;

  void Post(const std::string& message);

  void Awake() override;
  void OnDisable() override;
  bool isDisplayingMessage() const { return isDisplayingMessage_; }
  const std::shared_ptr<engine::ui::Text>& label() const { return textLabel; }

 private:
  void MovePostQueue();
  static engine::Routine Display(std::weak_ptr<ToastPoster> self);
  static engine::Routine CrossFade(std::weak_ptr<engine::ui::Text> label, float target, float duration);

  std::shared_ptr<engine::ui::Text> textLabel;
  std::deque<std::string> messageQueue;
  bool isDisplayingMessage_ = false;
  float messageFadeWait = 0, messageDisplayWait = 0;
};

}  // namespace Varnok
