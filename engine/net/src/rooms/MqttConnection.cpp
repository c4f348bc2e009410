#include "engine/rooms/MqttConnection.h"

#include <mosquitto.h>
#include <mqtt_protocol.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <unordered_map>
#include <unordered_set>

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

// The loop's thread owns every libmosquitto handle on it: it connects, reads, writes, keeps
// the links alive and closes them. Owners only publish, subscribe and unsubscribe (queued by
// the library, written here) and ask for starts and stops.
struct MqttConnection::Loop::Impl {
  using Clock = std::chrono::steady_clock;
  struct Task {
    enum class Kind { Start, Stop, Write } kind;
    MqttConnection* link = nullptr;
    uint64_t run = 0;  // which start of the link a start or stop is of
    BrokerSettings settings;
    std::string clientId;
    std::optional<Will> will;
  };
  struct Entry {
    MqttConnection* link = nullptr;
    uint64_t run = 0;
    struct mosquitto* m = nullptr;
    int fd = -1;
    uint32_t events = 0;
    bool closing = false;  // a stop asked for: DISCONNECT sent, waiting for the broker to close
    Clock::time_point closeBy{};
  };

  int epoll = -1, wake = -1;
  std::mutex mutex;
  std::condition_variable released;
  std::vector<Task> tasks;
  // Started and not yet let go of, with the number of that start: a stop that comes after
  // the link was lost and started again is of the earlier start, and lets go of nothing.
  std::unordered_map<MqttConnection*, uint64_t> held;
  uint64_t runs = 0;
  bool quit = false;
  std::thread thread;
  // The loop thread's own.
  std::unordered_map<MqttConnection*, Entry> entries;
  std::unordered_set<MqttConnection*> closing;

  Impl() {
    epoll = epoll_create1(EPOLL_CLOEXEC);
    wake = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    epoll_event ev{};
    ev.events = EPOLLIN;
    ev.data.ptr = nullptr;
    epoll_ctl(epoll, EPOLL_CTL_ADD, wake, &ev);
    thread = std::thread([this] { Run(); });
  }
  ~Impl() {
    {
      std::lock_guard<std::mutex> lock(mutex);
      quit = true;
    }
    Nudge();
    thread.join();
    close(wake);
    close(epoll);
  }

  void Nudge() {
    const uint64_t one = 1;
    if (write(wake, &one, sizeof one) < 0) {
      // Already raised (the counter is full): the loop wakes anyway.
    }
  }
  void Post(Task task) {
    bool first = false;
    {
      std::lock_guard<std::mutex> lock(mutex);
      first = tasks.empty();
      tasks.push_back(std::move(task));
    }
    if (first) Nudge();
  }
  void Add(MqttConnection* link, const BrokerSettings& settings, const std::string& clientId, std::optional<Will> will) {
    uint64_t run = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      run = held[link] = ++runs;
    }
    Post({Task::Kind::Start, link, run, settings, clientId, std::move(will)});
  }
  void Wake(MqttConnection* link) { Post({Task::Kind::Write, link, 0, {}, {}, {}}); }
  // Until the loop has let go of `link` (closed cleanly, or lost before).
  void Remove(MqttConnection* link) {
    uint64_t run = 0;
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = held.find(link);
      if (it == held.end()) return;
      run = it->second;
    }
    Post({Task::Kind::Stop, link, run, {}, {}, {}});
    std::unique_lock<std::mutex> lock(mutex);
    released.wait(lock, [&] { return !held.count(link); });
  }

  void Release(MqttConnection* link, uint64_t run) {
    {
      std::lock_guard<std::mutex> lock(mutex);
      auto it = held.find(link);
      if (it != held.end() && it->second == run) held.erase(it);
    }
    released.notify_all();
  }

  void StartLink(Task& t) {
    MqttConnection* link = t.link;
    // The library then only queues what the owner sends; this thread writes it.
    struct mosquitto* m = link->Open(t.settings, t.clientId, t.will, true);
    if (!m) {
      link->Push(Make(Incoming::Kind::ConnectFailed, MOSQ_ERR_NOMEM));
      Release(link, t.run);
      return;
    }
    {
      std::lock_guard<std::mutex> lock(link->mosqMutex_);
      link->mosq_ = m;
    }
    // Not waiting for the TCP connect here: a busy broker's full backlog would hold every
    // link of the loop. The connect completes (or fails) as the socket turns writable.
    const int rc = mosquitto_connect_async(m, t.settings.host.c_str(), t.settings.port, t.settings.keepAliveSeconds);
    if (rc != MOSQ_ERR_SUCCESS) {
      {
        std::lock_guard<std::mutex> lock(link->mosqMutex_);
        link->mosq_ = nullptr;
      }
      mosquitto_destroy(m);
      link->Push(Make(Incoming::Kind::ConnectFailed, rc));
      Release(link, t.run);
      return;
    }
    Entry& e = entries[link];
    e = Entry{};
    e.link = link;
    e.run = t.run;
    e.m = m;
    e.fd = mosquitto_socket(m);
    e.events = EPOLLIN;
    if (e.fd < 0) return Finish(e, MOSQ_ERR_NO_CONN);
    epoll_event ev{};
    ev.events = e.events;
    ev.data.ptr = link;
    epoll_ctl(epoll, EPOLL_CTL_ADD, e.fd, &ev);
    After(e, MOSQ_ERR_SUCCESS);
  }

  // Lets go of a link: its handle destroyed, its end reported as the link's own thread
  // reports it.
  void Finish(Entry& e, int rc) {
    MqttConnection* link = e.link;
    if (e.fd >= 0 && mosquitto_socket(e.m) == e.fd) epoll_ctl(epoll, EPOLL_CTL_DEL, e.fd, nullptr);
    link->connected_ = false;
    {
      std::lock_guard<std::mutex> lock(link->mosqMutex_);
      link->mosq_ = nullptr;
    }
    mosquitto_destroy(e.m);
    if (!link->refused_)  // a refusal was reported as ConnectFailed already
      link->Push(Make(link->everConnected_ ? Incoming::Kind::Disconnected : Incoming::Kind::ConnectFailed,
                      e.closing ? 0 : rc));
    const uint64_t run = e.run;
    entries.erase(link);
    closing.erase(link);
    Release(link, run);
  }

  // After the library ran for a link: gone, or what it queued written at once (the socket
  // mostly takes it) and its socket watched for what it still waits for.
  void After(Entry& e, int rc) {
    if (rc == MOSQ_ERR_SUCCESS && mosquitto_socket(e.m) == e.fd && mosquitto_want_write(e.m)) rc = mosquitto_loop_write(e.m, 1);
    if (e.link->refused_ || rc != MOSQ_ERR_SUCCESS || mosquitto_socket(e.m) != e.fd) {
      // A socket the library closed has left the epoll set with it.
      if (mosquitto_socket(e.m) != e.fd) e.fd = -1;
      Finish(e, rc);
      return;
    }
    const uint32_t want = EPOLLIN | (mosquitto_want_write(e.m) ? EPOLLOUT : 0u);
    if (want == e.events) return;
    e.events = want;
    epoll_event ev{};
    ev.events = want;
    ev.data.ptr = e.link;
    epoll_ctl(epoll, EPOLL_CTL_MOD, e.fd, &ev);
  }

  void Handle(Task& t) {
    if (t.kind == Task::Kind::Start) return StartLink(t);
    auto it = entries.find(t.link);
    if (it == entries.end() || (t.kind == Task::Kind::Stop && it->second.run != t.run)) {
      // Lost before the stop came (and maybe started again since: the stop is of the start
      // before), or it never got as far as a socket.
      if (t.kind == Task::Kind::Stop) Release(t.link, t.run);
      return;
    }
    Entry& e = it->second;
    if (t.kind == Task::Kind::Write) return After(e, MOSQ_ERR_SUCCESS);
    if (e.closing) return;
    if (!e.link->connected_) return Finish(e, MOSQ_ERR_SUCCESS);
    // What was published before goes out first, then the DISCONNECT; the broker closes.
    e.closing = true;
    e.closeBy = Clock::now() + std::chrono::milliseconds(500);
    closing.insert(e.link);
    mosquitto_disconnect(e.m);
    After(e, MOSQ_ERR_SUCCESS);
  }

  void Run() {
    std::vector<epoll_event> events(256);
    auto nextMisc = Clock::now();
    for (;;) {
      auto now = Clock::now();
      auto until = nextMisc;
      for (auto* link : closing) until = std::min(until, entries.at(link).closeBy);
      const int timeout =
          static_cast<int>(std::max<int64_t>(0, std::chrono::duration_cast<std::chrono::milliseconds>(until - now).count() + 1));
      const int n = epoll_wait(epoll, events.data(), static_cast<int>(events.size()), timeout);
      for (int i = 0; i < n; ++i) {
        if (!events[i].data.ptr) {
          uint64_t count = 0;
          if (read(wake, &count, sizeof count) < 0) {
            // Lowered already.
          }
          continue;
        }
        auto it = entries.find(static_cast<MqttConnection*>(events[i].data.ptr));
        if (it == entries.end()) continue;  // let go of earlier in this round
        Entry& e = it->second;
        int rc = MOSQ_ERR_SUCCESS;
        if (events[i].events & (EPOLLIN | EPOLLHUP | EPOLLERR)) rc = mosquitto_loop_read(e.m, 1);
        After(e, rc);
      }
      std::vector<Task> taken;
      bool quitting = false;
      {
        std::lock_guard<std::mutex> lock(mutex);
        taken.swap(tasks);
        quitting = quit;
      }
      for (auto& t : taken) Handle(t);
      now = Clock::now();
      std::vector<MqttConnection*> due;
      if (now >= nextMisc) {
        // Keep-alive pings, and links whose broker stopped answering them.
        nextMisc = now + std::chrono::milliseconds(500);
        for (auto& [link, e] : entries) due.push_back(link);
        for (auto* link : due) {
          auto it = entries.find(link);
          if (it != entries.end()) After(it->second, mosquitto_loop_misc(it->second.m));
        }
        due.clear();
      }
      for (auto* link : closing)
        if (now >= entries.at(link).closeBy) due.push_back(link);
      for (auto* link : due) Finish(entries.at(link), MOSQ_ERR_SUCCESS);
      if (quitting && entries.empty()) {
        std::lock_guard<std::mutex> lock(mutex);
        if (tasks.empty()) return;
      }
    }
  }
};

MqttConnection::Loop::Loop() : impl_(std::make_unique<Impl>()) {}
MqttConnection::Loop::~Loop() = default;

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
  if (loop_) {
    onLoop_ = true;
    loop_->impl_->Add(this, settings, clientId, std::move(will));
    return true;
  }
  thread_ = std::thread(&MqttConnection::Run, this, settings, clientId, std::move(will));
  return true;
}

struct mosquitto* MqttConnection::Open(const BrokerSettings& settings, const std::string& clientId,
                                      const std::optional<Will>& will, bool threaded) {
  struct mosquitto* m = mosquitto_new(clientId.c_str(), true, this);
  if (!m) return nullptr;
  mosquitto_int_option(m, MOSQ_OPT_PROTOCOL_VERSION, retainAsPublished_ ? MQTT_PROTOCOL_V5 : MQTT_PROTOCOL_V311);
  if (threaded) mosquitto_threaded_set(m, true);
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
  return m;
}

void MqttConnection::Run(BrokerSettings settings, std::string clientId, std::optional<Will> will) {
  // A handler may wait for a lock its owner holds while publishing on this link from
  // another thread; that publish must then leave the writing to this thread, or it would
  // wait for the library's callback lock, which the waiting handler holds.
  struct mosquitto* m = Open(settings, clientId, will, static_cast<bool>(messageHandler_));
  if (!m) {
    Push(Make(Incoming::Kind::ConnectFailed, MOSQ_ERR_NOMEM));
    return;
  }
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
  if (onLoop_) {
    loop_->impl_->Remove(this);
    onLoop_ = false;
    connected_ = false;
  }
  if (!thread_.joinable()) return;
  stop_ = true;
  thread_.join();
  connected_ = false;
}

bool MqttConnection::Publish(const std::string& topic, const std::string& payload, int qos, bool retain) {
  std::lock_guard<std::mutex> lock(mosqMutex_);
  if (!mosq_ || !connected_) return false;
  const bool ok = mosquitto_publish(mosq_, nullptr, topic.c_str(), static_cast<int>(payload.size()), payload.data(), qos,
                                    retain) == MOSQ_ERR_SUCCESS;
  Queued();
  return ok;
}

int MqttConnection::Subscribe(const std::string& filter, int qos) {
  std::lock_guard<std::mutex> lock(mosqMutex_);
  if (!mosq_ || !connected_) return -1;
  int mid = 0;
  const int rc = retainAsPublished_
                     ? mosquitto_subscribe_v5(mosq_, &mid, filter.c_str(), qos, MQTT_SUB_OPT_RETAIN_AS_PUBLISHED, nullptr)
                     : mosquitto_subscribe(mosq_, &mid, filter.c_str(), qos);
  Queued();
  return rc == MOSQ_ERR_SUCCESS ? mid : -1;
}

bool MqttConnection::Unsubscribe(const std::string& filter) {
  std::lock_guard<std::mutex> lock(mosqMutex_);
  if (!mosq_ || !connected_) return false;
  const bool ok = mosquitto_unsubscribe(mosq_, nullptr, filter.c_str()) == MOSQ_ERR_SUCCESS;
  Queued();
  return ok;
}

void MqttConnection::Queued() {
  if (onLoop_) loop_->impl_->Wake(this);
}

std::vector<MqttConnection::Incoming> MqttConnection::Poll() {
  // Lowered before taking the queue: what is pushed after the take lists the link again.
  listed_ = false;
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
  if (!signal_) return;
  if (!signalTag_) signal_->Raise();
  else if (!listed_.exchange(true)) signal_->Raise(signalTag_);
}

void MqttConnection::Signal::Raise(const void* tag) {
  {
    std::lock_guard<std::mutex> lock(mutex);
    raised = true;
    if (tag) ready.push_back(tag);
  }
  cv.notify_all();
}

std::vector<const void*> MqttConnection::Signal::TakeReady() {
  std::lock_guard<std::mutex> lock(mutex);
  std::vector<const void*> out;
  out.swap(ready);
  return out;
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
