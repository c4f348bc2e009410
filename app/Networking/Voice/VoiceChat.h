#pragma once
// The voice connection of shared sessions: a second link to the room service's broker, as
// the same user, carrying 20 ms Opus frames of the microphone to the others in the room
// (<root>/p/<user>/voice/<room>) and playing theirs, one sound stream per speaker, through
// the app's sound output. Only players seated in the room are heard. It fills the voice
// seams of the session controller's edition base. When the voice link alone drops, it
// stops sending, tells the session controller and reconnects by itself. Main thread only.
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "NetworkService/NetworkService.h"
#include "engine/Object.h"
#include "engine/audio/Audio.h"
#include "engine/audio/Microphone.h"
#include "engine/audio/OpusCodec.h"
#include "engine/rooms/MqttConnection.h"

namespace Networking {

class VoiceChat : public engine::Component, public NetCallbacks {
 public:
  // The microphone voice chat opens (tests replace it); unset: the platform's default.
  static inline std::function<std::unique_ptr<engine::audio::Microphone>()> MakeMicrophone;

  void Awake() override;
  void OnDestroy() override;
  void Update() override;
  void OnJoinedRoom() override;
  void OnLeftRoom() override;
  void OnDisconnected(DisconnectCause) override { OnLeftRoom(); }

  bool JoinedVoiceRoom() const { return link_.connected() && subscribedAcked_ && !room_.empty(); }
  void SetTransmit(bool on);
  bool Transmitting() const { return transmit_; }
  // The voice link's own client id at the broker (empty before it first starts).
  const std::string& LinkClientId() const { return clientId_; }
  // The switch-on and switch-off chimes ("voipOnClip", "voipOffClip") through the app's
  // sound output; another name plays nothing.
  void PlayClip(const std::string& clip);
  // A player's voice object made or gone: gone, what is left of that player's voice stops.
  void OnVoiceInstance(int viewId, int actor, bool made);
  static std::string VoiceTopic(const std::string& root, const std::string& user, const std::string& room);

  static void Reset() {
    MakeMicrophone = nullptr;
  }

 private:
  void Join(const std::string& room);
  void Leave();
  void StartLink();
  void Receive(const engine::rooms::MqttConnection::Incoming& in);
  void Send(double now);
  std::string Root() const;

  engine::rooms::MqttConnection link_;
  bool linkStarted_ = false;
  std::string clientId_;
  // A link lost while in a room is started again by itself, ever later up to 30 s.
  double retryAt_ = -1;
  double retryDelay_ = 1;
  std::string room_, filter_;
  int subscribeMid_ = -1;
  bool subscribedAcked_ = false;
  std::unique_ptr<engine::audio::Microphone> mic_;
  std::unique_ptr<engine::audio::VoiceEncoder> encoder_;
  struct Speaker {
    std::unique_ptr<engine::audio::VoiceDecoder> decoder;
    std::shared_ptr<engine::audio::AudioStream> stream;
    double time = 0;  // of the speaker's next sample
  };
  std::map<std::string, Speaker> speakers_;
  std::map<int, std::string> voiceOwners_;  // voice object view id -> user
  std::shared_ptr<engine::audio::AudioSource> chimes_;
  std::vector<int16_t> pending_;
  bool transmit_ = false;
};

}  // namespace Networking
