#pragma once
// Queued short messages, one on screen at a time: fade in, hold, fade out.
//
// Toast<T> is the queue of one toast kind (FlatToast on the screen canvas, VrToast in front
// of the head in VR mode); one of each lives in a scene. Post drops texts of 5 UTF-16 units
// or fewer; every message holds for at least m_displayTime (longer when asked). Messages
// wait while the toast cannot post: until a scene start cover (m_sceneStartFader or
// m_sceneStartFader2) has finished, unless IsAlwaysReady or neither cover is set, and then
// while the viewer scene's content manager is not ready for content. A waiting queue is
// retried every second. E_QueueEmptied is raised whenever the queue is found empty, so once
// right after the last message has faded out. Main thread only.
#include "engine/Seam.h"
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Engine.h"
#include "engine/Routine.h"
#include "engine/Wait.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/FontText.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "foundation/singletons/Coroutiner.h"
#include "foundation/singletons/SingletonBasis.h"
#include "ui/widgets/Faders.h"

namespace Varnok {

// What the toasts ask of the viewer scene. The content manager sets ContentManagerReady
// (its IsReadyToLoadContent: viewer ready, manager ready, no pano loading) when it starts
// and clears it when it goes; unset, there is no content manager and toasts may post.
struct ToastReadiness {
  static inline engine::Seam<bool()> ContentManagerReady{"ToastReadiness::ContentManagerReady"};
  static void Reset() { ContentManagerReady = nullptr; }
};

namespace toastdetail {
// Length in UTF-16 code units, as the message filter counts.
size_t Utf16Length(const std::string& text);
// Sets the horizontal size of a rect around its centre, keeping its anchors.
void SetWidthKeepingAnchors(engine::ui::RectTransform& rect, float width);
void FitToText(engine::ui::RectTransform& rect, const engine::ui::Text& text, float baseHeight);
engine::Routine FadeGroup(std::weak_ptr<engine::ui::CanvasGroup> group, float target, float duration);
}  // namespace toastdetail

template <class T>
class Toast : public MonoSingleton<T> {
 public:
  struct ToastMessage {
    ToastMessage(std::string message, float displayTime) : Message(std::move(message)), DisplayTime(displayTime) {}
    std::string Message;
    float DisplayTime;
  };

  static inline engine::Delegate<void()> E_QueueEmptied;

  float m_displayTime = 2.0f;
  float m_fadeTime = 0.5f;
  std::shared_ptr<ImageTimedFader> m_sceneStartFader;     // set in the scene; may be unset
  std::shared_ptr<GraphicTimedFader> m_sceneStartFader2;  // set in the scene; may be unset
  bool IsAlwaysReady = false;

  static void Post(const std::string& message, float displayTime) {
    if (toastdetail::Utf16Length(message) < 6) return;
    MonoSingleton<T>::Instance()->IPost(message, displayTime);
  }
  // Short texts too (a spoken command's one-word answer); only an empty one is dropped.
  static void PostAnyLength(const std::string& message, float displayTime) {
    if (message.empty()) return;
    MonoSingleton<T>::Instance()->IPost(message, displayTime);
  }

  void IPost(const std::string& message, float displayTime) {
    m_quque.emplace_back(message, std::max(m_displayTime, displayTime));
    MoveQueue();
  }

  bool CanPost() const {
    if (IsAlwaysReady) return true;
    if (!m_isReadyToPost) return false;
    if (ToastReadiness::ContentManagerReady) return ToastReadiness::ContentManagerReady();
    return true;
  }

  bool isDisplayingToast() const { return m_isDisplayingToast; }
  size_t queuedCount() const { return m_quque.size(); }
  const std::shared_ptr<engine::ui::Text>& text() const { return m_text; }
  const std::shared_ptr<engine::ui::CanvasGroup>& canvasGroup() const { return m_canvasGroup; }
  const std::shared_ptr<engine::ui::RectTransform>& toastTransform() const { return m_toastTransform; }

  // The static event's subscribers (tests).
  static void Reset() { E_QueueEmptied = nullptr; }

 protected:
  void InitializeInstance() override {
    auto o = this->gameObject();
    m_toastTransform = o->template GetComponent<engine::ui::RectTransform>();
    m_canvasGroup = o->template GetComponent<engine::ui::CanvasGroup>();
    m_text = o->template GetComponentInChildren<engine::ui::Text>(true);
    if (m_toastTransform) m_baseHeight = m_toastTransform->ScreenRect().height;
    auto self = std::weak_ptr<Toast>(std::static_pointer_cast<Toast>(this->shared_from_this()));
    auto ready = [self] {
      if (auto s = self.lock(); engine::IsAlive(s)) s->m_isReadyToPost = true;
    };
    if (m_sceneStartFader) m_sceneStartFader->OnFinished += ready;
    if (m_sceneStartFader2) m_sceneStartFader2->OnFinished += ready;
    // Without a start cover nothing would ever make the toast ready.
    if (!m_sceneStartFader && !m_sceneStartFader2) m_isReadyToPost = true;
  }

  // As wide as the text + 100, but no wider than the parent (the text then wraps inside
  // and the toast grows taller to hold its lines).
  virtual void SetToastTransform() {
    if (m_toastTransform && m_text) toastdetail::FitToText(*m_toastTransform, *m_text, m_baseHeight);
  }

 private:
  void MoveQueue() {
    if (m_quque.empty()) {
      ActionExtentions::InvokeIfNotNull(E_QueueEmptied);
      return;
    }
    if (m_isDisplayingToast) return;
    if (!CanPost()) {
      auto self = std::weak_ptr<Toast>(std::static_pointer_cast<Toast>(this->shared_from_this()));
      Coroutiner::InvokeDelayed(1.0f, [self] {
        if (auto s = self.lock(); engine::IsAlive(s)) s->MoveQueue();
      });
      return;
    }
    m_isDisplayingToast = true;
    _currentMessage = std::make_shared<ToastMessage>(m_quque.front());
    m_quque.pop_front();
    if (m_text) m_text->text = _currentMessage->Message;
    SetToastTransform();
    Coroutiner::RunCoroutine(Animate(std::static_pointer_cast<Toast>(this->shared_from_this()), m_fadeTime,
                                     _currentMessage->DisplayTime));
  }

  static engine::Routine Animate(std::weak_ptr<Toast> self, float fadeTime, float holdTime) {
    std::weak_ptr<engine::ui::CanvasGroup> group;
    if (auto s = self.lock()) group = s->m_canvasGroup;
    co_await toastdetail::FadeGroup(group, 1, fadeTime);
    co_await engine::WaitSeconds{holdTime};
    co_await toastdetail::FadeGroup(group, 0, fadeTime);
    auto s = self.lock();
    if (!engine::IsAlive(s)) co_return;
    s->m_isDisplayingToast = false;
    s->MoveQueue();
  }

 protected:
  std::shared_ptr<engine::ui::RectTransform> m_toastTransform;
  std::shared_ptr<engine::ui::CanvasGroup> m_canvasGroup;
  std::shared_ptr<engine::ui::Text> m_text;
  float m_baseHeight = 0;  // the template's height

 private:
  std::deque<ToastMessage> m_quque;
  std::shared_ptr<ToastMessage> _currentMessage;
  bool m_isDisplayingToast = false;
  bool m_isReadyToPost = false;
};

// The screen-space toast.
class FlatToast : public Toast<FlatToast> {};

// The toast floating in front of the viewer in VR mode.
class VrToast : public Toast<VrToast> {
 public:
  std::shared_ptr<engine::Object> m_headTransform;  // the camera head, set in the scene

 protected:
  // Two units out along the head's horizontal direction from the world origin, 0.8 below
  // it, facing along the line of sight.
  void SetToastTransform() override;
};

// The one entry point for messages: the VR toast while VR mode is on, else the flat one.
class GlobalToastPoster : public MonoSingleton<GlobalToastPoster> {
 public:
  static inline engine::Delegate<void()> E_QueueEmptied;
  static void Post(const std::string& message, float displayTime);
  static void PostAnyLength(const std::string& message, float displayTime);
  // Relays the queue-emptied event of the toast of the mode at start.
  void Start() override;
  static void Reset() { E_QueueEmptied = nullptr; }

 private:
  static void Relay() { ActionExtentions::InvokeIfNotNull(E_QueueEmptied); }
};

}  // namespace Varnok
