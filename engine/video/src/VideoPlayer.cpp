/*
 * Plays a media file or URL into a texture, with a Decoder thread supplying the frames and an
 * AudioStream the sound. Opening registers the player, and an input-phase hook then calls Poll on
 * each registered player that has media. Poll carries decoder state to listeners as events, takes
 * the frame due at the current media time and uploads it, and handles the end of the media. Media
 * time comes from the unscaled clock while playing and from a stored position otherwise. Play,
 * Stop and Seek only change that state, so their effect on the picture shows at a later Poll.
 */
#include "engine/video/VideoPlayer.h"

#include <algorithm>
#include <cmath>

#include "Decoder.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Platform.h"
#include "engine/audio/Audio.h"
#include "engine/render/Texture.h"

namespace engine::video {
namespace {

// Holds weak references, so being listed does not keep a player alive. The vector is never
// destroyed and stays usable during static destruction.
std::vector<std::weak_ptr<VideoPlayer>>& Players() {
  static auto* players = new std::vector<std::weak_ptr<VideoPlayer>>();
  return *players;
}

void PollAll() {
  auto& players = Players();
  players.erase(std::remove_if(players.begin(), players.end(), [](auto& w) { return w.expired(); }), players.end());
  // Poll runs listeners, and one that opens media in another player appends to the list. Iterating
  // a copy keeps the loop's iterators valid.
  auto snapshot = players;
  for (auto& weak : snapshot) {
    auto player = weak.lock();
    if (player && player->HasMedia()) player->Poll();
  }
}

void Register(const std::shared_ptr<VideoPlayer>& player) {
  static int hook = 0;
  if (!hook) hook = Engine::Get().AddHook(HookPhase::Input, PollAll);
  auto& players = Players();
  // A player that opens media again is already listed; a second entry would poll it twice per
  // round.
  for (auto& weak : players)
    if (weak.lock() == player) return;
  players.push_back(player);
}

// The asset-relative path inside the assets folder, one checked component at a time.
std::optional<std::string> InsideAssets(const std::string& relative) {
  std::string path = platform::AssetsPath();
  size_t start = 0;
  while (start <= relative.size()) {
    // Without a further slash, find gives npos and min cuts it to the size, so the last component
    // ends there and the loop stops. "a/b" joins "a", then "b"; an empty path or a trailing slash
    // hands Join an empty component.
    const size_t end = std::min(relative.find('/', start), relative.size());
    auto joined = paths::Join(path, std::string_view(relative).substr(start, end - start));
    if (!joined) return std::nullopt;
    path = *joined;
    start = end + 1;
  }
  return path;
}

bool IsUrl(const std::string& path) { return path.find("://") != std::string::npos; }

}  // namespace

VideoPlayer::VideoPlayer() = default;

VideoPlayer::~VideoPlayer() { CloseMedia(); }

void VideoPlayer::OnDestroy() { CloseMedia(); }

// True only means that decoding was started: a media that cannot be loaded is reported later, by
// Poll, as an Error event. The old media is closed first, so a refused path leaves the player
// empty. The player must be owned by a shared_ptr, since registering uses shared_from_this.
bool VideoPlayer::OpenMedia(MediaPathType type, const std::string& path, bool autoPlay) {
  CloseMedia();
  if (path.empty()) {
    Log::Error("video: no path to open");
    return false;
  }
  std::string resolved = path;
  if (type == MediaPathType::RelativeToAssetsFolder) {
    auto inside = InsideAssets(path);
    if (!inside) {
      Log::Error("video: the path does not stay inside the assets folder");
      return false;
    }
    resolved = *inside;
  }
  if (!IsUrl(resolved) && !files::FileExists(resolved)) {
    Log::Error("video: no file " + resolved);
    return false;
  }
  audio_ = audio::AudioStream::Create();
  audio_->SetVolume(volume_);
  audio_->SetMute(muted_);
  decoder_ = std::make_unique<detail::Decoder>(resolved, audio_);
  path_ = resolved;
  ++generation_;
  wantPlay_ = autoPlay;
  Register(std::static_pointer_cast<VideoPlayer>(shared_from_this()));
  return true;
}

// Resetting the decoder joins its thread, so this can wait for it. The new generation tells a Poll
// further up the call stack that its media is gone. Volume, mute, looping and texture settings
// carry over to the next media.
void VideoPlayer::CloseMedia() {
  decoder_.reset();
  audio_.reset();
  if (texture_) texture_->Destroy();
  texture_.reset();
  path_.clear();
  ++generation_;
  readyRaised_ = firstFrameRaised_ = errorRaised_ = false;
  wantPlay_ = startedPending_ = false;
  playing_ = finished_ = false;
  needFrame_ = true;
  serial_ = 0;
  playClock_ = playMedia_ = position_ = shownTime_ = 0;
  shownFrame_ = 0;
  textureFrames_ = 0;
}

bool VideoPlayer::HasMedia() const { return decoder_ != nullptr; }

// readyRaised_ is set only while a decoder exists and is cleared with it, so it also guards the
// pointer here and in the getters below.
bool VideoPlayer::HasAudio() const { return readyRaised_ && decoder_->Info().hasAudio; }
bool VideoPlayer::HasVideo() const { return readyRaised_; }
int VideoPlayer::Width() const { return readyRaised_ ? decoder_->Info().width : 0; }
int VideoPlayer::Height() const { return readyRaised_ ? decoder_->Info().height : 0; }
double VideoPlayer::DurationSeconds() const { return readyRaised_ ? decoder_->Info().duration : 0; }
double VideoPlayer::FrameRate() const { return readyRaised_ ? decoder_->Info().frameRate : 0; }

void VideoPlayer::SetVolume(float volume) {
  // NaN would pass through clamp, so non-finite values become silence.
  volume_ = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
  if (audio_) audio_->SetVolume(volume_);
}

void VideoPlayer::MuteAudio(bool muted) {
  muted_ = muted;
  if (audio_) audio_->SetMute(muted);
}

void VideoPlayer::SetPlaying(bool playing) {
  playing_ = playing;
  if (audio_) {
    // playing_ is already set, so MediaTime reads the running clock: playClock_ and playMedia_
    // must be current before this call.
    if (playing) audio_->SyncTo(MediaTime());
    audio_->SetPlaying(playing);
  }
}

double VideoPlayer::MediaTime() const {
  // Started at clock 10 from media second 3, a clock of 12.5 gives 5.5.
  return playing_ ? playMedia_ + (Time::unscaledTime() - playClock_) : position_;
}

void VideoPlayer::StartPlayback() {
  // After the end, playback restarts from the beginning; the seek must come before position_ is
  // read below.
  if (finished_) Seek(0);
  playClock_ = Time::unscaledTime();
  playMedia_ = position_;
  SetPlaying(true);
  startedPending_ = true;
}

void VideoPlayer::Play() {
  if (!decoder_ || errorRaised_) return;
  if (!readyRaised_) {
    wantPlay_ = true;
    return;
  }
  if (!playing_) StartPlayback();
}

void VideoPlayer::Stop() {
  wantPlay_ = false;
  if (!playing_) return;
  // Must precede SetPlaying(false), after which MediaTime would return the old position_.
  position_ = MediaTime();
  SetPlaying(false);
}

void VideoPlayer::Rewind(bool pause) {
  // Read before the seek, which clears finished_.
  const bool wasPlaying = playing_ || finished_ || wantPlay_;
  Seek(0);
  if (pause) {
    Stop();
  } else if (wasPlaying && readyRaised_ && !playing_) {
    StartPlayback();
  }
}

void VideoPlayer::Seek(double seconds) {
  if (!decoder_) return;
  seconds = std::max(seconds, 0.0);
  // The upper bound applies only once a duration is known; an earlier seek is bounded only at
  // zero.
  if (readyRaised_ && DurationSeconds() > 0) seconds = std::min(seconds, DurationSeconds());
  serial_ = decoder_->Seek(seconds);
  // Lets Poll show the first frame of the new serial without waiting for its time, so a paused
  // player also updates its picture.
  needFrame_ = true;
  finished_ = false;
  position_ = seconds;
  if (playing_) {
    playClock_ = Time::unscaledTime();
    playMedia_ = seconds;
  }
}

void VideoPlayer::SeekToFrame(int frame) {
  // Frame 75 at 25 frames per second seeks to second 3. Before the media is ready the rate is 0
  // and the call does nothing.
  if (FrameRate() > 0) Seek(std::max(frame, 0) / FrameRate());
}

void VideoPlayer::SetTextureFilterMode(render::FilterMode mode) {
  filter_ = mode;
  if (texture_) texture_->SetFilterMode(mode);
}

void VideoPlayer::SetTextureWrapMode(render::TextureWrapMode mode) {
  wrap_ = mode;
  if (texture_) texture_->SetWrapMode(mode);
}

void VideoPlayer::SetTextureAnisoLevel(int level) {
  aniso_ = level;
  if (texture_) texture_->SetAnisoLevel(level);
}

void VideoPlayer::Raise(VideoEvent event, VideoErrorCode code) {
  // Calling through a copy lets a listener change Events meanwhile.
  auto events = Events;
  try {
    events(*this, event, code);
  } catch (const std::exception& e) {
    Log::Error(std::string("video: a listener failed: ") + e.what());
  }
}

void VideoPlayer::ShowFrame(int width, int height, std::shared_ptr<const std::vector<uint8_t>> pixels) {
  // A new texture is made only when the size changes, and then needs the stored filter, wrap and
  // aniso settings again.
  if (!texture_ || texture_->Width() != width || texture_->Height() != height) {
    if (texture_) texture_->Destroy();
    texture_ = std::make_shared<render::Texture2D>(width, height, render::TextureFormat::RGBA32, false);
    texture_->SetName("VideoFrame");
    texture_->SetFilterMode(filter_);
    texture_->SetWrapMode(wrap_);
    texture_->SetAnisoLevel(aniso_);
  }
  if (!texture_->AdoptPixelData(std::move(pixels))) return;
  texture_->Apply(false, true);
  ++textureFrames_;
}

void VideoPlayer::Poll() {
  if (!decoder_) return;
  // A listener may drop the last outside reference to this player.
  auto keep = shared_from_this();
  // Compared again after events: a listener that closed or reopened the media has replaced the
  // state the rest of this function would use.
  const uint64_t generation = generation_;
  const detail::DecoderState state = decoder_->State();
  if (errorRaised_ || state == detail::DecoderState::Opening) return;
  if (state == detail::DecoderState::LoadFailed || state == detail::DecoderState::DecodeFailed) {
    // Set before raising, so the error is reported once; Play is ignored until the media is
    // closed.
    errorRaised_ = true;
    SetPlaying(false);
    wantPlay_ = startedPending_ = false;
    Raise(VideoEvent::Error, state == detail::DecoderState::LoadFailed ? VideoErrorCode::LoadFailed
                                                                       : VideoErrorCode::DecodeFailed);
    return;
  }
  if (!readyRaised_) {
    readyRaised_ = true;
    Raise(VideoEvent::ReadyToPlay);
    if (generation != generation_) return;
    // The listener may already have called Play, hence the second test.
    if (wantPlay_ && !playing_) StartPlayback();
  }
  if (startedPending_) {
    startedPending_ = false;
    Raise(VideoEvent::Started);
    if (generation != generation_) return;
  }

  const double media = MediaTime();
  if (playing_ && audio_) audio_->SyncTo(media);
  bool atEnd = false;
  double endTime = 0;
  if (auto frame = decoder_->Take(serial_, media, needFrame_, atEnd, endTime)) {
    needFrame_ = false;
    shownTime_ = frame->time;
    shownFrame_ = frame->number;
    ShowFrame(decoder_->Info().width, decoder_->Info().height, std::move(frame->pixels));
    if (!firstFrameRaised_) {
      firstFrameRaised_ = true;
      Raise(VideoEvent::FirstFrameReady);
      if (generation != generation_) return;
    }
  }
  // The end marker can be next while the last frame is still due: with a frame at 9.96 ending at
  // 10.0, playback goes on until media time reaches 10.0. Looping seeks with playing_ still set,
  // which restarts the clock and raises no event.
  if (playing_ && atEnd && media >= endTime) {
    if (looping_) {
      Seek(0);
    } else {
      SetPlaying(false);
      // Set before the event, so a listener calling Play restarts from the beginning.
      finished_ = true;
      position_ = endTime;
      Raise(VideoEvent::FinishedPlaying);
    }
  }
}

}  // namespace engine::video
