#pragma once
// Page-by-page browsing of the tour browser's tile list. One page is one viewport.
//
// Positions are normalised along the scroll axis from the start: horizontal x, vertical
// 1 - y of the scroll view's position (0 start, 1 end). PageInfo measures the pages,
// PageScroller turns one page with a 1 s quadratic ease (one scroll at a time; the up
// arrow turns forward, the down arrow back), GalleryView ties both to the content
// manager's list and its page buttons, GallerySwipe turns drags into page turns.
// Main thread only.
#include "engine/Seam.h"
#include <functional>
#include <memory>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Tween.h"
#include "foundation/singletons/SingletonBasis.h"
#include "input/InputManagement/InputManager.h"
#include "ui/widgets/MultiTransitionButton.h"
#include "ui/widgets/ScrollViewContentManager.h"

namespace engine::ui {
class Button;
class ScrollRect;
}  // namespace engine::ui

namespace Varnok::ScrollView {

// The position along the list's axis, from its start.
float AxisPosition(const engine::ui::ScrollRect& rect, ScrollViewContentManager::OrientationMode orientation);
void SetAxisPosition(engine::ui::ScrollRect& rect, ScrollViewContentManager::OrientationMode orientation, float value);

class PageInfo {
 public:
  explicit PageInfo(std::shared_ptr<ScrollViewContentManager> list);
  void Update();
  float GetNormalizedPosition(int pageIndex) const;

  float NormalizedPageSize() const { return m_normalizedPageSize; }
  float ExactPageSize() const { return m_exactPageSize; }
  int PageCount = 0;
  float InitialPosition = 0;
  ScrollViewContentManager::OrientationMode Orientation() const { return m_scrollViewOrientation; }
  std::shared_ptr<engine::ui::ScrollRect> ScrollRect() const { return m_scrollRect; }

  // The page maths on their own: v the viewport's and c the content's extent, p the view's
  // position (rounded first).
  struct Pages {
    float normalizedPageSize;
    float exactPageSize;  // unrounded: where a page turn lands, so pages stay whole views
    int pageCount;
    float initialPosition;
  };
  static Pages Measure(float p, float v, float c);

 private:
  std::shared_ptr<ScrollViewContentManager> m_list;
  std::shared_ptr<engine::ui::ScrollRect> m_scrollRect;
  ScrollViewContentManager::OrientationMode m_scrollViewOrientation;
  float m_normalizedPageSize = 0;
  float m_exactPageSize = 0;
};

class PageScroller : public engine::Component {
 public:
  int CurrentPage = 0;
  float m_scrollingTime = 1;
  engine::Delegate<void()> E_ScrollingForward, E_ScrollingBackward;

  void Initialize(std::shared_ptr<PageInfo> pageInfo);
  void ScrollForward();
  void ScrollBackward();
  void ScrollToEnd();
  void ScrollToBeginning();
  float ViewNormalizedPosition() const;
  bool CanScrollForward() const;
  bool CanScrollBackward() const;
  bool IsScrolling() const { return m_isScrolling; }
  float Destination() const { return m_destinationNormalizedPosition; }

  void Update() override;

 private:
  void Turn(int step);
  void StartScroll(float destination);
  static engine::Routine Scroll(std::weak_ptr<PageScroller> self, float destination);
  std::shared_ptr<engine::ui::ScrollRect> m_scrollRect;
  ScrollViewContentManager::OrientationMode m_scrollViewOrientation = ScrollViewContentManager::OrientationMode::Vertical;
  std::shared_ptr<PageInfo> m_pageInfo;
  bool m_isScrolling = false;
  float m_destinationNormalizedPosition = 0;
  engine::Coroutine m_scroll;
};

// A tween kept paused between uses: Enable plays it forward to its end, Disable back to
// its start, each from wherever it is (a half-played tween takes half its time back).
class ActivatableTweener {
 public:
  virtual ~ActivatableTweener() = default;
  // `apply` is called with the progress, 0 at the start and 1 at the end.
  virtual void Initialize(std::weak_ptr<engine::Component> owner, float duration, std::function<void(float)> apply);
  virtual void Enable() { SetActive(true); }
  virtual void Disable() { SetActive(false); }
  void SetActive(bool active);
  float Progress() const { return m_progress; }

 private:
  std::weak_ptr<engine::Component> m_owner;
  float m_duration = 0;
  float m_progress = 0;
  std::function<void(float)> m_apply;
  std::shared_ptr<engine::ui::Tween> m_tweener;
};

// A page button: interactable and grown to full size (over 0.5 s) when enabled, not
// interactable and shrunk back to the scale it started with when not.
class PageScrollingButton : public engine::Component {
 public:
  void Enable() { SetActive(true); }
  void Disable() { SetActive(false); }
  void SetActive(bool active);
  bool IsEnabled() const { return m_enabled; }

 private:
  void EnsureTweener();
  std::shared_ptr<MultiTransitionButton> m_button;
  std::unique_ptr<ActivatableTweener> m_buttonTweener;
  bool m_enabled = true;
};

class GalleryView : public MonoSingleton<GalleryView> {
 public:
  std::shared_ptr<ScrollViewContentManager> m_scrollViewContentManager;
  std::shared_ptr<PageScrollingButton> m_scrollForwardButton, m_scrollBackwardButton;

  void UpdateData();
  void UpdateControls();
  void EnsureValidPosition();
  const std::shared_ptr<PageInfo>& Info() const { return m_pageInfo; }
  const std::shared_ptr<PageScroller>& Scroller() const { return m_pageScroller; }

  // The content manager's list and its add and remove events (filled by the viewer).
  static inline engine::Seam<std::shared_ptr<ScrollViewContentManager>()> ContentViewManager{"GalleryView::ContentViewManager"};
  static inline engine::Seam<engine::CallbackKey(std::function<void()>)> AddContentChanged{"GalleryView::AddContentChanged"};
  static inline engine::Seam<void(const engine::CallbackKey&)> RemoveContentChanged{"GalleryView::RemoveContentChanged"};

  void Start() override;
  void OnDestroy() override;
  static void ResetStatics() { _instance.reset(); }

 private:
  std::shared_ptr<PageInfo> m_pageInfo;
  std::shared_ptr<PageScroller> m_pageScroller;
  engine::CallbackKey m_contentKey, m_forwardKey, m_backwardKey;
  bool m_subscribed = false;
};

using MoveDirection = InputManagement::MoveDirection;

class GallerySwipe : public engine::Component {
 public:
  std::shared_ptr<ScrollView::PageScroller> m_pageScroller;
  void HandleSwipe(MoveDirection direction);
  void Awake() override;
};

// The Daydream editions' paging: the input manager's swipes, left forward and right back,
// and at the start of a drag a horizontal movement (the other way while XR shows).
class GallerySwipeDDM : public GallerySwipe, public engine::ui::IBeginDragHandler {
 public:
  void Awake() override {}
  void Start() override;
  void OnDestroy() override;
  // Up, Down and None do nothing; a value beyond None throws std::out_of_range.
  void HandleDDMSwipe(MoveDirection direction);
  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;

 private:
  engine::CallbackKey swipeKey_{};
};

// The headset editions' paging: the input manager's swipes, as HandleSwipe maps them.
class GallerySwipeGvr : public GallerySwipe {
 public:
  void Awake() override {}
  void Start() override;
  void OnDestroy() override;

 private:
  engine::CallbackKey swipeKey_{};
};

// The phone's drag: at the start of a drag, up turns forward and down back (the other way
// in the phone's VR mode).
class GallerySwipeCbd : public engine::Component, public engine::ui::IBeginDragHandler {
 public:
  std::shared_ptr<ScrollView::PageScroller> m_pageScroller;
  static inline engine::Seam<bool()> VRMode{"GallerySwipeCbd::VRMode"};
  void OnBeginDrag(engine::ui::PointerEventData& eventData) override;
};

}  // namespace Varnok::ScrollView
