/*
 * Takes a pick from request to answer: the view is covered and input blocked, the platform picker
 * opens, and its answer travels through AndroidImagePicker's delegates to ImagePicker. That lifts
 * the cover, then passes on a supported path or reports a cancellation. The handlers hold their
 * object weakly and check that it is alive, so a late answer is dropped.
 */
#include "viewer/local/ImagePicker.h"

#include <algorithm>

#include "analytics/KafkaAPI.h"
#include "engine/platform/PhotoPicker.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "foundation/Extensions/ActionExtentions.h"
#include "ui/widgets/Toast.h"
#include "viewer/local/CardboardOffWindow.h"
#include "engine/Wait.h"

namespace Varnok {

void AndroidImagePicker::InitializeInstance() {
  std::weak_ptr<AndroidImagePicker> weak = std::static_pointer_cast<AndroidImagePicker>(shared_from_this());
  // The picker's delegates don't belong to this object, so the returned keys are kept for
  // OnDestroy to take both handlers out again.
  m_selectedKey = engine::platform::PhotoPicker::ImageSelected.Add([weak](const std::string& path) {
    if (auto self = weak.lock(); engine::IsAlive(self)) ActionExtentions::InvokeIfNotNull(self->E_OnImagePicked, path);
  });
  m_cancelledKey = engine::platform::PhotoPicker::Cancelled.Add([weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) ActionExtentions::InvokeIfNotNull(self->E_OnCancelled);
  });
}

void AndroidImagePicker::Pick() { engine::platform::PhotoPicker::Open(); }

void AndroidImagePicker::OnDestroy() {
  engine::platform::PhotoPicker::ImageSelected.Remove(m_selectedKey);
  engine::platform::PhotoPicker::Cancelled.Remove(m_cancelledKey);
}

}  // namespace Varnok

namespace Varnok::Pano {

bool ImagePicker::IsSupportedPicture(const std::string& path) {
  std::string lower = path;
  // Taken as unsigned char because std::tolower is undefined for negative values, which the bytes
  // of a non-ASCII path can be as plain char.
  std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
  auto ends = [&](const std::string& s) {
    // The size is tested first, since the subtraction would wrap round for a path shorter than the
    // ending.
    return lower.size() >= s.size() && lower.compare(lower.size() - s.size(), s.size(), s) == 0;
  };
  return ends(".jpg") || ends(".jpeg") || ends(".png");
}

void ImagePicker::InitializeInstance() {
  platformImagePicker = AndroidImagePicker::Instance();
  std::weak_ptr<ImagePicker> weak = std::static_pointer_cast<ImagePicker>(shared_from_this());
  platformImagePicker->AddImagePicked([weak](const std::string& path) {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->OnImagePicked(path);
  });
  platformImagePicker->AddCancelled([weak] {
    if (auto self = weak.lock(); engine::IsAlive(self)) self->OnCancelled();
  });
}

void ImagePicker::SetBlocked(bool blocked) {
  if (_screenCover) _screenCover->color = engine::Color{0, 0, 0, blocked ? 1.0f : 0.0f};
  for (auto& group : {_hudCanvasGroup, _sceneElementsCanvasGroup})
    if (group) group->interactable = !blocked;
}

void ImagePicker::Pick() { RunPicker(); }

engine::Routine ImagePicker::ShowCardboardOffMessage() {
  // Input stays off through the whole wait; RunPicker then blocks it again along with the cover,
  // and the picker's answer restores it.
  for (auto& group : {_hudCanvasGroup, _sceneElementsCanvasGroup})
    if (group) group->interactable = false;
  if (CardboardOffWindow) CardboardOffWindow->Open();
  co_await engine::WaitSeconds{CardboardOffWindowDuration};
  if (CardboardOffWindow) CardboardOffWindow->Close();
  RunPicker();
}

void ImagePicker::RunPicker() {
  SetBlocked(true);
  // Set before the picker opens, so its answer is known to belong to this pick and is not logged a
  // second time.
  m_pickerOpened = true;
  KafkaAPI::LogEvent(std::make_shared<KafkaEvents::LocalPanoPick>());
  platformImagePicker->Pick();
}

void ImagePicker::OnImagePicked(const std::string& path) {
  // A picture dropped on the desktop's window is a whole pick of its own.
  if (!m_pickerOpened) KafkaAPI::LogEvent(std::make_shared<KafkaEvents::LocalPanoPick>());
  m_pickerOpened = false;
  SetBlocked(false);
  if (IsSupportedPicture(path)) {
    ActionExtentions::InvokeIfNotNull(E_OnImagePicked, path);
    return;
  }
  GlobalToastPoster::Post("Only JPEG and PNG files are supported", 0);
  // An unsupported file, say "a.gif", ends as a cancellation, so subscribers still hear that the
  // pick is over.
  OnCancelled();
}

void ImagePicker::OnCancelled() {
  m_pickerOpened = false;
  SetBlocked(false);
  ActionExtentions::InvokeIfNotNull(E_OnCancelled);
}

}  // namespace Varnok::Pano
