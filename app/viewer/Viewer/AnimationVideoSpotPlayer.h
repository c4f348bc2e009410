#pragma once
// Plays the animation video spots of panos on two video players, so that the next spot's
// video opens and decodes on the standby player while the active one plays. The overlays
// take the active player's frame (PreparedFrame) each frame.
//
// States: idle -> opening (standby player opening a file) -> prepared (its first frame
// decoded) -> playing (PlayPreparedVideoSpot swaps the players). DisposePlayers returns to
// idle from any state and drops the callbacks waiting for a preparation. A player error
// ends the opening without preparing anything: the waiting callbacks are dropped, and the
// next PrepareNewVideoSpot may open another file. Singleton scene component; main thread.
#include <functional>
#include <memory>
#include <vector>

#include "engine/render/Texture.h"
#include "engine/video/VideoPlayer.h"
#include "foundation/singletons/SingletonBasis.h"

class TestOverlay;

namespace Varnok::Pano {

class AnimationVideoSpot;

class AnimationVideoSpotPlayer : public MonoSingleton<AnimationVideoSpotPlayer> {
 public:
  // Scene references; players that are not set are created on child objects at set-up.
  std::shared_ptr<engine::video::VideoPlayer> _mediaPlayer1;
  std::shared_ptr<engine::video::VideoPlayer> _mediaPlayer2;
  std::shared_ptr<TestOverlay> _overlay1;
  std::shared_ptr<TestOverlay> _overlay2;

  const std::shared_ptr<engine::video::VideoPlayer>& ActivePlayer() const {
    return _playerSelector ? _mediaPlayer2 : _mediaPlayer1;
  }
  const std::shared_ptr<engine::video::VideoPlayer>& StandbyPlayer() const {
    return _playerSelector ? _mediaPlayer1 : _mediaPlayer2;
  }
  // The active player's current frame, or none.
  std::shared_ptr<engine::render::Texture> PreparedFrame() const;
  bool IsPrepared() const { return _prepared; }
  size_t WaitingCallbacks() const { return _onPreparedVideoSpot.size(); }

  // Ignored (callback dropped) while a prepared video waits; otherwise opens the spot's
  // video on the standby player without playing and queues onPrepared.
  void PrepareNewVideoSpot(const std::shared_ptr<AnimationVideoSpot>& spot, std::function<void()> onPrepared);
  // Nothing without a prepared video; otherwise closes the active player's media, makes
  // the standby player active and plays it.
  void PlayPreparedVideoSpot();
  // Stops and closes both players, stops both overlays, forgets the preparation.
  void DisposePlayers();

  void OnPlayerEvent(engine::video::VideoPlayer& player, engine::video::VideoEvent event,
                     engine::video::VideoErrorCode errorCode);

  void OnDestroy() override;

 protected:
  void InitializeInstance() override;

 private:
  void RunWaitingCallbacks();

  bool _playerSelector = false;
  bool _prepared = false;
  std::vector<std::function<void()>> _onPreparedVideoSpot;
};

}  // namespace Varnok::Pano
