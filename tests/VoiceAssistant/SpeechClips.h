#pragma once
// Spoken test clips made at test time: espeak-ng speaks the phrase to a WAV file (at 120
// words a minute, which the recogniser follows best), sox makes it 16-bit mono at the rate
// asked for, with silence before and after; silences alone too.
// Phrases are the tests' own words, passed as single arguments (no shell).
#include <sys/wait.h>

#include <string>
#include <vector>

#include "support/Spawn.h"

namespace voicetest {

// Runs the program found on PATH with its arguments; true when it exits with 0.
inline bool Run(const std::vector<std::string>& args, const std::string& log) {
  std::vector<std::string> full = {"/usr/bin/env"};
  full.insert(full.end(), args.begin(), args.end());
  const pid_t pid = test_support::Spawn(full, log);
  if (pid < 0) return false;
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return false;
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

inline bool SpeakToWav(const std::string& phrase, const std::string& path, int rate = 44100, double before = 0,
                       double after = 0) {
  const std::string raw = path + ".espeak.wav";
  if (!Run({"espeak-ng", "-s", "120", "-w", raw, phrase}, path + ".log")) return false;
  return Run({"sox", raw, "-r", std::to_string(rate), "-b", "16", "-c", "1", path, "pad", std::to_string(before),
              std::to_string(after)},
             path + ".log");
}

inline bool SilenceToWav(const std::string& path, double seconds, int rate = 44100) {
  return Run({"sox", "-n", "-r", std::to_string(rate), "-b", "16", "-c", "1", path, "trim", "0",
              std::to_string(seconds)},
             path + ".log");
}

}  // namespace voicetest
