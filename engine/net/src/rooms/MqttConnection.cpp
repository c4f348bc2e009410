#include "engine/rooms/MqttConnection.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>

namespace engine::rooms {

namespace {
MqttConnection::Incoming Make(MqttConnection::Incoming::Kind kind, int code) {
  MqttConnection::Incoming in;
  in.kind = kind;
  in.code = code;
  return in;
}

void InitLibrary() {
  static std::once_flag once;
  std::call_once(once, [] { mosquitto_lib_init(); });
}
}  // namespace

MqttConnection::MqttConnection() { InitLibrary(); }
MqttConnection::~MqttConnection() { Stop(); }

const char* MqttConnection::ErrorText(int code) {
  // The library's text for a system error reads errno, which is long gone by now.
  return code == MOSQ_ERR_ERRNO ? "the broker cannot be reached" : mosquitto_strerror(code);
}

bool MqttConnection::Start(const BrokerSettings& settings, const std::string& clientId, std::optional<Will> will) {
  Stop();
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.clear();
  }
  stop_ = false;
  refused_ = false;
  connected_ = false;
  everConnected_ = false;
  thread_ = std::thread(&MqttConnection::Run, this, settings, clientId, std::move(will));
  return true;
}

void MqttConnection::Run(BrokerSettings settings, std::string clientId, std::optional<Will> will) {
  struct mosquitto* m = mosquitto_new(clientId.c_str(), true, this);
  if (!m) {
    Push(Make(Incoming::Kind::ConnectFailed, MOSQ_ERR_NOMEM));
    return;
  }
  mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, retainAsPublished_ ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
  // A handler may wait for a lock its owner holds while publishing on this link from
  // another thread; that publish must then leave the writing to this thread, or it would
  // wait for the library's callback lock, which the waiting handler holds.
  if (messageHandler_) mosquitto_threaded_set(m, true);
  // Small messages at a steady rate: Nagle's algorithm would hold each behind the last
  // one's acknowledgement.
  mosquitto_int_option(m, MOSQ_OPT_TCP_NODELAY, 1);
  // A busy link (the keeper's) would otherwise queue its QoS 1 publishes behind the
  // acknowledgements of the last 20.
  mosquitto_max_inflight_messages_set(m, 0);
  if (!settings.username.empty())
    mosquitto_username_pw_set(m, settings.username.c_str(), settings.password.empty() ? nullptr : settings.password.c_str());
  if (will) mosquitto_will_set(m, will->topic.c_str(), static_cast<int>(will->payload.size()), will->payload.data(), will->qos, will->retain);
  mosquitto_connect_callback_set(m, &MqttConnection::OnConnect);
  mosquitto_disconnect_callback_set(m, &MqttConnection::OnDisconnect);
  mosquitto_subscribe_callback_set(m, &MqttConnection::OnSubscribe);
  mosquitto_message_callback_set(m, &MqttConnection::OnMessage);
  {
    std::lock_guard<std::mutex> lock(mosqMutex_);
    mosq_ = m;
  }
  int rc = mosquitto_connect(m, settings.host.c_str(), settings.port, settings.keepAliveSeconds);
  if (rc != MOSQ_ERR_SUCCESS) {
    {
      std::lock_guard<std::mutex> lock(mosqMutex_);
      mosq_ = nullptr;
    }
    mosquitto_destroy(m);
    Push(Make(Incoming::Kind::ConnectFailed, rc));
    return;
  }
  rc = MOSQ_ERR_SUCCESS;
  while (!stop_ && !refused_) {
    rc = mosquitto_loop(m, 20, 1);
    if (rc != MOSQ_ERR_SUCCESS) break;
  }
  // The disconnect callback has already cleared connected_: whether the broker ever
  // accepted this link tells a lost link from a failed attempt.
  connected_ = false;
  const bool wasConnected = everConnected_;
  if (stop_ && rc == MOSQ_ERR_SUCCESS && !refused_) {
    // Let queued publishes go out before the DISCONNECT.
    mosquitto_disconnect(m);
    for (int i = 0; i < 25 && mosquitto_loop(m, 20, 1) == MOSQ_ERR_SUCCESS; ++i) {
    }
  }
  {
    std::lock_guard<std::mutex> lock(mosqMutex_);
    mosq_ = nullptr;
  }
  mosquitto_destroy(m);
  if (refused_) return;  // already reported as ConnectFailed
  Push(Make(wasConnected ? Incoming::Kind::Disconnected : Incoming::Kind::ConnectFailed, rc == MOSQ_ERR_SUCCESS ? 0 : rc));
}

void MqttConnection::Stop() {
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
  connected_ = false;
}

bool MqttConnection::Publish(const std::string& topic, const std::string& payload, int qos, bool retain) {
  std::lock_guard<std::mutex> lock(mosqMutex_);
  if (!mosq_ || !connected_) return false;
  return mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos, retain) ==
         MOSQ_ERR_SUCCESS;
}

int MqttConnection::Subscribe(const std::string& filter, int qos) {
  std::lock_guard<std::mutex> lock(mosqMutex_);
  if (!mosq_ || !connected_) return -1;
  int mid = 0;
  const int rc = retainAsPublished_
                     ? mosquitto_subscribe_v5(mosq_, &mid, filter.c_str(), qos, MQTT_SUB_OPT_RETAIN_AS_PUBLISHED, nullptr)
                     : mosquitto_subscribe(mosq_, &mid, filter.c_str(), qos);
  return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

bool MqttConnection::Unsubscribe(const std::string& filter) {
  std::lock_guard<std::mutex> lock(mosqMutex_);
  if (!mosq_ || !connected_) return false;
  return mosquitto_unsubscribe(mosq_, nullptr, filter.c_str()) == MOSQ_ERR_SUCCESS;
}

std::vector<MqttConnection::Incoming> MqttConnection::Poll() {
  std::lock_guard<std::mutex> lock(queueMutex_);
  std::vector<Incoming> out(std::make_move_iterator(queue_.begin()), std::make_move_iterator(queue_.end()));
  queue_.clear();
  return out;
}

bool MqttConnection::WaitForIncoming(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(queueMutex_);
  return queueCv_.wait_for(lock, timeout, [this] { return !queue_.empty(); });
}

void MqttConnection::Push(Incoming in) {
  {
    std::lock_guard<std::mutex> lock(queueMutex_);
    queue_.push_back(std::move(in));
  }
  queueCv_.notify_all();
  if (signal_) signal_->Raise();
}

void MqttConnection::Signal::Raise() {
  {
    std::lock_guard<std::mutex> lock(mutex);
    raised = true;
  }
  cv.notify_all();
}

void MqttConnection::Signal::Wait(std::chrono::milliseconds timeout) {
  std::unique_lock<std::mutex> lock(mutex);
  cv.wait_for(lock, timeout, [this] { return raised; });
  raised = false;
}

void MqttConnection::OnConnect(struct mosquitto*, void* self, int rc) {
  auto* c = static_cast<MqttConnection*>(self);
  if (rc == 0) {
    c->connected_ = true;
    c->everConnected_ = true;
    c->Push(Make(Incoming::Kind::Connected, 0));
  } else {
    c->refused_ = true;
    c->Push(Make(Incoming::Kind::ConnectFailed, rc));
  }
}

void MqttConnection::OnDisconnect(struct mosquitto*, void* self, int) {
  static_cast<MqttConnection*>(self)->connected_ = false;
}

void MqttConnection::OnSubscribe(struct mosquitto*, void* self, int mid, int, const int*) {
  Incoming in = Make(Incoming::Kind::Subscribed, 0);
  in.mid = mid;
  static_cast<MqttConnection*>(self)->Push(std::move(in));
}

void MqttConnection::OnMessage(struct mosquitto*, void* self, const struct mosquitto_message* msg) {
  Incoming in = Make(Incoming::Kind::Message, 0);
  in.topic = msg->topic ? msg->topic : "";
  in.qos = msg->qos;
  in.retain = msg->retain;
  if (msg->payload && msg->payloadlen > 0) in.payload.assign(static_cast<const char*>(msg->payload), msg->payloadlen);
  auto* c = static_cast<MqttConnection*>(self);
  if (c->messageHandler_) c->messageHandler_(in);
  else c->Push(std::move(in));
}

}  // namespace engine::rooms
