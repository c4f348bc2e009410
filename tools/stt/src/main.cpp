// stt --key KEY [--port N] [--phrases FILE] [--phrase TEXT]... [--log FILE]
// Serves the speech-to-text stand-in on 127.0.0.1 until SIGINT or SIGTERM; prints
// "listening on PORT" once it accepts connections (port 0 or no --port: a free port).
// It listens for the phrases given (one a line in FILE, and each --phrase), else for the
// viewer's voice commands. The key may also come from $STT_API_KEY.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "stt/SttServer.h"
#include "toolserver/LocalServer.h"

namespace {
int Usage() {
  std::fprintf(stderr, "usage: stt --key KEY [--port N] [--phrases FILE] [--phrase TEXT]... [--log FILE]\n");
  return 2;
}
// What the viewer's commands say.
const char* const kCommandPhrases[] = {"menu on", "menu off", "screenshot", "floor plan", "map", "hide",
                                       "left",    "right",    "sound on",   "sound off",  "mark"};
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  const char* envKey = std::getenv("STT_API_KEY");
  std::string key = envKey ? envKey : "", log;
  std::vector<std::string> phrases;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--port") {
      if (!tools::ParseInt(value, 0, 65535, port)) return Usage();
    } else if (arg == "--key") {
      key = value;
    } else if (arg == "--phrase") {
      phrases.emplace_back(value);
    } else if (arg == "--phrases") {
      std::ifstream in(value);
      if (!in) {
        std::fprintf(stderr, "stt: cannot read %s\n", value);
        return 1;
      }
      for (std::string line; std::getline(in, line);)
        if (!line.empty()) phrases.push_back(line);
    } else if (arg == "--log") {
      log = value;
    } else {
      return Usage();
    }
  }
  if (key.empty()) return Usage();
  if (phrases.empty()) phrases.assign(std::begin(kCommandPhrases), std::end(kCommandPhrases));

  const sigset_t stopSignals = tools::BlockStopSignals();

  std::string error;
  std::shared_ptr<tools::stt::Recognizer> recognizer = tools::stt::Recognizer::Create(phrases, error);
  if (!recognizer) {
    std::fprintf(stderr, "stt: %s\n", error.c_str());
    return 1;
  }
  tools::stt::SttServer server(key, recognizer);
  if (!server.SetLogFile(log)) {
    std::fprintf(stderr, "stt: cannot open the log file\n");
    return 1;
  }
  return tools::Serve(server, port, stopSignals, "stt");
}
