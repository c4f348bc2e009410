#include "Networking/Voice/VoiceChat.h"

#include "Networking/SessionControllers/SessionControllerBase.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/audio/Mixer.h"
#include "engine/rooms/Protocol.h"

namespace Networking {

namespace proto = engine::rooms::protocol;
using engine::audio::Mixer;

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
  auto self = [weak, this]() -> VoiceChat* { return engine::IsAlive(weak.lock()) ? this : nullptr; };
  VoiceLink::JoinedVoiceRoom = [self] { auto* v = self(); return v && v->JoinedVoiceRoom(); };
  VoiceLink::SetTransmit = [self](bool on) {
    auto* v = self();
    if (!v) throw std::runtime_error("no voice connection");
    v->SetTransmit(on);
  };
  if (UseOutputDevice) Mixer::Get().OpenDevice();
}

void VoiceChat::OnDestroy() {
  NetworkService::RemoveCallbackTarget(this);
  Leave();
  link_.Stop();
  VoiceLink::JoinedVoiceRoom = nullptr;
  VoiceLink::SetTransmit = nullptr;
}

void VoiceChat::OnJoinedRoom() {
  if (auto room = NetworkService::CurrentRoom()) Join(room->Name);
}

void VoiceChat::OnLeftRoom() { Leave(); }

void VoiceChat::Join(const std::string& room) {
  Leave();
  room_ = room;
  if (!linkStarted_) {
    auto& s = NetworkService::Client().settings();
    // Its own client id: the main connection keeps the user's presence.
    linkStarted_ = link_.Start(s.broker, s.broker.username + "-voice", std::nullopt);
    return;  // subscribed once connected
  }
  if (link_.connected()) {
    filter_ = Root() + "/p/+/voice/" + proto::EncodeLevel(room_);
    subscribeMid_ = link_.Subscribe(filter_, 0);
  }
}

void VoiceChat::Leave() {
  SetTransmit(false);
  if (!filter_.empty() && link_.connected()) link_.Unsubscribe(filter_);
  for (auto& [user, d] : decoders_) Mixer::Get().RemoveStream(user);
  decoders_.clear();
  filter_.clear();
  room_.clear();
  subscribeMid_ = -1;
  subscribedAcked_ = false;
}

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
    if (in.kind == Kind::Connected && !room_.empty() && filter_.empty()) {
      filter_ = Root() + "/p/+/voice/" + proto::EncodeLevel(room_);
      subscribeMid_ = link_.Subscribe(filter_, 0);
    } else if (in.kind == Kind::Subscribed && in.mid == subscribeMid_) {
      subscribedAcked_ = true;
    } else if (in.kind == Kind::Disconnected || in.kind == Kind::ConnectFailed) {
      engine::Log::Warning("voice chat: the voice connection is gone");
      linkStarted_ = false;
      subscribedAcked_ = false;
      filter_.clear();
      if (transmit_) SetTransmit(false);
    } else if (in.kind == Kind::Message) {
      Receive(in);
    }
  }
  double now = engine::Time::unscaledTime();
  if (transmit_) Send(now);
  // Without a device the mix is still taken as time passes.
  if (!Mixer::Get().DeviceOpen()) {
    if (lastRender_ >= 0 && now > lastRender_) {
      std::vector<float> out(static_cast<size_t>((now - lastRender_) * engine::audio::kSampleRate));
      if (!out.empty()) Mixer::Get().Render(out.data(), out.size());
    }
    lastRender_ = now;
  }
}

void VoiceChat::Receive(const engine::rooms::MqttConnection::Incoming& in) {
  if (room_.empty()) return;
  auto topic = proto::ParsePlayerTopic(Root(), in.topic);
  if (!topic || topic->rest.size() != 2 || topic->rest[0] != "voice" || proto::DecodeLevel(topic->rest[1]) != room_) return;
  const std::string& user = topic->user;
  auto room = NetworkService::CurrentRoom();
  if (!room || user == NetworkService::Client().settings().broker.username) return;
  bool seated = false;
  for (auto& p : room->Players) seated = seated || p.UserId == user;
  if (!seated) return;
  auto& decoder = decoders_[user];
  if (!decoder) decoder = std::make_unique<engine::audio::VoiceDecoder>();
  auto pcm = decoder->Decode(reinterpret_cast<const uint8_t*>(in.payload.data()), in.payload.size());
  if (!pcm.empty()) Mixer::Get().Push(user, pcm.data(), pcm.size());
}

void VoiceChat::Send(double now) {
  if (!mic_ || !link_.connected()) return;
  auto got = mic_->Read(now);
  pending_.insert(pending_.end(), got.begin(), got.end());
  const std::string topic = VoiceTopic(Root(), NetworkService::Client().settings().broker.username, room_);
  size_t at = 0;
  while (pending_.size() - at >= static_cast<size_t>(engine::audio::kVoiceFrameSamples)) {
    auto packet = encoder_->Encode(pending_.data() + at);
    at += engine::audio::kVoiceFrameSamples;
    if (!packet.empty()) link_.Publish(topic, std::string(packet.begin(), packet.end()), 0, false);
  }
  pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(at));
}

}  // namespace Networking
