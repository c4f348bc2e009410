/*
 * Splits a scrolling list into viewport-sized pages and turns them on a key press, swipe or drag.
 * GalleryView::Start needs a list; it measures that into a PageInfo, hands the same object to the
 * PageScroller and subscribes to content, refit and scrolling events. Later measurements therefore
 * reach the scroller without another Initialize. A page turn records its destination, raises its
 * event so the buttons refresh, then eases the view there in a coroutine. While m_isScrolling is
 * set, further scroll requests are dropped, not queued.
 */
#include "ui/widgets/GalleryPaging.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <stdexcept>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Screen.h"
#include "engine/platform/Input.h"
#include "engine/ui/Button.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "foundation/Utils/Utilities.h"
#include "foundation/singletons/Coroutiner.h"

namespace Varnok::ScrollView {

using Mode = ScrollViewContentManager::OrientationMode;

float AxisPosition(const engine::ui::ScrollRect& rect, Mode orientation) {
  return orientation == Mode::Horizontal ? rect.horizontalNormalizedPosition() : 1 - rect.verticalNormalizedPosition();
}

void SetAxisPosition(engine::ui::ScrollRect& rect, Mode orientation, float value) {
  if (orientation == Mode::Horizontal)
    rect.SetHorizontalNormalizedPosition(value);
  else
    rect.SetVerticalNormalizedPosition(1 - value);
}

namespace {
// The tolerance is relative, a millionth of the larger magnitude, with a tiny floor for values
// near zero. So 0.9999995 matches 1, while against 0 only values that are practically zero match.
bool Approximately(float a, float b) {
  return std::fabs(b - a) < std::max(0.000001f * std::max(std::fabs(a), std::fabs(b)),
                                     std::numeric_limits<float>::min() * 8);
}
}  // namespace

// The initialisers read m_list, not list, which has been moved from by then. This relies on m_list
// being declared before the other two members.
PageInfo::PageInfo(std::shared_ptr<ScrollViewContentManager> list)
    : m_list(std::move(list)),
      m_scrollRect(m_list ? m_list->ScrollRect : nullptr),
      m_scrollViewOrientation(m_list ? m_list->Orientation : Mode::Vertical) {
  Update();
}

// With v = 400 and c = 1600 the page size is 400 / 1200 = 0.333 and there are 4 pages, at 0,
// 0.333, 0.667 and 1. The divisor is c - v because a normalised position covers only the distance
// the view can travel. Content as long as the viewport gives size 1, which avoids dividing by
// zero; shorter content gives a negative quotient, clamped to 0.
PageInfo::Pages PageInfo::Measure(float p, float v, float c) {
  Pages pages{};
  pages.exactPageSize = std::clamp(c - v != 0 ? v / (c - v) : 1.0f, 0.0f, 1.0f);
  pages.normalizedPageSize = MathHelper::Round(pages.exactPageSize, 2);
  pages.pageCount = v > 0 ? static_cast<int>(std::ceil(c / v)) : 0;
  // This is the distance left to the end, not the position from the start: p = 0.25 gives 0.75.
  float q = std::clamp(1 - p, 0.0f, 1.0f);
  if (Approximately(q, 0)) q = 0;
  if (Approximately(q, 1)) q = 1;
  pages.initialPosition = q;
  return pages;
}

void PageInfo::Update() {
  // Without a list or scroll view the earlier measurements stay as they were.
  if (!m_scrollRect || !m_list) return;
  const float p = MathHelper::Round(AxisPosition(*m_scrollRect, m_scrollViewOrientation), 2);
  const glm::vec2 view = m_scrollRect->ViewportSize();
  const glm::vec2 content = m_list->ContentViewerSize();
  const bool horizontal = m_scrollViewOrientation == Mode::Horizontal;
  const Pages pages = Measure(p, horizontal ? view.x : view.y, horizontal ? content.x : content.y);
  m_normalizedPageSize = pages.normalizedPageSize;
  m_exactPageSize = pages.exactPageSize;
  PageCount = pages.pageCount;
  InitialPosition = pages.initialPosition;
}

// A last page that is only partly filled is clamped to the end: with v = 400 and c = 1000 the size
// is 0.667, so page 2 lands on 1 instead of 1.333.
float PageInfo::GetNormalizedPosition(int pageIndex) const {
  return std::clamp(m_exactPageSize * static_cast<float>(pageIndex), 0.0f, 1.0f);
}

void PageScroller::Initialize(std::shared_ptr<PageInfo> pageInfo) {
  m_pageInfo = std::move(pageInfo);
  m_scrollRect = m_pageInfo ? m_pageInfo->ScrollRect() : nullptr;
  if (m_pageInfo) m_scrollViewOrientation = m_pageInfo->Orientation();
}

float PageScroller::ViewNormalizedPosition() const {
  // During a scroll the destination stands in for the moving view, so the buttons already show the
  // state that will hold on arrival.
  if (m_isScrolling) return m_destinationNormalizedPosition;
  return m_scrollRect ? AxisPosition(*m_scrollRect, m_scrollViewOrientation) : 0;
}

bool PageScroller::CanScrollForward() const {
  // Rounding lets a view that stopped just short of 1 count as being at the end.
  return m_pageInfo && MathHelper::Round(ViewNormalizedPosition(), 2) < 1 && m_pageInfo->PageCount > 1;
}

bool PageScroller::CanScrollBackward() const {
  return m_pageInfo && MathHelper::Round(ViewNormalizedPosition(), 2) > 0 && m_pageInfo->PageCount > 1;
}

void PageScroller::ScrollForward() { Turn(1); }
void PageScroller::ScrollBackward() { Turn(-1); }

// The target comes from CurrentPage, not from where the view stands. With a page size of 0.333, a
// step forward from page 0 goes to 0.333 and the next one to 0.667.
void PageScroller::Turn(int step) {
  if (m_isScrolling || !m_pageInfo) return;
  if (step > 0 ? !CanScrollForward() : !CanScrollBackward()) return;
  // The flag and the destination must be set before the event is raised, because GalleryView's
  // handler reads both through ViewNormalizedPosition. Raised earlier, the event would set the
  // buttons for the page being left.
  m_isScrolling = true;
  CurrentPage = std::clamp(CurrentPage + step, 0, std::max(0, m_pageInfo->PageCount - 1));
  m_destinationNormalizedPosition =
      std::clamp(m_pageInfo->ExactPageSize() * static_cast<float>(CurrentPage), 0.0f, 1.0f);
  if (step > 0)
    E_ScrollingForward();
  else
    E_ScrollingBackward();
  StartScroll(m_destinationNormalizedPosition);
}

void PageScroller::ScrollToEnd() {
  if (m_isScrolling || !m_pageInfo) return;
  m_isScrolling = true;
  CurrentPage = m_pageInfo->PageCount - 1;
  // A single page has nowhere to travel, so its end is the same place as its start.
  m_destinationNormalizedPosition = m_pageInfo->PageCount == 1 ? 0.0f : 1.0f;
  StartScroll(m_destinationNormalizedPosition);
}

void PageScroller::ScrollToBeginning() {
  if (m_isScrolling) return;
  m_isScrolling = true;
  CurrentPage = 0;
  m_destinationNormalizedPosition = 0;
  StartScroll(0);
}

void PageScroller::StartScroll(float destination) {
  // The handle of the previous scroll is halted first so that two coroutines never move the same
  // view.
  Coroutiner::HaltCoroutine(m_scroll);
  m_scroll = Coroutiner::RunCoroutine(Scroll(std::static_pointer_cast<PageScroller>(shared_from_this()), destination));
}

engine::Routine PageScroller::Scroll(std::weak_ptr<PageScroller> weak, float destination) {
  auto self = weak.lock();
  if (!engine::IsAlive(self) || !self->m_scrollRect) {
    // Clearing the flag matters here: left set, it would make the scroller refuse every later
    // scroll.
    if (self) self->m_isScrolling = false;
    co_return;
  }
  const float start = std::clamp(AxisPosition(*self->m_scrollRect, self->m_scrollViewOrientation), 0.0f, 3.0f);
  engine::Log::Debug("Scroll init: " + std::to_string(start) + " dest: " + std::to_string(destination));
  const double begun = engine::Time::time();
  // A zero or negative scrolling time falls back to one second, which also keeps the division
  // below valid.
  const float duration = self->m_scrollingTime > 0 ? self->m_scrollingTime : 1;
  // The coroutine keeps no strong reference while suspended, so a scroll in progress cannot
  // prolong the scroller's life. Each frame locks the weak pointer again and stops if the scroller
  // is gone.
  self.reset();
  while (true) {
    const float elapsed = static_cast<float>(engine::Time::time() - begun);
    auto s = weak.lock();
    if (!engine::IsAlive(s)) co_return;
    if (elapsed >= duration) break;
    SetAxisPosition(*s->m_scrollRect, s->m_scrollViewOrientation,
                    MathHelper::QuadraticEaseInOut(elapsed / duration, start, destination));
    s.reset();
    co_await engine::NextFrame{};
  }
  if (auto s = weak.lock(); engine::IsAlive(s)) {
    // The loop ends before writing a value for the full duration, so the exact destination is set
    // here. Only then may the next scroll begin.
    SetAxisPosition(*s->m_scrollRect, s->m_scrollViewOrientation, destination);
    s->m_isScrolling = false;
  }
}

void PageScroller::Update() {
  if (engine::Input::GetKeyDown(engine::KeyCode::UpArrow)) ScrollForward();
  if (engine::Input::GetKeyDown(engine::KeyCode::DownArrow)) ScrollBackward();
}

void ActivatableTweener::Initialize(std::weak_ptr<engine::Component> owner, float duration,
                                    std::function<void(float)> apply) {
  m_owner = std::move(owner);
  m_duration = duration;
  m_apply = std::move(apply);
  m_progress = 0;
}

void ActivatableTweener::SetActive(bool active) {
  const float target = active ? 1.0f : 0.0f;
  // The kill comes before the early return below. If activation has just begun and progress is
  // still 0, a deactivation finds the target already met, and the old tween would otherwise carry
  // on to 1.
  if (m_tweener) m_tweener->Kill();
  m_tweener.reset();
  if (m_progress == target || !m_apply) return;
  auto apply = m_apply;
  // Duration shrinks with the distance left: with 0.5 s in full and progress at 0.4, going back
  // takes 0.2 s and going on takes 0.3 s. The callbacks hold a raw this, so this object must
  // outlive the running tween.
  m_tweener = engine::ui::Tween::To(
      m_owner, [this] { return m_progress; },
      [this, apply](float p) {
        m_progress = p;
        apply(p);
      },
      target, m_duration * std::abs(target - m_progress));
}

// Runs on the first SetActive, and the scale found then becomes the resting scale for good.
// Progress starts at 0, so a first call with false leaves the scale alone.
void PageScrollingButton::EnsureTweener() {
  if (m_buttonTweener) return;
  if (!m_button) m_button = GetComponent<MultiTransitionButton>();
  m_buttonTweener = std::make_unique<ActivatableTweener>();
  // From the scale the button has now to full size.
  auto object = std::weak_ptr<engine::Object>(gameObject());
  const glm::vec3 start = gameObject()->localScale;
  m_buttonTweener->Initialize(weak_from_this(), 0.5f, [object, start](float p) {
    if (auto o = object.lock()) o->localScale = start + (glm::vec3(1) - start) * p;
  });
}

void PageScrollingButton::SetActive(bool active) {
  EnsureTweener();
  m_enabled = active;
  // Clicks are allowed or blocked at once; only the scale change takes time.
  if (m_button) m_button->interactable = active;
  m_buttonTweener->SetActive(active);
}

void GalleryView::Start() {
  // A list assigned to the field beforehand wins over the ContentViewManager callback.
  if (!m_scrollViewContentManager && ContentViewManager) m_scrollViewContentManager = ContentViewManager();
  if (!m_scrollViewContentManager) return;
  m_pageInfo = std::make_shared<PageInfo>(m_scrollViewContentManager);
  m_pageScroller = GetComponent<PageScroller>();
  if (!m_pageScroller) m_pageScroller = gameObject()->AddComponent<PageScroller>();
  m_pageScroller->Initialize(m_pageInfo);
  // The callbacks capture a weak pointer, so the subscriptions do not keep the view alive and do
  // nothing once it is gone.
  auto weak = std::weak_ptr<GalleryView>(std::static_pointer_cast<GalleryView>(shared_from_this()));
  if (AddContentChanged)
    m_contentKey = AddContentChanged([weak] {
      if (auto self = weak.lock(); engine::IsAlive(self)) self->UpdateData();
    });
  auto controls = [weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->UpdateControls();
  };
  m_forwardKey = m_pageScroller->E_ScrollingForward.Add(controls);
  m_backwardKey = m_pageScroller->E_ScrollingBackward.Add(controls);
  m_subscribed = true;
  // A refitted row has new pages; the view stays where it is.
  m_scrollViewContentManager->Refitted = [weak] {
    auto self = weak.lock();
    if (!engine::IsAlive(self) || !self->m_pageInfo) return;
    self->m_pageInfo->Update();
    self->UpdateControls();
  };
  UpdateData();
}

void GalleryView::OnDestroy() {
  if (!m_subscribed) return;
  // A serial of 0 is taken to mean that no content callback was registered.
  if (RemoveContentChanged && m_contentKey.serial != 0) RemoveContentChanged(m_contentKey);
  if (m_pageScroller) {
    m_pageScroller->E_ScrollingForward.Remove(m_forwardKey);
    m_pageScroller->E_ScrollingBackward.Remove(m_backwardKey);
  }
  m_subscribed = false;
}

void GalleryView::UpdateData() {
  if (!m_pageInfo) return;
  // Measuring comes first, since both following calls read the results.
  m_pageInfo->Update();
  UpdateControls();
  EnsureValidPosition();
}

void GalleryView::UpdateControls() {
  if (!m_pageScroller) return;
  if (m_scrollForwardButton) m_scrollForwardButton->SetActive(m_pageScroller->CanScrollForward());
  if (m_scrollBackwardButton) m_scrollBackwardButton->SetActive(m_pageScroller->CanScrollBackward());
}

void GalleryView::EnsureValidPosition() {
  if (!m_pageInfo || !m_pageScroller) return;
  // A list reduced to one page is brought back to its start: at position 0.4 InitialPosition is
  // 0.6, and ScrollToEnd goes to 0 for a single page.
  if (m_pageInfo->InitialPosition > 1 || (m_pageInfo->InitialPosition > 0 && m_pageInfo->PageCount == 1))
    m_pageScroller->ScrollToEnd();
}

// Drag handling is delegated to a helper component on the same object. The subclasses override
// this with an empty body and so do not get the helper.
void GallerySwipe::Awake() {
  auto cbd = gameObject()->AddComponent<GallerySwipeCbd>();
  cbd->m_pageScroller = m_pageScroller;
}

void GallerySwipe::HandleSwipe(MoveDirection direction) {
  if (!m_pageScroller) return;
  if (direction == MoveDirection::Left)
    m_pageScroller->ScrollBackward();
  else if (direction == MoveDirection::Right)
    m_pageScroller->ScrollForward();
}

void GallerySwipeDDM::Start() {
  std::weak_ptr<engine::Component> weak = weak_from_this();
  // E_Swiped is shared by all listeners and is not tied to this component, so the key is kept for
  // removal in OnDestroy.
  swipeKey_ = InputManagement::InputManager::E_Swiped.Add([weak](MoveDirection d) {
    if (auto self = std::static_pointer_cast<GallerySwipeDDM>(weak.lock()); engine::IsAlive(self)) self->HandleDDMSwipe(d);
  });
}

void GallerySwipeDDM::OnDestroy() { InputManagement::InputManager::E_Swiped.Remove(swipeKey_); }

void GallerySwipeDDM::HandleDDMSwipe(MoveDirection direction) {
  // The check relies on None having the highest value in the enum, and it throws even when no
  // scroller is set.
  if (static_cast<int>(direction) > static_cast<int>(MoveDirection::None)) throw std::out_of_range("moveDirection");
  if (!m_pageScroller) return;
  if (direction == MoveDirection::Left)
    m_pageScroller->ScrollForward();
  else if (direction == MoveDirection::Right)
    m_pageScroller->ScrollBackward();
}

void GallerySwipeDDM::OnBeginDrag(engine::ui::PointerEventData& eventData) {
  if (!m_pageScroller) return;
  // Pressing at x = 500 and moving to 460 gives 40, so a leftward drag turns forward, in line with
  // the left swipe above.
  float d = eventData.pressPosition.x - eventData.position.x;
  if (engine::XRSettings::enabled) d = -d;
  if (d > 0)
    m_pageScroller->ScrollForward();
  else if (d < 0)
    m_pageScroller->ScrollBackward();
}

void GallerySwipeGvr::Start() {
  std::weak_ptr<engine::Component> weak = weak_from_this();
  swipeKey_ = InputManagement::InputManager::E_Swiped.Add([weak](MoveDirection d) {
    if (auto self = std::static_pointer_cast<GallerySwipeGvr>(weak.lock()); engine::IsAlive(self)) self->HandleSwipe(d);
  });
}

void GallerySwipeGvr::OnDestroy() { InputManagement::InputManager::E_Swiped.Remove(swipeKey_); }

void GallerySwipeCbd::OnBeginDrag(engine::ui::PointerEventData& eventData) {
  // If no scroller was handed over, the one on this object is looked up at the first drag and
  // kept.
  if (!m_pageScroller) m_pageScroller = GetComponent<ScrollView::PageScroller>();
  if (!m_pageScroller) return;
  // Screen y grows downwards here: an upward drag is a negative press-minus-current.
  float d = eventData.position.y - eventData.pressPosition.y;
  if (VRMode && VRMode()) d = -d;
  if (d > 0)
    m_pageScroller->ScrollBackward();
  else if (d < 0)
    m_pageScroller->ScrollForward();
}

}  // namespace Varnok::ScrollView
