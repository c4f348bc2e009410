// Shared sessions under load: N simulated clients (RoomClient each, one libmosquitto link
// each) seated in rooms of 4 on the real broker and room keeper; every room's master sends
// 10 events a second (QoS 1) to the other three. In the same run, the same traffic goes
// as a bare relay (each master publishing straight to a topic its room's players read, no
// keeper in the path) and through the room service (the broker's rule relays a seated
// player's events, on one mosquitto node and on the cluster's nodes), in alternating rounds,
// so that both meet the same machine. Prints, for each, events delivered per second, latency p50/p99, lost
// events, and the keeper's CPU and memory; last "ratio X.XX": the keeper's p99 over the
// bare relay's.
//
//   bench_rooms [--quick] [--clients N] [--seconds S] [--nodes N [--keepers K] [--kill-node]]
//
// --nodes N (N > 1): the aedes cluster of tools/cluster with N nodes and K keepers
// (default 1) sharing the rooms, instead of one mosquitto, each client on node (its number
// mod N), with the others listed after it; the keepers' CPU and memory are summed.
// --kill-node: node N is killed (kill -9) 10 s into the measured rounds; its clients connect
// to the next node and sit down in their rooms again. Lost events are then counted among the
// other nodes' clients, and it prints how soon the killed node's were back in their rooms.
// --quick: 40 clients for 3 s (the ctest smoke run). Default: 1000 clients for 20 s. The
// clients run in worker processes of 250 rooms each (the same program, --worker), each
// process's links served by one loop thread, and its clients by one thread that wakes for
// what arrives and for its next send.
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/rooms/MqttConnection.h"
#include "engine/rooms/Protocol.h"
#include "engine/rooms/RoomClient.h"
#include "support/TestBroker.h"

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;
using engine::rooms::MqttConnection;
using engine::rooms::RoomClient;
namespace proto = engine::rooms::protocol;

constexpr int kRoomSize = 4;
constexpr double kEventsPerSecond = 10;
// Each way's time is split into this many rounds: bare, keeper, bare, keeper...
constexpr int kRounds = 4;
// The clients run in worker processes of this many rooms each.
constexpr int kRoomsPerWorker = 250;

int64_t NowNs() { return std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now().time_since_epoch()).count(); }

struct Figures {
  double deliveredPerSecond = 0, p50 = 0, p99 = 0;
  long sent = 0, expected = 0, received = 0;
  // With --kill-node: among the other nodes' clients only.
  long expectedCounted = 0, receivedCounted = 0;
};

double Percentile(std::vector<double>& v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  return v[std::min(v.size() - 1, static_cast<size_t>(q * (v.size() - 1) + 0.5))];
}

// Receivers of one run: latencies and, per receiver, the sequence numbers seen once.
struct Tally {
  std::vector<double> latencies;
  std::vector<std::vector<bool>> seen;
  std::vector<bool> counted;  // receivers whose losses count (with --kill-node: not the killed node's)
  long received = 0, receivedCounted = 0;
  void Take(int receiver, int seq, int64_t sentNs) {
    auto& s = seen[receiver];
    if (seq < 0) return;
    if (static_cast<size_t>(seq) >= s.size()) s.resize(seq + 1, false);
    if (s[seq]) return;
    s[seq] = true;
    ++received;
    if (counted.empty() || counted[receiver]) ++receivedCounted;
    latencies.push_back((NowNs() - sentNs) / 1e6);
  }
};

// Sends each master's events on its own schedule, at a phase of its own in the period, as
// independent players would: drawn at random (the same in every run), so that workers do
// not all send their first master's event at the same instant, then their second's...
struct Schedule {
  std::vector<Clock::time_point> next;
  std::vector<int> seq;
  std::vector<long> sentBy;  // by room
  std::vector<Clock::duration> offset;
  Clock::time_point roundStart;
  Clock::duration period = std::chrono::microseconds(static_cast<int64_t>(1e6 / kEventsPerSecond));
  // This worker's rooms [first, first + count).
  Schedule(int first, int count) : next(count), seq(count, 0), sentBy(count, 0), offset(count) {
    std::mt19937 random(static_cast<uint32_t>(first));
    std::uniform_int_distribution<int64_t> phase(0, period.count() - 1);
    for (auto& o : offset) o = Clock::duration(phase(random));
  }
  // Numbers go on from the last round, so that receivers tell every event apart.
  Schedule& From(Clock::time_point start) {
    for (size_t m = 0; m < next.size(); ++m) next[m] = start + offset[m];
    roundStart = start;
    return *this;
  }
  // `pump` takes what arrived and waits for more, until the time it is given.
  template <class Send>
  long Run(double seconds, Send&& send, const std::function<void(Clock::time_point)>& pump) {
    std::this_thread::sleep_until(roundStart);
    const auto end = roundStart + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    long sent = 0;
    while (Clock::now() < end) {
      const auto now = Clock::now();
      for (size_t m = 0; m < next.size(); ++m)
        while (next[m] <= now) {
          if (send(static_cast<int>(m), seq[m])) {
            ++sent;
            ++sentBy[m];
          }
          ++seq[m];
          next[m] += period;
        }
      auto due = end;
      for (auto& n : next) due = std::min(due, n);
      pump(due);
    }
    return sent;
  }
};

struct ProcSample {
  double cpuSeconds = 0;
  long rssKiB = 0, peakKiB = 0;
};
ProcSample Sample(pid_t pid) {
  ProcSample s;
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(stat)), {});
  auto close = text.rfind(')');
  if (close != std::string::npos) {
    std::istringstream rest(text.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
      if (i == 14) utime = std::stol(field);
      if (i == 15) stime = std::stol(field);
    }
    s.cpuSeconds = static_cast<double>(utime + stime) / sysconf(_SC_CLK_TCK);
  }
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(status, line);) {
    if (line.rfind("VmRSS:", 0) == 0) s.rssKiB = std::stol(line.substr(6));
    if (line.rfind("VmHWM:", 0) == 0) s.peakKiB = std::stol(line.substr(6));
  }
  return s;
}

// The keepers together: CPU and memory summed.
ProcSample SampleAll(const std::vector<pid_t>& pids) {
  ProcSample all;
  for (auto pid : pids) {
    auto one = Sample(pid);
    all.cpuSeconds += one.cpuSeconds;
    all.rssKiB += one.rssKiB;
    all.peakKiB += one.peakKiB;
  }
  return all;
}

struct Seated : engine::rooms::Callbacks {
  RoomClient client;
  int index = 0;
  Tally* tally = nullptr;
  // Back in its room after its link was lost: when it tries again, whether it asked to join.
  bool lost = false, joining = false;
  Clock::time_point retryAt{}, backAt{};
  explicit Seated(engine::rooms::ClientSettings s) : client(std::move(s)) { client.AddCallbackTarget(this); }
  void OnEvent(const engine::rooms::EventData& e) override {
    if (!tally) return;
    auto t = e.CustomData.find("t");
    auto q = e.CustomData.find("q");
    if (t == e.CustomData.end() || q == e.CustomData.end()) return;
    tally->Take(index, std::get<int32_t>(q->second), std::stoll(std::get<std::string>(t->second)));
  }
};

Figures Summarise(Tally& t, long sent, double seconds) {
  Figures f;
  f.sent = sent;
  f.expected = sent * (kRoomSize - 1);
  f.received = t.received;
  f.deliveredPerSecond = t.received / seconds;
  f.p50 = Percentile(t.latencies, 0.50);
  f.p99 = Percentile(t.latencies, 0.99);
  return f;
}

void Print(const char* what, const Figures& f) {
  std::printf("%-10s delivered %.0f/s, latency p50 %.1f ms, p99 %.1f ms, lost %ld of %ld\n", what, f.deliveredPerSecond, f.p50,
              f.p99, std::max(0L, f.expected - f.received), f.expected);
}

// One worker process: rooms [first, first + count), seated through the keeper with the
// room client; then rounds of the bare relay among the seated players and of the same
// traffic through the keeper, in turn. Each round starts when its "go" file appears (it
// holds the start on the steady clock); results into `out`.bare and `out`.keeper. All the
// process's links (two a client) are served by one loop thread; this thread services only
// the clients and links that have something, and all of them every 50 ms (timers,
// reconnects).
int Worker(const std::string& dir, int first, int count, double seconds, const std::string& out, int killedNode) {
  const int clients = count * kRoomSize;
  // On the cluster (its nodes.json), client g goes to node g mod n: each room spans nodes.
  std::vector<engine::rooms::BrokerNode> nodes;
  auto cluster = nlohmann::json::parse(std::ifstream(dir + "/nodes.json"), nullptr, false);
  if (cluster.is_object() && cluster["nodes"].is_array())
    for (auto& n : cluster["nodes"]) nodes.push_back({n.value("host", "127.0.0.1"), n.value("port", 0), ""});
  auto settingsOf = [&](int i) {
    const int g = first * kRoomSize + i;
    engine::rooms::ClientSettings s;
    engine::rooms::LoadClientSettings(dir + "/u" + std::to_string(g + 1) + ".json", s);
    s.answerTimeout = std::chrono::seconds(60);
    if (!nodes.empty()) {
      // Its own node first, then the next ones: a lost link goes on to the next.
      s.nodes.clear();
      for (size_t k = 0; k < nodes.size(); ++k) s.nodes.push_back(nodes[(g + k) % nodes.size()]);
      s.broker.host = s.nodes[0].host;
      s.broker.port = s.nodes[0].port;
    }
    return s;
  };
  // The killed node's clients (node numbers from 1), whose losses do not count.
  auto onKilled = [&](int i) { return killedNode > 0 && static_cast<int>((first * kRoomSize + i) % nodes.size()) == killedNode - 1; };
  const auto any = settingsOf(0);
  const std::string root = proto::Root(any.app, any.version, any.region);
  auto roomName = [&](int r) { return "bench" + std::to_string(first + r); };
  auto isMaster = [](int i) { return i % kRoomSize == 0; };
  auto phase = [&](const std::string& name) -> Clock::time_point {
    std::ofstream(out + ".ready-" + name) << "1";
    for (;;) {
      std::ifstream go(dir + "/go-" + name);
      int64_t at = 0;
      if (go >> at) return Clock::time_point(std::chrono::nanoseconds(at));
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  };
  auto write = [&](const std::string& name, long sent, const Tally& tally, const std::vector<long>& sentBy) {
    std::ofstream result(out + "." + name);
    long expectedCounted = 0;
    for (int i = 0; i < clients; ++i)
      if (tally.counted[i] && i % kRoomSize != 0) expectedCounted += sentBy[i / kRoomSize];
    result << sent << " " << tally.received << " " << expectedCounted << " " << tally.receivedCounted << "\n";
    for (double l : tally.latencies) result << l << "\n";
    return static_cast<bool>(result);
  };

  auto loop = std::make_shared<MqttConnection::Loop>();
  auto signal = std::make_shared<MqttConnection::Signal>();
  std::vector<std::unique_ptr<Seated>> all;
  // The bare links, and their tags in the signal's list (a client's tag is its Seated).
  std::vector<std::unique_ptr<MqttConnection>> links;
  std::vector<int> bareTag(clients);
  for (int i = 0; i < clients; ++i) bareTag[i] = i;
  std::function<void(int, MqttConnection::Incoming&)> onBare = [](int, MqttConnection::Incoming&) {};
  Clock::time_point lastFull{};
  // Delivers what arrived, then waits for more until `until`; every 50 ms each client
  // also gets `each` (its reconnects).
  auto deliver = [&](Clock::time_point until, const std::function<void(Seated&, Clock::time_point)>& each) {
    for (;;) {
      for (auto* tag : signal->TakeReady()) {
        auto* bare = static_cast<const int*>(tag);
        if (!std::less<const int*>()(bare, bareTag.data()) && std::less<const int*>()(bare, bareTag.data() + clients)) {
          for (auto& in : links[*bare]->Poll()) onBare(*bare, in);
        } else {
          const_cast<Seated*>(static_cast<const Seated*>(tag))->client.Service();
        }
      }
      const auto now = Clock::now();
      if (now - lastFull >= std::chrono::milliseconds(50)) {
        lastFull = now;
        for (auto& s : all) {
          s->client.Service();
          each(*s, now);
        }
      }
      if (now >= until) return;
      // At least 1 ms unless something arrives: sends due sooner go together.
      signal->Wait(std::max(std::chrono::milliseconds(1), std::chrono::ceil<std::chrono::milliseconds>(
                                                                std::min(until, lastFull + std::chrono::milliseconds(50)) - now)));
    }
  };
  // While the clients sit down. One that could not connect (thousands at once on a busy
  // machine) tries again a little later.
  auto retry = [](Seated& s, Clock::time_point now) {
    if (s.client.stage() == RoomClient::Stage::Disconnected && now >= s.retryAt) {
      s.retryAt = now + std::chrono::seconds(1);
      s.client.ConnectUsingSettings();
    }
  };
  auto pumpUntil = [&](const std::function<bool()>& done, int seconds) {
    const auto end = Clock::now() + std::chrono::seconds(seconds);
    while (Clock::now() < end) {
      deliver(Clock::now() + std::chrono::milliseconds(10), retry);
      if (done()) return true;
    }
    return false;
  };

  // Seated, as the keeper runs would have them.
  for (int i = 0; i < clients; ++i) {
    all.push_back(std::make_unique<Seated>(settingsOf(i)));
    all.back()->index = i;
    all.back()->client.ShareLoop(loop, signal, all.back().get());
    all.back()->client.ConnectUsingSettings();
  }
  auto onMaster = [&] {
    return std::all_of(all.begin(), all.end(), [](auto& s) { return s->client.stage() == RoomClient::Stage::OnMaster; });
  };
  if (!pumpUntil(onMaster, 90)) {
    std::fprintf(stderr, "bench_rooms: not every client reached the service\n");
    return 1;
  }
  for (int r = 0; r < count; ++r) all[r * kRoomSize]->client.CreateRoom(roomName(r), {});
  auto made = [&] {
    for (int r = 0; r < count; ++r)
      if (!all[r * kRoomSize]->client.InRoom()) return false;
    return true;
  };
  if (!pumpUntil(made, 90)) {
    std::fprintf(stderr, "bench_rooms: not every room was made\n");
    return 1;
  }
  for (int i = 0; i < clients; ++i)
    if (!isMaster(i)) all[i]->client.JoinRoom(roomName(i / kRoomSize));
  auto full = [&] {
    for (auto& s : all)
      if (!s->client.InRoom() || s->client.CurrentRoom()->PlayerCount() != kRoomSize) return false;
    return true;
  };
  if (!pumpUntil(full, 90)) {
    std::fprintf(stderr, "bench_rooms: not every player was seated\n");
    return 1;
  }
  // A client whose link was lost connects again (on the next node) and sits down in its room.
  auto rejoin = [&](Seated& s, Clock::time_point now) {
    if (s.client.stage() == RoomClient::Stage::Disconnected) {
      s.lost = true;
      s.joining = false;
      if (now >= s.retryAt) {
        s.retryAt = now + std::chrono::milliseconds(250);
        s.client.ConnectUsingSettings();
      }
    } else if (s.lost && s.client.stage() == RoomClient::Stage::OnMaster && !s.joining) {
      s.joining = s.client.JoinRoom(roomName(s.index / kRoomSize));
    } else if (s.lost && s.client.InRoom() && s.client.CurrentRoom()->PlayerCount() == kRoomSize) {
      s.lost = false;
      s.backAt = now;
    }
  };

  // The bare relay: each master publishes on its own voice topic of the room, which the
  // room's seated players read; no keeper in the path. Its links stay up all along.
  Tally bareTally, keptTally;
  bareTally.seen.resize(clients);
  keptTally.seen.resize(clients);
  // A receiver counts when neither it nor its room's master is on the killed node.
  for (int i = 0; i < clients; ++i)
    for (auto* t : {&bareTally, &keptTally}) t->counted.push_back(!onKilled(i) && !onKilled(i - i % kRoomSize));
  for (auto& s : all) s->tally = &keptTally;
  std::vector<std::string> topic(clients);
  for (int i = 0; i < clients; ++i) {
    auto s = settingsOf(i);
    topic[i] = root + "/p/" + s.broker.username + "/voice/" + proto::EncodeLevel(roomName(i / kRoomSize));
    links.push_back(std::make_unique<MqttConnection>());
    links.back()->SetLoop(loop);
    links.back()->SetSignal(signal, &bareTag[i]);
    links.back()->Start(s.broker, s.broker.username + "-bare", std::nullopt);
  }
  std::vector<bool> subscribed(clients, false);
  std::vector<int> bareNode(clients, 0);
  std::vector<Clock::time_point> bareRetry(clients);
  int ready = 0;
  onBare = [&](int i, MqttConnection::Incoming& in) {
    if (in.kind == MqttConnection::Incoming::Kind::Disconnected || in.kind == MqttConnection::Incoming::Kind::ConnectFailed) {
      // Lost: again on the next node, a little later.
      bareRetry[i] = Clock::now() + std::chrono::milliseconds(250);
      return;
    }
    if (in.kind == MqttConnection::Incoming::Kind::Connected && !isMaster(i)) {
      links[i]->Subscribe(topic[i - i % kRoomSize], 1);
    } else if (in.kind == MqttConnection::Incoming::Kind::Connected || in.kind == MqttConnection::Incoming::Kind::Subscribed) {
      if (!subscribed[i]) ++ready;
      subscribed[i] = true;
    } else if (in.kind == MqttConnection::Incoming::Kind::Message) {
      auto j = nlohmann::json::parse(in.payload, nullptr, false);
      if (j.is_object()) bareTally.Take(i, j["d"]["q"]["i"].get<int>(), std::stoll(j["d"]["t"]["s"].get<std::string>()));
    }
  };
  // Clients sit down again, and bare links connect again, each every 50 ms.
  auto rejoinBoth = [&](Seated& s, Clock::time_point now) {
    rejoin(s, now);
    const int i = s.index;
    if (bareRetry[i] != Clock::time_point{} && now >= bareRetry[i]) {
      bareRetry[i] = {};
      auto settings = settingsOf(i);
      if (!settings.nodes.empty()) {
        const auto& node = settings.nodes[++bareNode[i] % settings.nodes.size()];
        settings.broker.host = node.host;
        settings.broker.port = node.port;
      }
      links[i]->Stop();
      links[i]->Start(settings.broker, settings.broker.username + "-bare", std::nullopt);
    }
  };
  auto pump = [&](Clock::time_point until) { deliver(until, rejoinBoth); };
  const auto setupEnd = Clock::now() + std::chrono::seconds(90);
  while (ready < clients && Clock::now() < setupEnd) pump(Clock::now() + std::chrono::milliseconds(10));
  if (ready < clients) {
    std::fprintf(stderr, "bench_rooms: only %d of %d bare links are up\n", ready, clients);
    return 1;
  }
  auto drain = [&](const Tally& tally, long sent) {
    const auto drainEnd = Clock::now() + std::chrono::seconds(3);
    while (Clock::now() < drainEnd && tally.received < sent * (kRoomSize - 1)) pump(Clock::now() + std::chrono::milliseconds(5));
  };
  Schedule bareSchedule(first, count), keptSchedule(first, count);
  long bareSent = 0, keptSent = 0;
  for (int round = 0; round < kRounds; ++round) {
    bareSent += bareSchedule.From(phase("bare-" + std::to_string(round)))
                    .Run(
                        seconds / kRounds,
                        [&](int room, int seq) {
                          // The message a relayed event is, with the same fields.
                          nlohmann::json e{{"c", 1}, {"a", 1}, {"g", 0}, {"n", seq + 1}, {"u", "bench"},
                                           {"d", {{"t", {{"s", std::to_string(NowNs())}}}, {"q", {{"i", seq}}}, {"x", {{"f", 12.5}}}, {"y", {{"f", -3.25}}}}}};
                          return links[room * kRoomSize]->Publish(topic[room * kRoomSize], proto::Dump(e), 1, false);
                        },
                        pump);
    drain(bareTally, bareSent);
    // Through the keeper: events raised to the others.
    keptSent += keptSchedule.From(phase("keeper-" + std::to_string(round)))
                    .Run(
                        seconds / kRounds,
                        [&](int room, int seq) {
                          engine::rooms::PropertyTable d{{"t", std::to_string(NowNs())}, {"q", int32_t{seq}}, {"x", 12.5f}, {"y", -3.25f}};
                          return all[room * kRoomSize]->client.RaiseEvent(1, d, {}, true);
                        },
                        pump);
    drain(keptTally, keptSent);
  }
  for (auto& l : links) l->Stop();
  // When the killed node's clients were back in their rooms (0: never).
  {
    std::ofstream back(out + ".back");
    for (int i = 0; i < clients; ++i)
      if (onKilled(i)) back << (all[i]->backAt == Clock::time_point{} ? 0 : all[i]->backAt.time_since_epoch().count()) << "\n";
  }
  return write("bare", bareSent, bareTally, bareSchedule.sentBy) && write("keeper", keptSent, keptTally, keptSchedule.sentBy) ? 0 : 1;
}

pid_t SpawnSelf(const std::vector<std::string>& args) {
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  return posix_spawn(&pid, "/proc/self/exe", nullptr, nullptr, argv.data(), environ) == 0 ? pid : -1;
}

// The service under test: its folder, its keepers' and its brokers' processes.
struct Service {
  std::string dir;
  std::function<std::vector<pid_t>()> keeperPids;
  std::function<std::vector<pid_t>()> brokerPids;
};

// CPU over the measured rounds: the load generator's (the workers') and the brokers'.
struct Load {
  double generatorSeconds = 0, brokerSeconds = 0, wallSeconds = 0;
  int workers = 0, brokers = 0;
};

// Both ways over every room, in workers of kRoomsPerWorker rooms. `keeper`: the keeper
// processes' CPU over the keeper rounds, and their memory at the end.
// The killed node's clients: how soon after the kill each was back in its room.
struct Comeback {
  std::vector<double> seconds;
  int never = 0;
};

bool Run(const Service& broker, int rooms, double seconds, Figures& bare, Figures& kept, ProcSample& keeper, Load& load,
         int killNode, const std::function<bool()>& killTheNode, Comeback& comeback) {
  std::vector<pid_t> pids;
  std::vector<std::string> outs;
  for (int first = 0; first < rooms; first += kRoomsPerWorker) {
    outs.push_back(broker.dir + "/out." + std::to_string(first));
    pids.push_back(SpawnSelf({"bench_rooms", "--worker", broker.dir, std::to_string(first),
                              std::to_string(std::min(kRoomsPerWorker, rooms - first)), std::to_string(seconds), outs.back(),
                              std::to_string(killNode)}));
  }
  auto stopAll = [&] {
    for (auto pid : pids)
      if (pid > 0) kill(pid, SIGKILL);
  };
  auto alive = [&] {
    for (auto pid : pids) {
      int status = 0;
      if (pid <= 0 || waitpid(pid, &status, WNOHANG) == pid) return false;
    }
    return true;
  };
  auto go = [&](const std::string& name) -> std::optional<Clock::time_point> {
    const auto setupEnd = Clock::now() + std::chrono::seconds(300);
    auto allReady = [&] {
      return std::all_of(outs.begin(), outs.end(), [&](auto& o) { return std::filesystem::exists(o + ".ready-" + name); });
    };
    while (!allReady()) {
      if (!alive() || Clock::now() > setupEnd) {
        std::fprintf(stderr, "bench_rooms: a worker did not get ready for the %s run\n", name.c_str());
        stopAll();
        return std::nullopt;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const auto start = Clock::now() + std::chrono::milliseconds(200);
    {
      std::ofstream file(broker.dir + "/go.tmp");
      file << std::chrono::duration_cast<std::chrono::nanoseconds>(start.time_since_epoch()).count() << "\n";
    }
    std::filesystem::rename(broker.dir + "/go.tmp", broker.dir + "/go-" + name);
    return start;
  };
  const auto roundTime = std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds / kRounds));
  keeper = ProcSample{};
  ProcSample generatorBefore, brokersBefore;
  Clock::time_point measuredFrom;
  // The node killed 10 s into the measured rounds, from a thread of its own: the rounds' start
  // files go on meanwhile.
  std::optional<Clock::time_point> killedAt;
  bool killed = false;
  std::thread killer;
  struct Join {
    std::thread& t;
    ~Join() { if (t.joinable()) t.join(); }
  } joinKiller{killer};
  for (int round = 0; round < kRounds; ++round) {
    auto bareStart = go("bare-" + std::to_string(round));
    if (!bareStart) return false;
    if (round == 0) {
      std::this_thread::sleep_until(*bareStart);
      measuredFrom = Clock::now();
      generatorBefore = SampleAll(pids);
      brokersBefore = SampleAll(broker.brokerPids());
      if (killNode > 0)
        killer = std::thread([&, at = measuredFrom + std::chrono::seconds(10)] {
          std::this_thread::sleep_until(at);
          killedAt = Clock::now();
          killed = killTheNode();
        });
    }
    auto start = go("keeper-" + std::to_string(round));
    if (!start) return false;
    std::this_thread::sleep_until(*start);
    const ProcSample before = SampleAll(broker.keeperPids());
    std::this_thread::sleep_until(*start + roundTime);
    const ProcSample after = SampleAll(broker.keeperPids());
    // The keeper's CPU over its rounds only; its memory as it stands at the end.
    keeper.cpuSeconds += after.cpuSeconds - before.cpuSeconds;
    keeper.rssKiB = after.rssKiB;
    keeper.peakKiB = after.peakKiB;
  }
  // (The workers still run: they drain their last round.)
  load.generatorSeconds = SampleAll(pids).cpuSeconds - generatorBefore.cpuSeconds;
  load.brokerSeconds = SampleAll(broker.brokerPids()).cpuSeconds - brokersBefore.cpuSeconds;
  load.wallSeconds = std::chrono::duration<double>(Clock::now() - measuredFrom).count();
  load.workers = static_cast<int>(pids.size());
  load.brokers = static_cast<int>(broker.brokerPids().size());
  bool ok = true;
  for (auto pid : pids) {
    int status = 0;
    waitpid(pid, &status, 0);
    ok = ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
  }
  if (killer.joinable()) killer.join();
  if (!ok) return false;
  if (killNode > 0) {
    if (!killed || !killedAt) {
      std::fprintf(stderr, "bench_rooms: node %d was not killed (the run is shorter than 10 s?)\n", killNode);
      return false;
    }
    for (auto& o : outs) {
      std::ifstream in(o + ".back");
      for (int64_t at; in >> at;) {
        if (at == 0) ++comeback.never;
        else comeback.seconds.push_back(std::chrono::duration<double>(Clock::time_point(Clock::duration(at)) - *killedAt).count());
      }
    }
  }
  for (auto [name, figures] : {std::pair<const char*, Figures*>{"bare", &bare}, {"keeper", &kept}}) {
    Tally all;
    long sent = 0, expectedCounted = 0;
    for (auto& o : outs) {
      std::ifstream in(o + "." + name);
      long s = 0, r = 0, ec = 0, rc = 0;
      if (!(in >> s >> r >> ec >> rc)) return false;
      sent += s;
      all.received += r;
      expectedCounted += ec;
      all.receivedCounted += rc;
      for (double l; in >> l;) all.latencies.push_back(l);
    }
    *figures = Summarise(all, sent, seconds);
    figures->expectedCounted = expectedCounted;
    figures->receivedCounted = all.receivedCounted;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 8 && std::string(argv[1]) == "--worker")
    return Worker(argv[2], std::atoi(argv[3]), std::atoi(argv[4]), std::atof(argv[5]), argv[6], std::atoi(argv[7]));
  int clients = 1000, nodes = 1, keepers = 1;
  bool killNode = false;
  double seconds = 20;
  for (int i = 1; i < argc; ++i) {
    std::string a = argv[i];
    if (a == "--quick") {
      clients = 40;
      seconds = 3;
    } else if (a == "--clients" && i + 1 < argc) {
      clients = std::atoi(argv[++i]);
    } else if (a == "--seconds" && i + 1 < argc) {
      seconds = std::atof(argv[++i]);
    } else if (a == "--nodes" && i + 1 < argc) {
      nodes = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--keepers" && i + 1 < argc) {
      keepers = std::max(1, std::atoi(argv[++i]));
    } else if (a == "--kill-node") {
      killNode = true;
    } else {
      std::fprintf(stderr, "usage: bench_rooms [--quick] [--clients N] [--seconds S] [--nodes N [--keepers K] [--kill-node]]\n");
      return 2;
    }
  }
  if (killNode && nodes < 2) {
    std::fprintf(stderr, "bench_rooms: --kill-node needs the cluster (--nodes N, N > 1)\n");
    return 2;
  }
  clients = std::max(kRoomSize, clients / kRoomSize * kRoomSize);
  const int rooms = clients / kRoomSize;
  rlimit files{};
  getrlimit(RLIMIT_NOFILE, &files);
  files.rlim_cur = files.rlim_max;  // the broker holds a socket per link
  setrlimit(RLIMIT_NOFILE, &files);

  std::unique_ptr<testsupport::TestBroker> single;
  std::unique_ptr<testsupport::TempDir> clusterDir;
  Service service;
  const std::string clusterScript = std::string(VIEWER_TEST_SOURCE_DIR) + "/tools/cluster/cluster";
  if (nodes == 1) {
    single = std::make_unique<testsupport::TestBroker>(clients, 20);
    if (!single->ok()) {
      std::fprintf(stderr, "bench_rooms: the broker and keeper did not start\n");
      return 1;
    }
    service = {single->dir(), [&] { return std::vector<pid_t>{single->keeperPid()}; },
               [&] { return std::vector<pid_t>{single->brokerPid()}; }};
  } else {
    // The aedes cluster of tools/cluster with one keeper, on ports from 22500.
    clusterDir = std::make_unique<testsupport::TempDir>();
    std::string cmd = clusterScript + " start '" + clusterDir->path() + "' 22500 " + std::to_string(nodes) + " " + std::to_string(keepers);
    for (int i = 1; i <= clients; ++i) cmd += " u" + std::to_string(i);
    if (std::system((cmd + " > '" + clusterDir->path() + "/start.out' 2>&1").c_str()) != 0) {
      std::fprintf(stderr, "bench_rooms: the cluster did not start (%s/start.out)\n", clusterDir->path().c_str());
      std::system((clusterScript + " stop '" + clusterDir->path() + "'").c_str());
      return 1;
    }
    auto pidsOf = [dir = clusterDir->path()](const std::string& what, int count) {
      std::vector<pid_t> out;
      for (int k = 1; k <= count; ++k) {
        std::ifstream in(dir + "/pids/" + what + "-" + std::to_string(k) + ".pid");
        pid_t pid = -1;
        if (in >> pid) out.push_back(pid);
      }
      return out;
    };
    service = {clusterDir->path(), [pidsOf, keepers] { return pidsOf("keeper", keepers); },
               [pidsOf, nodes] { return pidsOf("node", nodes); }};
  }
  struct StopCluster {
    std::function<void()> f;
    ~StopCluster() { if (f) f(); }
  } stopCluster{clusterDir ? std::function<void()>([&] { std::system((clusterScript + " stop '" + clusterDir->path() + "'").c_str()); })
                           : std::function<void()>()};
  std::printf("bench_rooms: %d clients in %d rooms of %d, %.0f events/s per master (QoS 1), %.0f s, %s\n", clients, rooms,
              kRoomSize, kEventsPerSecond, seconds,
              nodes == 1 ? "one mosquitto node"
                         : (std::to_string(nodes) + " aedes nodes sharing Redis, " + std::to_string(keepers) + " keepers").c_str());
  Figures bare, kept;
  ProcSample keeper;
  Load load;
  Comeback comeback;
  auto kill = [&] {
    return std::system((clusterScript + " kill '" + clusterDir->path() + "' node " + std::to_string(nodes) + " down").c_str()) == 0;
  };
  if (!Run(service, rooms, seconds, bare, kept, keeper, load, killNode ? nodes : 0, kill, comeback)) return 1;
  Print("bare relay", bare);
  Print("keeper", kept);
  if (killNode) {
    std::printf("node %d killed at 10 s: lost among the other nodes' clients %ld of %ld (bare relay), %ld of %ld (keeper)\n", nodes,
                std::max(0L, bare.expectedCounted - bare.receivedCounted), bare.expectedCounted,
                std::max(0L, kept.expectedCounted - kept.receivedCounted), kept.expectedCounted);
    std::printf("its %zu clients back in their rooms after p50 %.1f s, at most %.1f s; never: %d\n",
                comeback.seconds.size() + comeback.never, Percentile(comeback.seconds, 0.5),
                comeback.seconds.empty() ? 0.0 : *std::max_element(comeback.seconds.begin(), comeback.seconds.end()), comeback.never);
  }
  std::printf("keeper     CPU %.0f%% of one core, memory %.1f MiB (peak %.1f MiB)\n",
              100 * keeper.cpuSeconds / seconds, keeper.rssKiB / 1024.0, keeper.peakKiB / 1024.0);
  // Both ways' rounds: the generator's CPU beside the brokers' it loads.
  const double measured = std::max(load.wallSeconds, 1e-3);
  std::printf("generator  CPU %.0f%% of one core (%d worker processes); %s CPU %.0f%% of one core (%d, summed)\n",
              100 * load.generatorSeconds / measured, load.workers, nodes == 1 ? "broker" : "nodes", 100 * load.brokerSeconds / measured,
              load.brokers);
  if (load.generatorSeconds > load.brokerSeconds)
    std::printf("bench_rooms: the load generator took more CPU than the %s it measures: the figures are the machine's as much as theirs\n",
                nodes == 1 ? "broker" : "nodes");
  std::printf("ratio %.2f\n", bare.p99 > 0 ? kept.p99 / bare.p99 : 0.0);
  return 0;
}
