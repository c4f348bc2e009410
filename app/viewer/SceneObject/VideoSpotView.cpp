/*
 * Plays a video inside a spot and shows its frames on an image. Configure subscribes to the player
 * and opens the file; the player's events then produce a preview frame and set _prepared, without
 * which PlayVideoSpot does nothing. Hover, external highlight and click all start or stop playback
 * through PlayVideoSpot and StopVideoSpot. After a click, pointer events are locked for a while,
 * and DelayedUnlock catches up with a pointer that has left meanwhile.
 */
#include "viewer/SceneObject/VideoSpotView.h"

#include <stdexcept>

#include "viewer/branding/CustomContentManager.h"
#include "engine/Engine.h"
#include "engine/Wait.h"
#include "engine/render/Material.h"
#include "engine/render/Texture.h"
#include "engine/ui/RectTransform.h"
#include "viewer/SceneObject/SceneElementSessionEvents.h"
#include "viewer/content_model/VideoData.h"

namespace Varnok::Pano {

using engine::video::VideoErrorCode;
using engine::video::VideoEvent;

void VideoSpotView::Initialize() {
  SceneElementView::Initialize();
  auto own = gameObject();
  if (!Player) Player = own->GetComponentInChildren<engine::video::VideoPlayer>(true);
  if (auto handler = own->GetComponentInChildren<VideoSpotClickHandler>(true)) {
    handler->videoSpot = std::static_pointer_cast<VideoSpotView>(shared_from_this());
    if (!_image) _image = handler->gameObject()->GetComponent<engine::ui::SpriteImage>();
  }
}

void VideoSpotView::Configure(std::shared_ptr<::VideoSpot> spot) {
  if (!spot) throw std::invalid_argument("no video spot");
  if (!Player) throw std::runtime_error("video spot view without a player");
  sceneElement = std::move(spot);
  Player->SetLooping(sceneElement->Loop);
  Player->SetTextureWrapMode(engine::render::TextureWrapMode::Repeat);
  animationController->SetAsInitialized();
  animationController->TriggerNormal();
  SetTransform();
  if (_image) _image->gameObject()->localScale = glm::vec3(kScreenScale);
  Video = sceneElement->_videoData;
  // Configure can run again on the same view, and a second subscription would handle each event
  // twice. The subscription comes before PrepareNewVideoSpot, so that events from opening the file
  // are not missed.
  if (!listening_) {
    std::weak_ptr<engine::Component> weak = weak_from_this();
    playerKey_ = Player->Events.Add([weak](engine::video::VideoPlayer& p, VideoEvent e, VideoErrorCode c) {
      auto self = std::static_pointer_cast<VideoSpotView>(weak.lock());
      if (engine::IsAlive(self)) self->OnPlayerEvent(p, e, c);
    });
    listening_ = true;
  }
  PrepareNewVideoSpot();
  if (_image && _image->material) {
    if (!_shaderPrimaryTexturePropId) _shaderPrimaryTexturePropId = engine::render::Shader::PropertyToID("_MainTex");
    _image->material->SetTextureScale(_shaderPrimaryTexturePropId, {1, 1});
  }
  if (spotImage) {
    spotImage->overrideSprite.reset();
    if (CustomContentManager::VideoSpot && CustomContentManager::VideoSpot->IsAlive())
      spotImage->overrideSprite = CustomContentManager::VideoSpot;
  }
}

void VideoSpotView::PrepareNewVideoSpot() {
  if (_prepared || !Video || !Player) return;
  Player->OpenMedia(engine::video::MediaPathType::AbsolutePathOrURL, Video->FilePath, false);
}

// Swaps the sprite only when the frame object differs from the one shown, so no new sprite is made
// for an unchanged frame.
void VideoSpotView::Update() {
  auto frame = PreparedFrame();
  if (!frame || frame == shownFrame_ || !_image) return;
  shownFrame_ = frame;
  _image->overrideSprite = engine::ui::Sprite::FromTexture(frame);
}

void VideoSpotView::OnPlayerEvent(engine::video::VideoPlayer& player, VideoEvent event, VideoErrorCode error) {
  // An event with an error changes nothing: if the video fails before its first frame, _prepared
  // stays false and a click can't start it.
  if (error != VideoErrorCode::None) return;
  switch (event) {
    case VideoEvent::FinishedPlaying:
      IsPlaying = false;
      break;
    case VideoEvent::FirstFrameReady:
      _prepared = true;
      Update();
      break;
    case VideoEvent::ReadyToPlay:
      // Playing and stopping at once decodes the first frame as the preview.
      player.Play();
      player.Stop();
      break;
    default:
      break;
  }
}

void VideoSpotView::PlayVideoSpot() {
  if (!_prepared || !Player) return;
  if (Player->IsFinished()) Player->Rewind(true);
  Player->Play();
  IsPlaying = true;
}

void VideoSpotView::StopVideoSpot() {
  if (Player) Player->Stop();
  IsPlaying = false;
}

// Clearing SEhighlight lets OnPointerExit work again, as it returns early while the flag is set.
// Another click during the lock restarts the timer, so the lock runs from the latest click.
void VideoSpotView::Click() {
  SEhighlight = false;
  _lockPointerEvents = true;
  if (unlock_) StopCoroutine(unlock_);
  unlock_ = StartCoroutine(DelayedUnlock());
  if (IsPlaying)
    StopVideoSpot();
  else
    PlayVideoSpot();
}

engine::Routine VideoSpotView::DelayedUnlock() {
  std::weak_ptr<engine::Component> weak = weak_from_this();
  co_await engine::WaitSeconds{kPointerLock};
  auto self = std::static_pointer_cast<VideoSpotView>(weak.lock());
  if (engine::IsAlive(self)) self->DelayedUnlockPointerExitEnter_Callback();
}

// While locked, OnPointerExit only records that the pointer left, so hiding and stopping are made
// up for here.
void VideoSpotView::DelayedUnlockPointerExitEnter_Callback() {
  _lockPointerEvents = false;
  if (!PointerOnSpot) {
    Show(false, "Hide");
    StopVideoSpot();
  }
}

// The other triggers are reset so that one left over from an earlier call can't take effect after
// this one. The comparison is by text, not by pointer.
void VideoSpotView::Show(bool pointerOnImage, const char* trigger) {
  if (!animator) return;
  animator->SetBool("PointerOnImage", pointerOnImage);
  for (const char* t : {"Highlighted", "Hide", "Normal"})
    if (std::string(t) != trigger) animator->ResetTrigger(t);
  animator->SetTrigger(trigger);
}

// Does the same as a hover, but raises no session event and ignores the pointer lock. While it is
// on, a real pointer exit doesn't hide the spot.
void VideoSpotView::SEHighlight(bool hover) {
  SEhighlight = hover;
  if (hover) {
    Show(true, "Highlighted");
    if (sceneElement && sceneElement->Autoplay && !IsPlaying) PlayVideoSpot();
  } else {
    Show(false, "Hide");
    StopVideoSpot();
  }
}

void VideoSpotView::OnPointerEnter(engine::ui::PointerEventData&) {
  PointerOnSpot = true;
  // Moves the spot to the last place among its siblings, index 3 of 4, even while pointer events
  // are locked.
  if (tForm && tForm->parent()) tForm->SetSiblingIndex(static_cast<int>(tForm->parent()->children().size()) - 1);
  if (_lockPointerEvents) return;
  if (sceneElement) SceneElementSessionEvents::RaiseHover(true, SceneElementSessionEvents::VideoSpot, sceneElement->Id);
  Show(true, "Highlighted");
  if (sceneElement && sceneElement->Autoplay && !IsPlaying) PlayVideoSpot();
}

void VideoSpotView::OnPointerExit(engine::ui::PointerEventData&) {
  // Moving from the spot onto its video image is not leaving it, so PointerOnSpot stays true while
  // IsOverVideo is set.
  if (SEhighlight || IsOverVideo) return;
  PointerOnSpot = false;
  if (_lockPointerEvents) return;
  if (sceneElement) SceneElementSessionEvents::RaiseHover(false, SceneElementSessionEvents::VideoSpot, sceneElement->Id);
  Show(false, "Hide");
  StopVideoSpot();
}

void VideoSpotView::BeforeDisable() {
  if (Player && Player->IsPlaying()) {
    Player->Stop();
    Player->CloseMedia();
  }
  IsPlaying = false;
}

void VideoSpotView::OnDisabled() {
  if (SEhighlight) SEHighlight(false);
  SceneElementView::OnDisabled();
}

// Resetting _prepared is what lets PrepareNewVideoSpot open the next file; left set, a reused view
// would skip it. Forgetting shownFrame_ lets Update set the sprite again after it has been removed
// here.
void VideoSpotView::Clear() {
  SceneElementView::Clear();
  if (Player) {
    Player->Stop();
    Player->CloseMedia();
  }
  _prepared = IsPlaying = false;
  shownFrame_.reset();
  if (_image) _image->overrideSprite.reset();
  sceneElement.reset();
  Video.reset();
}

void VideoSpotView::OnDestroy() {
  if (Player) {
    Player->Stop();
    Player->CloseMedia();
  }
}

void VideoSpotClickHandler::OnPointerEnter(engine::ui::PointerEventData&) {
  if (auto v = videoSpot.lock(); engine::IsAlive(v)) v->IsOverVideo = true;
}

void VideoSpotClickHandler::OnPointerExit(engine::ui::PointerEventData& eventData) {
  if (auto v = videoSpot.lock(); engine::IsAlive(v)) {
    // The flag has to be cleared before the exit is passed on, or the view's OnPointerExit would
    // return at once and the video would keep playing.
    v->IsOverVideo = false;
    v->OnPointerExit(eventData);
  }
}

void VideoSpotClickHandler::OnPointerClick() {
  if (auto v = videoSpot.lock(); engine::IsAlive(v)) v->Click();
}

}  // namespace Varnok::Pano
