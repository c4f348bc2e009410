/*
 * Two video players take turns: one is shown while the other opens the next file.
 * PrepareNewVideoSpot opens on the standby player; the events of both players come back through
 * OnPlayerEvent, which sets _prepared on a first frame and runs the queued callbacks.
 * PlayPreparedVideoSpot then flips _playerSelector, which alone decides the roles, so
 * PreparedFrame and the functions given to TestOverlayLink follow the swap by themselves.
 */
#include "viewer/Viewer/AnimationVideoSpotPlayer.h"

#include "engine/Log.h"
#include "overlays/Animation/TestOverlay.h"
#include "overlays/Animation/TestOverlayLink.h"
#include "viewer/content_model/AnimationVideoSpot.h"
#include "viewer/content_model/VideoData.h"

namespace Varnok::Pano {

using engine::video::VideoErrorCode;
using engine::video::VideoEvent;
using engine::video::VideoPlayer;

void AnimationVideoSpotPlayer::InitializeInstance() {
  for (auto* player : {&_mediaPlayer1, &_mediaPlayer2}) {
    if (*player) continue;
    auto object = engine::Object::Create(player == &_mediaPlayer1 ? "AnimationVideoPlayer1" : "AnimationVideoPlayer2",
                                         gameObject());
    *player = object->AddComponent<VideoPlayer>();
  }
  for (auto& player : {_mediaPlayer1, _mediaPlayer2})
    player->Events.Add(engine::Bind(this, &AnimationVideoSpotPlayer::OnPlayerEvent));
  // The two functions stored in TestOverlayLink can outlive this component, so they hold it weakly
  // and look it up on each call; once it is gone they return null and 0.
  auto self = engine::WeakSelf(this);
  TestOverlayLink::PreparedFrame = [self]() -> std::shared_ptr<engine::render::Texture> {
    auto player = engine::Live(self);
    return engine::IsAlive(player) ? player->PreparedFrame() : nullptr;
  };
  TestOverlayLink::ActivePlayerFrameCount = [self] {
    auto player = engine::Live(self);
    return engine::IsAlive(player) && player->ActivePlayer() ? player->ActivePlayer()->TextureFrameCount() : 0;
  };
}

std::shared_ptr<engine::render::Texture> AnimationVideoSpotPlayer::PreparedFrame() const {
  const auto& player = ActivePlayer();
  return player ? player->GetTexture() : nullptr;
}

void AnimationVideoSpotPlayer::PrepareNewVideoSpot(const std::shared_ptr<AnimationVideoSpot>& spot,
                                                   std::function<void()> onPrepared) {
  if (_prepared) return;
  const std::string path = spot && spot->Video ? spot->Video->FilePath : std::string();
  if (!StandbyPlayer()->OpenMedia(engine::video::MediaPathType::AbsolutePathOrURL, path)) {
    engine::Log::Error("Cannot open animation video spot: " + path);
    return;
  }
  // Queued only once the open call has succeeded, so a refused file leaves no callback behind.
  // Calls made before the first frame arrives add up, and their callbacks then run together.
  _onPreparedVideoSpot.push_back(std::move(onPrepared));
}

void AnimationVideoSpotPlayer::PlayPreparedVideoSpot() {
  if (!_prepared) return;
  _prepared = false;
  // ActivePlayer() reads _playerSelector anew on each call: before the flip it is the outgoing
  // player, after it the prepared one.
  ActivePlayer()->Stop();
  ActivePlayer()->CloseMedia();
  _playerSelector = !_playerSelector;
  ActivePlayer()->Play();
}

void AnimationVideoSpotPlayer::DisposePlayers() {
  for (auto& player : {_mediaPlayer1, _mediaPlayer2}) {
    player->Stop();
    player->CloseMedia();
  }
  for (auto& overlay : {_overlay1, _overlay2})
    if (overlay) overlay->StopAnimation();
  _prepared = false;
  _onPreparedVideoSpot.clear();
}

void AnimationVideoSpotPlayer::OnPlayerEvent(VideoPlayer& player, VideoEvent event, VideoErrorCode errorCode) {
  if (errorCode != VideoErrorCode::None || event == VideoEvent::Error) {
    if (_prepared) return;
    engine::Log::Error("Animation video spot failed: " + player.MediaPath());
    _onPreparedVideoSpot.clear();
    return;
  }
  switch (event) {
    case VideoEvent::ReadyToPlay:
      player.Play();
      player.Stop();
      break;
    case VideoEvent::FirstFrameReady:
      _prepared = true;
      RunWaitingCallbacks();
      break;
    case VideoEvent::FinishedPlaying:
      player.Rewind(false);
      break;
    default:
      break;
  }
}

void AnimationVideoSpotPlayer::RunWaitingCallbacks() {
  // The list is moved out before the loop, so a callback that prepares another spot or disposes
  // the players changes the member and not the vector being walked.
  auto callbacks = std::move(_onPreparedVideoSpot);
  _onPreparedVideoSpot.clear();
  for (auto& callback : callbacks)
    if (callback) callback();
}

void AnimationVideoSpotPlayer::OnDestroy() {
  for (auto& player : {_mediaPlayer1, _mediaPlayer2})
    if (player) player->Events.Remove(engine::Bind(this, &AnimationVideoSpotPlayer::OnPlayerEvent));
}

}  // namespace Varnok::Pano
