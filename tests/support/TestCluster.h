#pragma once
// The room service on a broker cluster on loopback for tests: Redis, aedes nodes and room
// keepers sharing the rooms, started and stopped with tools/cluster/cluster.
#include <sys/types.h>

#include <string>

#include "support/TempDir.h"

namespace testsupport {

class TestCluster {
 public:
  // Users u1 .. u<users>. Keepers keep the seats of connections gone at their start (or at
  // a takeover) for `restoreGraceSeconds`. `eventRate`, when set, is each user's events a
  // second and burst at the nodes and keepers, in place of the set-up's.
  TestCluster(int nodes, int keepers, int users, double restoreGraceSeconds = 8, double eventRate = 0);
  ~TestCluster();
  TestCluster(const TestCluster&) = delete;
  TestCluster& operator=(const TestCluster&) = delete;

  bool ok() const { return ok_; }
  int NodePort(int node) const { return basePort_ + node; }
  // A user's client settings naming node `node` (1-based).
  std::string SettingsFile(const std::string& user, int node) const;
  std::string Password(const std::string& user) const;
  const std::string& dir() const { return dir_.path(); }

  // kill -9 of a node or a keeper, which the cluster starts again a second later unless
  // `down`; starting one (again, or one more keeper), or the one killed once it is back.
  bool Kill(const std::string& what, int n, bool down = false);
  bool Start(const std::string& what, int n);
  // Stops a node or a keeper (SIGTERM), not to be started again until Start.
  bool Stop(const std::string& what, int n);
  // Stops Redis (SIGTERM) and starts it again; kill -9 of Redis.
  bool RestartRedis();
  bool KillRedis();
  std::string KeeperOutput(int keeper) const;
  // The process of a running node or keeper; 0 when there is none.
  pid_t Pid(const std::string& what, int n) const;

 private:
  bool Run(const std::string& args) const;
  TempDir dir_;
  int basePort_ = 0;
  int portLock_ = -1;  // holds the block of ports against the other tests running side by side
  bool ok_ = false;
};

}  // namespace testsupport
