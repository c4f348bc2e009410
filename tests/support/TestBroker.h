#pragma once
// The room service on loopback for tests: Debian's mosquitto on a free port with a
// generated configuration (password file, the room access plugin build/lib/roomaccess.so;
// tools/roomkeeper/broker-setup) and the room keeper (build/bin/roomkeeper), stopped with
// the object. The keeper's user ("keeper", SettingsFile("keeper")) reads every topic.
#include <sys/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

// The source tree and the build folder holding bin/ and lib/: $VIEWER_SOURCE_DIR and
// $VIEWER_BINARY_DIR, else the ones the tests were built from and in.
std::string SourceDir();
std::string BinaryDir();
// A loopback TCP port nothing listens on at the moment of asking.
int FreePort();
// Whether nothing listens on the loopback TCP port at the moment of asking.
bool PortFree(int port);

class TestBroker {
 public:
  // Users u1 .. u<users> get their own credentials. A restarted keeper keeps the seats of
  // connections gone meanwhile for `restoreGraceSeconds`.
  explicit TestBroker(int users = 4, double restoreGraceSeconds = 8);
  ~TestBroker();
  TestBroker(const TestBroker&) = delete;
  TestBroker& operator=(const TestBroker&) = delete;

  bool ok() const { return brokerPid_ > 0 && keeperPid_ > 0; }
  int port() const { return port_; }
  // The client settings file of a user ("u1", ...): host, port, credentials, topic root.
  std::string SettingsFile(const std::string& user) const { return dir_ / (user + ".json"); }
  std::string Password(const std::string& user) const;
  const std::string& dir() const { return dir_.path(); }

  bool StartKeeper();
  void StopKeeper();
  // Stops the broker (it saves its retained messages) and starts it again on the same port;
  // the running keeper reconnects by itself.
  bool RestartBroker();
  // How often the keeper exited by itself (and was started again, as scripts/run does).
  int KeeperRestarts() const { return restarts_; }
  // The running keeper's and broker's processes (-1 when none), for whoever measures them.
  pid_t keeperPid() const { return keeperPid_; }
  pid_t brokerPid() const { return brokerPid_; }
  // What the keeper printed so far.
  std::string KeeperOutput() const;

 private:
  TempDir dir_;
  int port_ = 0;
  pid_t brokerPid_ = -1;
  pid_t keeperPid_ = -1;
  // The supervisor: restarts a keeper that exits while it should run.
  void Supervise();
  std::mutex keeperMutex_;
  bool keeperWanted_ = false;
  std::atomic<int> restarts_{0};
  std::atomic<bool> stopping_{false};
  std::thread supervisor_;
};

}  // namespace testsupport
