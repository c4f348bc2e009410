#pragma once
// A video player component on FFmpeg: opens a file without playing, decodes it on its own
// thread and shows its frames in a texture, with events on the main thread.
//
// Contract:
// - Main thread only (the decoder thread is internal). Every player with open media is
//   polled once per frame by an engine hook in the input phase (installed by the first
//   OpenMedia): due events are raised from there and the newest due frame goes to the
//   texture, uploaded on the render thread. Poll() is the hook's step for one player.
// - Events, in order for one opening: ReadyToPlay (the file is open, its size, duration and
//   tracks known), FirstFrameReady (the first frame is in the texture; also without
//   playing), Started (each Play that starts playback), FinishedPlaying (the end reached
//   while not looping). Error carries LoadFailed (the file cannot be opened or has no video)
//   or DecodeFailed (no frame could be decoded); the player then stays stopped.
//   Listeners may call any member, CloseMedia included.
// - Time: playback follows the engine's unscaled time (Time::unscaledTime), so a stepped
//   engine plays a stepped video. Frames are shown at most once per engine frame; late
//   frames are skipped.
// - Stop pauses where it is; Rewind(false) goes back to the start and plays on, also
//   after the end was reached.
//   Looping starts again from the start at the end without FinishedPlaying.
// - Audio: the sound track plays through the audio output (engine::audio) while the video
//   plays, at the player's volume, silent while muted, kept in step with the picture (late
//   sound is dropped, early sound waits); Stop pauses it and a seek flushes it.
// - GetTexture(): none before the first frame; an RGBA texture of the video's size
//   afterwards, with the filter, wrap and anisotropy set on the player. CloseMedia (and
//   destruction) destroys it at the renderer's next EndFrame.
#include <memory>
#include <string>

#include "engine/Delegate.h"
#include "engine/Object.h"
#include "engine/render/RenderTypes.h"

namespace engine::render {
class Texture2D;
}

namespace engine::audio {
class AudioStream;
}

namespace engine::video {

enum class VideoEvent { ReadyToPlay, Started, FirstFrameReady, FinishedPlaying, Error };
enum class VideoErrorCode { None = 0, LoadFailed = 100, DecodeFailed = 200 };
enum class MediaPathType { AbsolutePathOrURL, RelativeToAssetsFolder };

namespace detail {
class Decoder;
}

class VideoPlayer : public Component {
 public:
  VideoPlayer();
  ~VideoPlayer() override;

  Delegate<void(VideoPlayer&, VideoEvent, VideoErrorCode)> Events;
  void RemoveAllListeners() { Events.Clear(); }

  // Closes any media, then opens path without playing (autoPlay: plays once ready). False,
  // with nothing opened, for an empty path, a relative path that leaves the assets folder,
  // or a local file that does not exist; other problems come as an Error event.
  bool OpenMedia(MediaPathType type, const std::string& path, bool autoPlay = false);
  void CloseMedia();
  bool HasMedia() const;
  // The file or URL being played, resolved (empty without media).
  const std::string& MediaPath() const { return path_; }

  void Play();
  void Stop();
  // To the start; pause: stay paused there, else play on (also after the end).
  void Rewind(bool pause);
  void Seek(double seconds);
  void SeekToFrame(int frame);
  bool IsPlaying() const { return playing_; }
  bool IsFinished() const { return finished_; }
  bool IsLooping() const { return looping_; }
  void SetLooping(bool looping) { looping_ = looping; }

  float GetVolume() const { return volume_; }
  // Clamped to 0..1.
  void SetVolume(float volume);
  bool IsMuted() const { return muted_; }
  void MuteAudio(bool muted);

  // Known from ReadyToPlay on (zero or false before).
  bool HasAudio() const;
  bool HasVideo() const;
  int Width() const;
  int Height() const;
  double DurationSeconds() const;
  double FrameRate() const;

  // Position of the frame shown, and its frame number (from 0).
  double CurrentTimeSeconds() const { return shownTime_; }
  int CurrentFrame() const { return shownFrame_; }

  std::shared_ptr<render::Texture2D> GetTexture() const { return texture_; }
  // Frames put into the texture since the media was opened.
  int TextureFrameCount() const { return textureFrames_; }
  render::FilterMode GetTextureFilterMode() const { return filter_; }
  void SetTextureFilterMode(render::FilterMode mode);
  render::TextureWrapMode GetTextureWrapMode() const { return wrap_; }
  void SetTextureWrapMode(render::TextureWrapMode mode);
  int GetTextureAnisoLevel() const { return aniso_; }
  void SetTextureAnisoLevel(int level);

  void Poll();
  void OnDestroy() override;

 private:
  void Raise(VideoEvent event, VideoErrorCode code = VideoErrorCode::None);
  double MediaTime() const;
  void StartPlayback();
  void SetPlaying(bool playing);
  void ShowFrame(int width, int height, std::shared_ptr<const std::vector<uint8_t>> pixels);

  std::unique_ptr<detail::Decoder> decoder_;
  std::shared_ptr<audio::AudioStream> audio_;
  std::string path_;
  // Changes with every open and close, so a listener that reopens or closes ends the
  // poll that raised it.
  uint64_t generation_ = 0;
  bool readyRaised_ = false, firstFrameRaised_ = false, errorRaised_ = false;
  bool wantPlay_ = false, startedPending_ = false;
  bool playing_ = false, finished_ = false, looping_ = false;
  bool needFrame_ = true;  // show the next frame of the current seek at once
  int serial_ = 0;
  double playClock_ = 0, playMedia_ = 0, position_ = 0;
  double shownTime_ = 0;
  int shownFrame_ = 0;
  int textureFrames_ = 0;
  float volume_ = 1.0f;
  bool muted_ = false;
  std::shared_ptr<render::Texture2D> texture_;
  render::FilterMode filter_ = render::FilterMode::Bilinear;
  render::TextureWrapMode wrap_ = render::TextureWrapMode::Clamp;
  int aniso_ = 1;
};

}  // namespace engine::video
