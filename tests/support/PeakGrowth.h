#pragma once
// What one call really costs: it runs in a forked child whose peak resident size is reset
// first (Linux's clear_refs), so the growth is the kernel's own count of the pages the call
// touched, not what the code says it allocated. Wall time is measured around the call.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>

namespace testsupport {

struct CallCost {
  long peakGrowthKb = -1;
  double seconds = 0;
  std::string text;  // what the call returned
};

namespace detail {
inline long StatusKb(const char* field) {
  std::ifstream in("/proc/self/status");
  std::string line;
  const size_t n = std::strlen(field);
  while (std::getline(in, line))
    if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':') return std::stol(line.substr(n + 1));
  return -1;
}
}  // namespace detail

// call: () -> std::string. Fails the test when the child does not report.
template <class F>
CallCost MeasureInChild(F&& call) {
  CallCost cost;
  int fds[2];
  if (pipe(fds) != 0) {
    ADD_FAILURE() << "pipe";
    return cost;
  }
  const pid_t pid = fork();
  if (pid == 0) {
    close(fds[0]);
    { std::ofstream("/proc/self/clear_refs") << "5"; }
    const long before = detail::StatusKb("VmRSS");
    const auto start = std::chrono::steady_clock::now();
    const std::string text = call();
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const long peak = detail::StatusKb("VmHWM");
    char head[64];
    const int len = std::snprintf(head, sizeof head, "%ld %.6f\n", peak - before, seconds);
    std::string out(head, static_cast<size_t>(len));
    out += text;
    for (size_t done = 0; done < out.size();) {
      const ssize_t w = write(fds[1], out.data() + done, out.size() - done);
      if (w <= 0) break;
      done += static_cast<size_t>(w);
    }
    _exit(0);
  }
  close(fds[1]);
  std::string got;
  char buffer[4096];
  for (ssize_t r; (r = read(fds[0], buffer, sizeof buffer)) > 0;) got.append(buffer, static_cast<size_t>(r));
  close(fds[0]);
  int status = 0;
  waitpid(pid, &status, 0);
  const size_t line = got.find('\n');
  if (!WIFEXITED(status) || line == std::string::npos ||
      std::sscanf(got.c_str(), "%ld %lf", &cost.peakGrowthKb, &cost.seconds) != 2) {
    ADD_FAILURE() << "the measured call did not finish (status " << status << ")";
    return cost;
  }
  cost.text = got.substr(line + 1);
  return cost;
}

}  // namespace testsupport
