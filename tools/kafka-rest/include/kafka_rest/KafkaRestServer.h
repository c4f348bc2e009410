#pragma once
// A local stand-in for the Kafka REST Proxy's Avro produce endpoint, on loopback, for tests
// and the demo. POST /topics/<topic> takes {"value_schema": "<Avro schema>", "records":
// [{"value": ...}, ...]} with Content-Type "application/vnd.kafka.avro.v2+json"; every
// record is read against the schema with a real Avro library (AvroJson.h). It answers as
// the proxy does: 200 with one offset per record, or 422 with {"error_code", "message"}
// and nothing produced when any record (or the schema) is bad; 415 for another content
// type. What it accepted is kept per topic, in order, and can be appended to a file.
//
// A fault can be switched on for tests: answer 500 or 503, or stall (hold the request
// without answering until the fault is cleared or the server stops), for the next N
// produce requests or all of them. Start and Stop belong to the owner's thread; the rest
// may be called from any thread.
#include <httplib.h>

#include <condition_variable>
#include <cstdio>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <thread>
#include <vector>

namespace tools::kafka_rest {

class AvroSchema;

struct AcceptedRecord {
  std::string topic;
  int valueSchemaId = 0;
  long long offset = 0;
  nlohmann::json value;  // as the client sent it
};

struct Fault {
  enum class Kind { None, Status, Stall };
  Kind kind = Kind::None;
  int status = 500;
  int remaining = -1;  // produce requests it applies to; -1: all until cleared
};

class KafkaRestServer {
 public:
  static constexpr const char* kAvroContentType = "application/vnd.kafka.avro.v2+json";
  static constexpr const char* kAnswerContentType = "application/vnd.kafka.v2+json";

  KafkaRestServer();
  ~KafkaRestServer();
  KafkaRestServer(const KafkaRestServer&) = delete;
  KafkaRestServer& operator=(const KafkaRestServer&) = delete;

  // port 0: a free port. False when the port cannot be bound or the server already runs.
  bool Start(int port = 0);
  void Stop();
  int Port() const { return port_; }
  std::string BaseUrl() const { return "http://127.0.0.1:" + std::to_string(port_); }

  // Appends "POST PATH STATUS" per answered request.
  bool SetLogFile(const std::string& path);
  // Appends each accepted record as one line {"topic", "value_schema_id", "offset", "value"}.
  bool SetRecordsFile(const std::string& path);

  void SetFault(Fault fault);
  void ClearFault() { SetFault(Fault{}); }

  std::vector<AcceptedRecord> Accepted(const std::string& topic = {}) const;
  // Produce requests answered so far, with their status, in order.
  std::vector<int> Answers() const;

 private:
  void Produce(const httplib::Request& req, httplib::Response& res);
  // The fault to apply to this request, consuming one use.
  Fault TakeFault();
  std::shared_ptr<AvroSchema> SchemaFor(const std::string& text, int& id, std::string& error);

  std::unique_ptr<httplib::Server> http_;
  std::thread thread_;
  int port_ = 0;

  mutable std::mutex mutex_;
  std::condition_variable stallEnded_;
  bool stopping_ = false;
  Fault fault_;
  int faultGeneration_ = 0;  // a stall holds its request until this changes
  std::map<std::string, std::pair<int, std::shared_ptr<AvroSchema>>> schemas_;
  std::map<std::string, long long> nextOffset_;
  std::vector<AcceptedRecord> accepted_;
  std::vector<int> answers_;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> logFile_{nullptr, &std::fclose};
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> recordsFile_{nullptr, &std::fclose};
};

}  // namespace tools::kafka_rest
