/*
 * Runs a mosquitto broker and a room keeper as child processes for one test. The constructor has
 * broker-setup write the configuration, sets the grace time in keeper.json, and starts the keeper
 * only once the broker accepts connections. A supervisor thread polls the keeper and starts it
 * again when it exits unasked; keeperMutex_ keeps that from overlapping with StartKeeper and
 * StopKeeper. Both processes append to output files in the temp folder, and the keeper's readiness
 * is read from its file.
 */
#include "support/TestBroker.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>
#include <thread>

extern char** environ;

namespace testsupport {

std::string SourceDir() {
  const char* env = std::getenv("VIEWER_SOURCE_DIR");
  return env && *env ? env : VIEWER_TEST_SOURCE_DIR;
}
std::string BinaryDir() {
  const char* env = std::getenv("VIEWER_BINARY_DIR");
  return env && *env ? env : VIEWER_TEST_BINARY_DIR;
}

namespace {
// Binds a loopback TCP socket to `port` (0: any); the port bound, or 0.
int BindLoopback(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  socklen_t len = sizeof a;
  int bound = 0;
  // For port 0 the kernel picks a port and getsockname tells which. When the port is taken, bind
  // fails and 0 is returned, which PortFree sees as a mismatch.
  if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 && getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
    bound = ntohs(a.sin_port);
  close(s);
  return bound;
}
}  // namespace

int FreePort() { return BindLoopback(0); }
bool PortFree(int port) { return BindLoopback(port) == port; }

namespace {

pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // Appending keeps what earlier runs printed, which StartKeeper's count relies on across
  // restarts.
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  // The "p" variant searches PATH, so "mosquitto" can be given as a bare name.
  int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// Blocks until the process has exited and is reaped, so its port and files are no longer in use by
// it. The pid becomes -1, which makes a second call do nothing.
void StopProcess(pid_t& pid) {
  if (pid <= 0) return;
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  pid = -1;
}


bool Accepts(int port) {
  int s = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
  close(s);
  return ok;
}

std::string Read(const std::string& path) {
  std::ifstream in(path);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}
}  // namespace

TestBroker::TestBroker(int users, double restoreGraceSeconds) {
  port_ = FreePort();
  std::string cmd = SourceDir() + "/tools/roomkeeper/broker-setup --plugin '" + BinaryDir() + "/lib/roomaccess.so' '" +
                    dir_.path() + "' " + std::to_string(port_);
  for (int i = 1; i <= users; ++i) cmd += " u" + std::to_string(i);
  // This and the later early returns leave keeperPid_ at -1, so ok() is false.
  if (std::system(cmd.c_str()) != 0) return;
  // With exceptions off, a missing or malformed file gives a discarded value, which is not an
  // object.
  auto keeper = nlohmann::json::parse(Read(dir_ / "keeper.json"), nullptr, false);
  if (!keeper.is_object()) return;
  keeper["restoreGraceSeconds"] = restoreGraceSeconds;
  std::ofstream(dir_ / "keeper.json") << keeper.dump();
  brokerPid_ = Spawn({"mosquitto", "-c", dir_ / "mosquitto.conf"}, dir_ / "mosquitto.out");
  // Up to 300 tries 10 ms apart, so about 3 seconds.
  for (int i = 0; i < 300 && brokerPid_ > 0 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  if (!Accepts(port_)) {
    StopProcess(brokerPid_);
    return;
  }
  StartKeeper();
}

bool TestBroker::RestartBroker() {
  StopProcess(brokerPid_);
  brokerPid_ = Spawn({"mosquitto", "-c", dir_ / "mosquitto.conf"}, dir_ / "mosquitto.out");
  for (int i = 0; i < 300 && brokerPid_ > 0 && !Accepts(port_); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  return brokerPid_ > 0 && Accepts(port_);
}

void TestBroker::Supervise() {
  while (!stopping_) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    // Taken after the sleep, so StartKeeper and StopKeeper can get the lock between polls.
    std::lock_guard<std::mutex> lock(keeperMutex_);
    if (!keeperWanted_ || keeperPid_ <= 0) continue;
    int status = 0;
    // WNOHANG returns 0 while the keeper still runs; its pid comes back once, when it has exited,
    // and that call also reaps it.
    if (waitpid(keeperPid_, &status, WNOHANG) != keeperPid_) continue;
    ++restarts_;
    keeperPid_ = Spawn({BinaryDir() + "/bin/roomkeeper", "--config", dir_ / "keeper.json"}, dir_ / "keeper.out");
  }
}

TestBroker::~TestBroker() {
  stopping_ = true;
  // Joined before the processes stop: nothing can restart the keeper after this, and destroying a
  // joinable thread would end the program.
  if (supervisor_.joinable()) supervisor_.join();
  StopKeeper();
  StopProcess(brokerPid_);
}

bool TestBroker::StartKeeper() {
  // Started once and kept through StopKeeper; while keeperWanted_ is false it only polls.
  if (!supervisor_.joinable()) supervisor_ = std::thread(&TestBroker::Supervise, this);
  // Held through the whole wait below, so the supervisor can't reap or replace the keeper being
  // started.
  std::lock_guard<std::mutex> lock(keeperMutex_);
  keeperWanted_ = true;
  if (keeperPid_ > 0) return true;
  // Ready once it says it is up one more time than before (it says so at every reconnect).
  auto ups = [this] {
    std::string out = KeeperOutput();
    int n = 0;
    for (size_t at = out.find("up with"); at != std::string::npos; at = out.find("up with", at + 1)) ++n;
    return n;
  };
  // The file holds earlier runs too: with two "up with" in it already, only a third means that
  // this keeper is ready.
  const int before = ups();
  keeperPid_ = Spawn({BinaryDir() + "/bin/roomkeeper", "--config", dir_ / "keeper.json"}, dir_ / "keeper.out");
  for (int i = 0; i < 500 && keeperPid_ > 0; ++i) {
    if (ups() > before) return true;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  StopProcess(keeperPid_);
  return false;
}

void TestBroker::StopKeeper() {
  std::lock_guard<std::mutex> lock(keeperMutex_);
  keeperWanted_ = false;
  StopProcess(keeperPid_);
}

std::string TestBroker::KeeperOutput() const { return Read(dir_ / "keeper.out"); }

std::string TestBroker::Password(const std::string& user) const {
  auto j = nlohmann::json::parse(Read(SettingsFile(user)), nullptr, false);
  return j.is_object() ? j.value("password", "") : "";
}

}  // namespace testsupport
