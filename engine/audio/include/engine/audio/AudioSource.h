#pragma once
// A component that plays one clip into the mixer: Play starts from the beginning, Pause
// and UnPause hold and resume the position, Stop rewinds. The mute flag silences without
// touching the volume. isPlaying is true while the clip sounds (paused: false); a clip
// that is not looping stops at its end.
//
// State is shared with the mixing thread under the mixer's lock; call from the main thread.
#include <memory>

#include "engine/Object.h"
#include "engine/audio/AudioClip.h"

namespace engine::audio {

class AudioSource : public Component {
 public:
  AudioSource();
  ~AudioSource() override;

  std::shared_ptr<AudioClip> clip() const;
  // Stops the source when the clip changes.
  void SetClip(std::shared_ptr<AudioClip> clip);
  float volume() const;
  void SetVolume(float volume);  // clamped to 0..1
  bool mute() const;
  void SetMute(bool mute);
  bool loop() const;
  void SetLoop(bool loop);
  // Position in seconds.
  double time() const;

  void Play();
  void Stop();
  void Pause();
  void UnPause();
  bool isPlaying() const;
  bool isPaused() const;

  void OnDestroy() override;

 private:
  friend class AudioMixer;
  struct State;
  std::shared_ptr<State> state_;
};

}  // namespace engine::audio
