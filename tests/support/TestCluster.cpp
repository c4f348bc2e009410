/*
 * Runs a cluster of broker nodes, room keepers and Redis for one test through the
 * tools/cluster/cluster script. The constructor locks a block of ports, has broker-setup generate
 * the configuration, edits it, and then starts everything. Later kills, stops and starts are each
 * one script call through Run, and Pid reads process ids from files in the cluster's folder.
 */
#include "support/TestCluster.h"

#include "support/TestBroker.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <nlohmann/json.hpp>
#include <random>
#include <sstream>

namespace testsupport {

namespace {
std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
// A block of 8 consecutive free ports in 21000-21999, from a random start. Tests run side
// by side: each holds a lock on its block's file until it ends (the lock goes with the
// process), so two clusters never pick overlapping ports between checking and listening.
constexpr int kBlock = 8;
int FreeRange(int count, int& lock) {
  // A larger count would run into the next block, which this lock does not cover.
  if (count > kBlock) return 0;
  std::random_device rd;
  for (int attempt = 0; attempt < 100; ++attempt) {
    // 1000 / 8 gives 125 blocks, with bases 21000, 21008 and so on to 21992. Bases differ by
    // multiples of 8, so two blocks are either the same or disjoint, and one lock per base is
    // enough.
    int base = 21000 + kBlock * static_cast<int>(rd() % (1000 / kBlock));
    // O_CLOEXEC matters because a flock belongs to the open file: a started program that inherited
    // the descriptor would keep the block locked after the test ended.
    int fd = open(("/tmp/viewer-test-ports-" + std::to_string(base) + ".lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) continue;
    // Does not wait for a held block; another random one is tried instead.
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
      close(fd);
      continue;
    }
    bool all = true;
    // The lock binds only those who take it, so other programs may still be listening in the
    // block.
    for (int i = 0; i < count && all; ++i) all = PortFree(base + i);
    if (all) {
      lock = fd;
      return base;
    }
    close(fd);
  }
  return 0;
}
}  // namespace

TestCluster::TestCluster(int nodes, int keepers, int users, double restoreGraceSeconds, double eventRate) {
  // One port more than there are nodes: the script gets the base, broker-setup the port after it.
  // With blocks of 8 this allows at most 7 nodes.
  basePort_ = FreeRange(nodes + 1, portLock_);
  if (!basePort_) return;
  std::string setup = SourceDir() + "/tools/roomkeeper/broker-setup --plugin '" + BinaryDir() + "/lib/roomaccess.so' '" +
                      dir_.path() + "' " + std::to_string(basePort_ + 1);
  for (int i = 1; i <= users; ++i) setup += " u" + std::to_string(i);
  if (std::system(setup.c_str()) != 0) return;
  auto keeper = nlohmann::json::parse(Read(dir_ / "keeper.json"), nullptr, false);
  if (!keeper.is_object()) return;
  keeper["restoreGraceSeconds"] = restoreGraceSeconds;
  if (eventRate > 0) {
    keeper["eventsPerSecond"] = keeper["eventBurst"] = eventRate;
    // The nodes take theirs from the mosquitto rule's options.
    std::string conf = Read(dir_ / "mosquitto.conf");
    for (const char* option : {"plugin_opt_events_per_second ", "plugin_opt_event_burst "}) {
      const size_t at = conf.find(option);
      if (at == std::string::npos) return;
      const size_t value = at + std::strlen(option);
      // Replaces the rest of the line after the option's name. On a last line without a newline,
      // find gives npos and replace stops at the end of the text.
      conf.replace(value, conf.find('\n', value) - value, std::to_string(static_cast<long long>(eventRate)));
    }
    std::ofstream(dir_ / "mosquitto.conf") << conf;
  }
  // The temporary stream closes at the end of the statement, so the file is complete before the
  // script starts.
  std::ofstream(dir_ / "keeper.json") << keeper.dump();
  ok_ = Run("start '" + dir_.path() + "' " + std::to_string(basePort_) + " " + std::to_string(nodes) + " " +
            std::to_string(keepers));
}

TestCluster::~TestCluster() {
  Run("stop '" + dir_.path() + "'");
  // Released only after the stop, so another test can't claim the block while this cluster still
  // listens on it.
  if (portLock_ >= 0) close(portLock_);
}

bool TestCluster::Run(const std::string& args) const {
  const std::string cmd = "ROOMKEEPER='" + BinaryDir() + "/bin/roomkeeper' ROOMACCESS='" + BinaryDir() +
                          "/lib/roomaccess.so' " + SourceDir() + "/tools/cluster/cluster " + args +
                          " >>'" + dir_.path() + "/cluster.out' 2>&1";
  if (std::system(cmd.c_str()) == 0) return true;
  // Its folder goes with the test: what the script said is all that is left to read.
  const std::string out = Read(dir_ / "cluster.out");
  // Prints the last 2000 characters at most: of 5000, those from 3000 on.
  std::fprintf(stderr, "cluster %s failed:\n%s\n", args.c_str(), out.substr(out.size() > 2000 ? out.size() - 2000 : 0).c_str());
  return false;
}

std::string TestCluster::SettingsFile(const std::string& user, int node) const {
  auto j = nlohmann::json::parse(Read(dir_ / (user + ".json")), nullptr, false);
  if (!j.is_object()) return {};
  j["port"] = NodePort(node);
  // A file for each user and node, such as u1-node2.json, so settings for different nodes can be
  // used side by side and the generated file stays as it was.
  const std::string path = dir_ / (user + "-node" + std::to_string(node) + ".json");
  std::ofstream(path) << j.dump();
  return path;
}

std::string TestCluster::Password(const std::string& user) const {
  auto j = nlohmann::json::parse(Read(dir_ / (user + ".json")), nullptr, false);
  return j.is_object() ? j.value("password", "") : "";
}

bool TestCluster::Kill(const std::string& what, int n, bool down) {
  return Run("kill '" + dir_.path() + "' " + what + " " + std::to_string(n) + (down ? " down" : ""));
}

bool TestCluster::Stop(const std::string& what, int n) {
  return Run("stop-one '" + dir_.path() + "' " + what + " " + std::to_string(n));
}

bool TestCluster::RestartRedis() { return Run("restart-redis '" + dir_.path() + "'"); }

bool TestCluster::KillRedis() { return Run("kill '" + dir_.path() + "' redis 1"); }

bool TestCluster::Start(const std::string& what, int n) {
  return Run("start-one '" + dir_.path() + "' " + what + " " + std::to_string(n));
}

pid_t TestCluster::Pid(const std::string& what, int n) const {
  std::ifstream file(dir_ / ("pids/" + what + "-" + std::to_string(n) + ".pid"));
  pid_t pid = 0;
  // 0 when the pid file is missing or holds no number. Check for it before calling kill(), where
  // pid 0 means the caller's own process group.
  return file >> pid ? pid : 0;
}

std::string TestCluster::KeeperOutput(int keeper) const { return Read(dir_ / ("keeper-" + std::to_string(keeper) + ".out")); }

}  // namespace testsupport
