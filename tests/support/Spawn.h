#pragma once
// Starting the built programs (viewer, portal, ...) from end-to-end tests.
#include <fcntl.h>
#include <spawn.h>

#include <cstdlib>
#include <string>
#include <vector>

extern char** environ;

namespace test_support {

// The build folder holding bin/: $VIEWER_BINARY_DIR, else the one the tests were built in.
inline std::string BinaryDir() {
  const char* env = std::getenv("VIEWER_BINARY_DIR");
  return env && *env ? env : VIEWER_TEST_BINARY_DIR;
}

// Starts args[0] with stdout and stderr into `output`; -1 when it cannot start.
inline pid_t Spawn(const std::vector<std::string>& args, const std::string& output) {
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  std::vector<char*> argv;
  for (auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return rc == 0 ? pid : -1;
}

}  // namespace test_support
