#pragma once
// Starting the built programs (viewer, portal, ...) from end-to-end tests.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "engine/Files.h"

extern char** environ;

namespace test_support {

// The build folder holding bin/: $VIEWER_BINARY_DIR, else the one the tests were built in.
inline std::string BinaryDir() {
  const char* env = std::getenv("VIEWER_BINARY_DIR");
  return env && *env ? env : VIEWER_TEST_BINARY_DIR;
}

// Starts args[0] with stdout and stderr into `output`, with `environment` ("NAME=value"
// each) in place of this process's when given; -1 when it cannot start.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& output,
                   const std::vector<std::string>* environment = nullptr) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  std::vector<char*> envp;
  if (environment) {
    for (auto& e : *environment) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
  }
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environment ? envp.data() : environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

// A local server process on a free loopback port ("--port 0"; it prints "listening on
// PORT"), stopped with the object.
class ServerProcess {
 public:
  ServerProcess(std::vector<std::string> args, const std::string& out) {
    args.insert(args.end(), {"--port", "0"});
    pid_ = Spawn(args, out);
    const std::string listening = "listening on ";
    for (int i = 0; i < 500 && pid_ > 0 && port_ == 0; ++i) {
      auto text = engine::files::ReadAllText(out).value_or("");
      if (auto at = text.find(listening); at != std::string::npos) port_ = std::atoi(text.c_str() + at + listening.size());
      if (port_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  ~ServerProcess() {
    if (pid_ <= 0) return;
    kill(pid_, SIGTERM);
    int status = 0;
    waitpid(pid_, &status, 0);
  }
  ServerProcess(const ServerProcess&) = delete;
  ServerProcess& operator=(const ServerProcess&) = delete;
  int port() const { return port_; }

 private:
  pid_t pid_ = -1;
  int port_ = 0;
};

}  // namespace test_support
