#pragma once
// One MQTT connection on libmosquitto, run by its own thread, or with many others by one
// Loop thread. Everything the broker sends (connection results, subscription
// acknowledgements, messages, the loss of the link) is queued and taken by the owner's
// thread with Poll. It never reconnects by itself: a lost or refused link is reported once
// and the thread (or the loop) lets go of it.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

struct mosquitto;
struct mosquitto_message;

namespace engine::rooms {

// Where and as whom to connect. The password is a secret: nothing here logs it.
struct BrokerSettings {
  std::string host = "127.0.0.1";
  int port = 1883;
  std::string username;
  std::string password;
  int keepAliveSeconds = 10;
};

class MqttConnection {
 public:
  struct Incoming {
    enum class Kind { Connected, ConnectFailed, Disconnected, Subscribed, Message };
    Kind kind = Kind::Message;
    int code = 0;  // the broker's or library's result for Connected, ConnectFailed, Disconnected
    int mid = 0;   // Subscribed: the subscription's message id
    int qos = 0;   // Message: the delivery's quality of service
    bool retain = false;  // Message: a retained message (sent on subscribing)
    std::string topic, payload;
  };
  struct Will {
    std::string topic, payload;
    int qos = 1;
    bool retain = true;
  };

  // One thread serving many links: an epoll loop over their sockets, for a process that
  // holds thousands (a load generator), where a thread each would cost more than the links.
  // Its links write on the loop's thread too: a publish wakes the loop.
  class Loop {
   public:
    Loop();
    ~Loop();  // after every link on it has stopped (each link holds its loop)
    Loop(const Loop&) = delete;
    Loop& operator=(const Loop&) = delete;

   private:
    friend class MqttConnection;
    struct Impl;
    std::unique_ptr<Impl> impl_;
  };

  MqttConnection();
  ~MqttConnection();
  MqttConnection(const MqttConnection&) = delete;
  MqttConnection& operator=(const MqttConnection&) = delete;

  // Starts connecting on the worker thread (stopping a running link first). False when the
  // library could not even set up the attempt; a failed attempt is otherwise reported as
  // ConnectFailed.
  bool Start(const BrokerSettings& settings, const std::string& clientId, std::optional<Will> will);
  // Disconnects cleanly (what was published before goes out first) and joins the thread
  // (on a loop: waits until the loop has let go of the link).
  void Stop();
  bool running() const { return thread_.joinable() || onLoop_; }
  // Served by `loop` from the next Start on, instead of a thread of its own. Set before Start.
  void SetLoop(std::shared_ptr<Loop> loop) { loop_ = std::move(loop); }
  bool connected() const { return connected_; }

  // Speak MQTT 5 and subscribe "retain as published", so that a message published retained
  // is told apart on arrival too, not only when replayed to a new subscription. Set before
  // Start.
  void SetRetainAsPublished(bool on) { retainAsPublished_ = on; }

  bool Publish(const std::string& topic, const std::string& payload, int qos, bool retain);
  // The subscription's message id (its acknowledgement comes as Subscribed), or -1.
  int Subscribe(const std::string& filter, int qos);
  bool Unsubscribe(const std::string& filter);

  std::vector<Incoming> Poll();
  // Blocks until something is queued or the time is up; true when something is queued.
  bool WaitForIncoming(std::chrono::milliseconds timeout);
  // Several links waited on by one thread: each link raises the shared signal whenever it
  // queues something. A link with a tag also lists it, once until its next Poll, so that
  // the waiting thread polls only the links that have something. Set before Start.
  struct Signal {
    std::mutex mutex;
    std::condition_variable cv;
    bool raised = false;
    std::vector<const void*> ready;
    void Raise(const void* tag = nullptr);
    // Until raised or the time is up; lowers it again.
    void Wait(std::chrono::milliseconds timeout);
    // The tags listed since the last call.
    std::vector<const void*> TakeReady();
  };
  void SetSignal(std::shared_ptr<Signal> signal, const void* tag = nullptr) {
    signal_ = std::move(signal);
    signalTag_ = tag;
  }
  // Messages go to `handler`, called on the link's own thread as each arrives, instead of
  // the queue: a relay that answers at once saves waking its owner's thread. Set before
  // Start.
  void SetMessageHandler(std::function<void(const Incoming&)> handler) { messageHandler_ = std::move(handler); }

  static const char* ErrorText(int code);

 private:
  void Run(BrokerSettings settings, std::string clientId, std::optional<Will> will);
  // A new libmosquitto handle set up for this link (callbacks, options, will), or null.
  struct mosquitto* Open(const BrokerSettings& settings, const std::string& clientId, const std::optional<Will>& will,
                         bool threaded);
  // On a loop: the loop writes what was queued.
  void Queued();
  void Push(Incoming in);
  static void OnConnect(struct mosquitto*, void* self, int rc);
  static void OnDisconnect(struct mosquitto*, void* self, int rc);
  static void OnSubscribe(struct mosquitto*, void* self, int mid, int, const int*);
  static void OnMessage(struct mosquitto*, void* self, const struct mosquitto_message* msg);

  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> connected_{false};
  std::atomic<bool> refused_{false};
  std::atomic<bool> everConnected_{false};
  bool retainAsPublished_ = false;
  std::mutex mosqMutex_;  // guards mosq_ being set and cleared
  struct mosquitto* mosq_ = nullptr;
  std::mutex queueMutex_;
  std::condition_variable queueCv_;
  std::deque<Incoming> queue_;
  std::shared_ptr<Signal> signal_;
  const void* signalTag_ = nullptr;
  std::atomic<bool> listed_{false};  // the tag is in the signal's ready list
  std::function<void(const Incoming&)> messageHandler_;
  std::shared_ptr<Loop> loop_;
  bool onLoop_ = false;  // started on the loop and not stopped since
};

}  // namespace engine::rooms
