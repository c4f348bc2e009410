// kafka-rest [--port N] [--log FILE] [--records FILE] [--fail STATUS] [--stall] [--count N]
// Serves the Kafka REST Proxy stand-in on 127.0.0.1 until SIGINT or SIGTERM; prints
// "listening on PORT" once it accepts connections (port 0 or no --port: a free port).
// --fail STATUS answers the first --count produce requests (all without --count) with
// STATUS; --stall holds them unanswered instead.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "kafka_rest/KafkaRestServer.h"
#include "toolserver/LocalServer.h"

namespace {
int Usage() {
  std::fprintf(stderr,
               "usage: kafka-rest [--port N] [--log FILE] [--records FILE] [--fail STATUS | --stall] [--count N]\n");
  return 2;
}
}  // namespace

int main(int argc, char** argv) {
  int port = 0;
  std::string log, records;
  tools::kafka_rest::Fault fault;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--stall") {
      fault.kind = tools::kafka_rest::Fault::Kind::Stall;
      continue;
    }
    if (i + 1 >= argc) return Usage();
    const char* value = argv[++i];
    if (arg == "--port") {
      if (!tools::ParseInt(value, 0, 65535, port)) return Usage();
    } else if (arg == "--log") {
      log = value;
    } else if (arg == "--records") {
      records = value;
    } else if (arg == "--fail") {
      fault.kind = tools::kafka_rest::Fault::Kind::Status;
      if (!tools::ParseInt(value, 100, 599, fault.status)) return Usage();
    } else if (arg == "--count") {
      if (!tools::ParseInt(value, 1, 1000000, fault.remaining)) return Usage();
    } else {
      return Usage();
    }
  }

  const sigset_t stopSignals = tools::BlockStopSignals();

  tools::kafka_rest::KafkaRestServer server;
  if (!server.SetLogFile(log) || !server.SetRecordsFile(records)) {
    std::fprintf(stderr, "kafka-rest: cannot open the log or records file\n");
    return 1;
  }
  server.SetFault(fault);
  return tools::Serve(server, port, stopSignals, "kafka-rest");
}
