/*
 * Carries the players' voices over a broker connection of its own, beside the room connection.
 * Joining a room subscribes to the voice topics of its players, at once or when the link connects.
 * Update then drives the rest each frame: it polls the link, hands messages to Receive, restarts a
 * lost link after a delay and sends the microphone's samples while transmitting. Other code
 * reaches this component through the VoiceLink callbacks set in Awake. The room name, the filter
 * and the transmit flag are shared by these steps, and Leave resets them together.
 */
#include "Networking/Voice/VoiceChat.h"

#include <cstdio>
#include <random>

#include <algorithm>
#include <cmath>

#include "Networking/SessionControllers/SessionControllerBase.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/rooms/Protocol.h"

namespace Networking {

namespace proto = engine::rooms::protocol;

namespace {
constexpr double kMaxVoiceDelay = 1.0;  // seconds of a speaker's voice that may wait

// No recorded chimes ship with the app: two short notes, rising for on, falling for off.
std::shared_ptr<engine::audio::AudioClip> Chime(const std::string& name, float first, float second) {
  constexpr double kNote = 0.09;  // seconds
  // Frames of one note: at 48000 frames a second, for instance, 0.09 s gives 4320.
  const size_t noteFrames = static_cast<size_t>(kNote * engine::audio::kSampleRate);
  std::vector<float> samples;
  samples.reserve(noteFrames * 2 * engine::audio::kChannels);
  for (float hz : {first, second})
    for (size_t i = 0; i < noteFrames; ++i) {
      const double t = static_cast<double>(i) / engine::audio::kSampleRate;
      // Faded in and out, so the notes do not click.
      const double envelope = std::min(1.0, std::min(t, kNote - t) / 0.01);
      const float v = static_cast<float>(0.3 * envelope * std::sin(2 * M_PI * hz * t));
      // The same sample goes to each channel in turn, which makes the interleaved layout.
      for (int c = 0; c < engine::audio::kChannels; ++c) samples.push_back(v);
    }
  return engine::audio::AudioClip::FromSamples(std::move(samples), name);
}
}  // namespace

// Both names are encoded as topic levels; Receive decodes the room level again before comparing
// it.
std::string VoiceChat::VoiceTopic(const std::string& root, const std::string& user, const std::string& room) {
  return root + "/p/" + proto::EncodeLevel(user) + "/voice/" + proto::EncodeLevel(room);
}

std::string VoiceChat::Root() const {
  auto& s = NetworkService::Client().settings();
  return proto::Root(s.app, s.version, s.region);
}

void VoiceChat::Awake() {
  NetworkService::AddCallbackTarget(this);
  std::weak_ptr<Component> weak = weak_from_this();
  // The callbacks are static and can be called after this component has gone, so each asks the
  // weak pointer before it touches `this`.
  auto self = [weak, this]() -> VoiceChat* { return engine::IsAlive(weak.lock()) ? this : nullptr; };
  VoiceLink::JoinedVoiceRoom = [self] { auto* v = self(); return v && v->JoinedVoiceRoom(); };
  VoiceLink::SetTransmit = [self](bool on) {
    auto* v = self();
    // Turning the microphone on or off reports a missing component by throwing, while the other
    // callbacks quietly do nothing.
    if (!v) throw std::runtime_error("no voice connection");
    v->SetTransmit(on);
  };
  VoiceLink::PlayClip = [self](const std::string& clip) {
    if (auto* v = self()) v->PlayClip(clip);
  };
  VoiceLink::OnVoiceInstance = [self](int viewId, int actor, bool made) {
    if (auto* v = self()) v->OnVoiceInstance(viewId, actor, made);
  };
  // The voice connection speaks for the same player as the room connection.
  VoiceLink::SetVoicePlayerProperties = [self](const PropertyTable& props) {
    if (self()) NetworkService::SetLocalPlayerProperties(props);
  };
}

// Leave comes before Stop, since it can unsubscribe only while the link is still connected.
void VoiceChat::OnDestroy() {
  NetworkService::RemoveCallbackTarget(this);
  Leave();
  link_.Stop();
  VoiceLink::JoinedVoiceRoom = nullptr;
  VoiceLink::SetTransmit = nullptr;
  VoiceLink::PlayClip = nullptr;
  VoiceLink::OnVoiceInstance = nullptr;
  VoiceLink::SetVoicePlayerProperties = nullptr;
}

void VoiceChat::PlayClip(const std::string& clip) {
  std::shared_ptr<engine::audio::AudioClip> sound;
  if (clip == "voipOnClip") sound = Chime(clip, 660, 880);
  else if (clip == "voipOffClip") sound = Chime(clip, 880, 660);
  if (!sound) {
    engine::Log::Warning("voice chat: no sound named " + clip);
    return;
  }
  // The source is made at the first chime and reused, or made anew if it has been destroyed
  // meanwhile.
  if (!engine::IsAlive(chimes_)) chimes_ = gameObject()->AddComponent<engine::audio::AudioSource>();
  chimes_->SetClip(std::move(sound));
  chimes_->Play();
}

void VoiceChat::OnVoiceInstance(int viewId, int actor, bool made) {
  if (made) {
    // Kept by view: when the object goes, its owner may have left the room already.
    if (const Player* owner = NetworkService::FindPlayer(actor)) voiceOwners_[viewId] = owner->UserId;
    return;
  }
  // A view whose owner was not found when it was made has no entry, so nothing is removed.
  // Otherwise the speaker's decoder and stream go with the entry.
  auto it = voiceOwners_.find(viewId);
  if (it == voiceOwners_.end()) return;
  speakers_.erase(it->second);
  voiceOwners_.erase(it);
}

void VoiceChat::OnJoinedRoom() {
  if (auto room = NetworkService::CurrentRoom()) Join(room->Name);
}

void VoiceChat::OnLeftRoom() {
  Leave();
  voiceOwners_.clear();
}

// Leaves the old room first, then takes one of three paths. An unstarted link is started; one
// still connecting needs only the room name, as Update subscribes on Connected; a connected one
// subscribes here.
void VoiceChat::Join(const std::string& room) {
  Leave();
  room_ = room;
  if (!linkStarted_) {
    StartLink();
    return;  // subscribed once connected
  }
  if (link_.connected()) {
    filter_ = Root() + "/p/+/voice/" + proto::EncodeLevel(room_);
    subscribeMid_ = link_.Subscribe(filter_, 0);
  }
}

void VoiceChat::StartLink() {
  auto& s = NetworkService::Client().settings();
  // Its own client id, with a secret number in it: the main connection keeps the user's
  // presence, and no other account can take this connection's id.
  std::random_device rd;
  // Two 32-bit numbers at eight hex digits each, plus the terminating zero, make 17 characters.
  char serial[17];
  std::snprintf(serial, sizeof serial, "%08x%08x", rd(), rd());
  clientId_ = s.broker.username + "-voice-" + serial;
  linkStarted_ = link_.Start(s.broker, clientId_, std::nullopt);
  // A negative time means no retry is due; if the start fails at once, Update tries again after
  // the current delay.
  retryAt_ = linkStarted_ ? -1 : engine::Time::unscaledTime() + retryDelay_;
}

// Safe to call with no room joined, as each step then does nothing or clears what is already
// clear. The filter is needed for unsubscribing, so it is cleared afterwards. The link itself
// stays up for the next room.
void VoiceChat::Leave() {
  SetTransmit(false);
  if (!filter_.empty() && link_.connected()) link_.Unsubscribe(filter_);
  speakers_.clear();  // their streams leave the output with them
  filter_.clear();
  room_.clear();
  subscribeMid_ = -1;
  subscribedAcked_ = false;
}

// The flag changes last: if there is no room, microphone or working encoder, the throw leaves it
// false and a later call can try again.
void VoiceChat::SetTransmit(bool on) {
  if (on == transmit_) return;
  if (on) {
    if (room_.empty()) throw std::runtime_error("not in a voice room");
    mic_ = MakeMicrophone ? MakeMicrophone() : engine::audio::DefaultMicrophone();
    encoder_ = std::make_unique<engine::audio::VoiceEncoder>();
    if (!mic_ || !encoder_->ok() || !mic_->Start()) {
      mic_.reset();
      throw std::runtime_error("no microphone");
    }
    // Samples left over from the previous time on air must not open the new one.
    pending_.clear();
  } else {
    if (mic_) mic_->Stop();
    mic_.reset();
  }
  transmit_ = on;
}

void VoiceChat::Update() {
  using Kind = engine::rooms::MqttConnection::Incoming::Kind;
  for (auto& in : link_.Poll()) {
    // An empty filter means this connection has no subscription yet, so the room is subscribed
    // only once.
    if (in.kind == Kind::Connected && !room_.empty() && filter_.empty()) {
      filter_ = Root() + "/p/+/voice/" + proto::EncodeLevel(room_);
      subscribeMid_ = link_.Subscribe(filter_, 0);
    } else if (in.kind == Kind::Subscribed && in.mid == subscribeMid_) {
      subscribedAcked_ = true;
      retryDelay_ = 1;
    } else if (in.kind == Kind::Disconnected || in.kind == Kind::ConnectFailed) {
      engine::Log::Warning("voice chat: the voice connection is gone");
      linkStarted_ = false;
      subscribedAcked_ = false;
      // Emptied so that the next Connected subscribes again.
      filter_.clear();
      // Remembered here because SetTransmit clears the flag.
      const bool wasSending = transmit_;
      if (transmit_) SetTransmit(false);
      if (!room_.empty()) {
        retryAt_ = engine::Time::unscaledTime() + retryDelay_;
        // The wait doubles with each loss: 1, 2, 4, 8, 16, then 30 seconds at most. An
        // acknowledged subscription, not a mere connection, sets it back to 1.
        retryDelay_ = std::min(retryDelay_ * 2, 30.0);
      }
      // The others must not stay ducked for a microphone that no longer reaches them.
      if (wasSending && SessionControllerBase::Instance) SessionControllerBase::Instance->OnVoiceLinkLost();
    } else if (in.kind == Kind::Message) {
      Receive(in);
    }
  }
  double now = engine::Time::unscaledTime();
  if (!linkStarted_ && !room_.empty() && retryAt_ >= 0 && now >= retryAt_) StartLink();
  if (transmit_) Send(now);
}

void VoiceChat::Receive(const engine::rooms::MqttConnection::Incoming& in) {
  if (room_.empty()) return;
  auto topic = proto::ParsePlayerTopic(Root(), in.topic);
  // Only a voice topic of the present room passes, so packets still arriving from a room just left
  // are dropped.
  if (!topic || topic->rest.size() != 2 || topic->rest[0] != "voice" || proto::DecodeLevel(topic->rest[1]) != room_) return;
  const std::string& user = topic->user;
  auto room = NetworkService::CurrentRoom();
  // The filter's "+" matches the local player's own topic as well; without this test players would
  // hear themselves.
  if (!room || user == NetworkService::Client().settings().broker.username) return;
  bool seated = false;
  for (auto& p : room->Players) seated = seated || p.UserId == user;
  if (!seated) return;
  // The first packet from a user creates the entry; the decoder and stream then serve that user's
  // later packets.
  auto& speaker = speakers_[user];
  if (!speaker.decoder) {
    speaker.decoder = std::make_unique<engine::audio::VoiceDecoder>();
    speaker.stream = engine::audio::AudioStream::Create();
    // A live voice: what is late is dropped rather than heard ever later.
    speaker.stream->SetMaxBuffered(kMaxVoiceDelay);
    speaker.stream->SetPlaying(true);
  }
  auto pcm = speaker.decoder->Decode(reinterpret_cast<const uint8_t*>(in.payload.data()), in.payload.size());
  if (pcm.empty()) return;
  // Mono frames to the output's interleaved stereo.
  std::vector<float> stereo(pcm.size() * engine::audio::kChannels);
  // Scales 16-bit samples to the range -1 to 1: 16384 becomes 0.5 and -32768 becomes -1.
  for (size_t i = 0; i < pcm.size(); ++i)
    for (int c = 0; c < engine::audio::kChannels; ++c) stereo[i * engine::audio::kChannels + c] = pcm[i] / 32768.0f;
  speaker.stream->Push(stereo.data(), pcm.size(), speaker.time, 0);
  // The stream's clock advances by decoded audio, not by arrival time: 960 samples at 48000 a
  // second add 0.02 s.
  speaker.time += static_cast<double>(pcm.size()) / engine::audio::kSampleRate;
}

void VoiceChat::Send(double now) {
  if (!mic_ || !link_.connected()) return;
  auto got = mic_->Read(now);
  pending_.insert(pending_.end(), got.begin(), got.end());
  const std::string topic = VoiceTopic(Root(), NetworkService::Client().settings().broker.username, room_);
  size_t at = 0;
  // Only whole frames are encoded and the rest waits for the next call: with frames of 960, 2000
  // pending samples give two packets and leave 80.
  while (pending_.size() - at >= static_cast<size_t>(engine::audio::kVoiceFrameSamples)) {
    auto packet = encoder_->Encode(pending_.data() + at);
    at += engine::audio::kVoiceFrameSamples;
    // A frame that encodes to nothing is not published, yet its samples count as used.
    if (!packet.empty()) link_.Publish(topic, std::string(packet.begin(), packet.end()), 0, false);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace Networking
