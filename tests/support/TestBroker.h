#pragma once
// The room service on loopback for tests: Debian's mosquitto on a free port with a
// generated configuration (password file, pattern ACL; tools/roomkeeper/broker-setup) and
// the room keeper (build/bin/roomkeeper), stopped with the object.
#include <sys/types.h>

#include <string>
#include <vector>

#include "support/TempDir.h"

namespace testsupport {

class TestBroker {
 public:
  // Users u1 .. u<users> get their own credentials.
  explicit TestBroker(int users = 4);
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
  // What the keeper printed so far.
  std::string KeeperOutput() const;

 private:
  TempDir dir_;
  int port_ = 0;
  pid_t brokerPid_ = -1;
  pid_t keeperPid_ = -1;
  int keeperRuns_ = 0;
};

}  // namespace testsupport
