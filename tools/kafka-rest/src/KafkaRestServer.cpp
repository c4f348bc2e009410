/*
 * Answers Avro produce requests over HTTP on loopback and keeps what it accepted in memory. Start
 * binds the port and runs the accept loop with thread_, and Produce handles each matching request:
 * it takes the current fault, checks the request, validates all records and only then stores them.
 * Request threads share the fault, schemas, offsets, records and answers with the public setters
 * and getters, all under mutex_. stallEnded_ wakes stalled requests when the fault changes or the
 * server stops.
 */
#include "kafka_rest/KafkaRestServer.h"

#include <chrono>

#include "kafka_rest/AvroJson.h"
#include "toolserver/LocalServer.h"

namespace tools::kafka_rest {

namespace {
// The proxy's error codes for a bad produce request.
constexpr int kInvalidSchema = 42205;
constexpr int kValueSchemaMissing = 42202;
constexpr int kJsonAvroConversion = 42203;
constexpr int kUnprocessable = 422;
// A stalled request is let go after this long at the latest, so that no test hangs.
constexpr auto kLongestStall = std::chrono::seconds(30);

// Fills in the response only; the caller still has to add the status to answers_.
void Error(httplib::Response& res, int status, int code, const std::string& message) {
  res.status = status;
  res.set_content(nlohmann::json{{"error_code", code}, {"message", message}}.dump(),
                  KafkaRestServer::kAnswerContentType);
}
}  // namespace

KafkaRestServer::KafkaRestServer() = default;
// The handlers capture `this`, so the accept thread must be finished before the members go.
KafkaRestServer::~KafkaRestServer() { Stop(); }

// A non-null http_ marks the server as running. A failed bind clears it again, so Start can be
// retried.
bool KafkaRestServer::Start(int port) {
  if (http_) return false;
  auto http = std::make_unique<httplib::Server>();
  // One request per connection, so an idle client does not keep a worker waiting for the next one.
  http->set_keep_alive_max_count(1);
  tools::AllowAddressReuse(*http);
  // Runs for requests that match no route too, so the log can hold lines Answers() lacks. The lock
  // keeps SetLogFile from closing the file during a write.
  http->set_logger([this](const httplib::Request& req, const httplib::Response& res) {
    std::lock_guard lock(mutex_);
    if (!logFile_) return;
    std::fprintf(logFile_.get(), "%s %s %d\n", req.method.c_str(), req.path.c_str(), res.status);
    std::fflush(logFile_.get());
  });
  http->Post(R"(/topics/([A-Za-z0-9._-]+))",
             [this](const httplib::Request& req, httplib::Response& res) { Produce(req, res); });
  {
    std::lock_guard lock(mutex_);
    // Left set from an earlier Stop, this would end every stall at once after a restart.
    stopping_ = false;
  }
  http_ = std::move(http);
  const int bound = tools::BindLoopback(*http_, port);
  if (bound <= 0) {
    http_.reset();
    return false;
  }
  port_ = bound;
  return tools::RunAcceptLoop(*http_, thread_);
}

// Stalled requests are released before the join, which would otherwise wait for them up to
// kLongestStall. A second call does nothing. Records, offsets, schemas and the fault are kept, so
// a restarted server continues its offsets.
void KafkaRestServer::Stop() {
  if (!http_) return;
  {
    std::lock_guard lock(mutex_);
    stopping_ = true;
  }
  stallEnded_.notify_all();
  http_->stop();
  if (thread_.joinable()) thread_.join();
  http_.reset();
  port_ = 0;
}

// An empty path turns logging off and counts as success. If the open fails, the previous log is
// closed all the same and nothing is logged.
bool KafkaRestServer::SetLogFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  logFile_.reset(path.empty() ? nullptr : std::fopen(path.c_str(), "a"));
  return path.empty() || logFile_;
}

bool KafkaRestServer::SetRecordsFile(const std::string& path) {
  std::lock_guard lock(mutex_);
  recordsFile_.reset(path.empty() ? nullptr : std::fopen(path.c_str(), "a"));
  return path.empty() || recordsFile_;
}

void KafkaRestServer::SetFault(Fault fault) {
  {
    std::lock_guard lock(mutex_);
    fault_ = fault;
    // Changes even if the same fault is set again, so any call releases the requests stalled at
    // that time.
    ++faultGeneration_;
  }
  stallEnded_.notify_all();
}

// Returns the fault as it was before counting down. With remaining 2, the first call leaves 1, the
// second still returns the fault but resets it, and the third gets None. Values of 0 or less are
// never counted down.
Fault KafkaRestServer::TakeFault() {
  std::lock_guard lock(mutex_);
  Fault now = fault_;
  if (fault_.kind != Fault::Kind::None && fault_.remaining > 0 && --fault_.remaining == 0) fault_ = Fault{};
  return now;
}

std::vector<AcceptedRecord> KafkaRestServer::Accepted(const std::string& topic) const {
  std::lock_guard lock(mutex_);
  if (topic.empty()) return accepted_;
  std::vector<AcceptedRecord> out;
  for (const auto& r : accepted_)
    if (r.topic == topic) out.push_back(r);
  return out;
}

std::vector<int> KafkaRestServer::Answers() const {
  std::lock_guard lock(mutex_);
  return answers_;
}

// Schemas are cached by their exact text, so a difference in whitespace gives a new id. Ids start
// at 1, and text that fails to parse is not cached.
std::shared_ptr<AvroSchema> KafkaRestServer::SchemaFor(const std::string& text, int& id, std::string& error) {
  {
    std::lock_guard lock(mutex_);
    if (auto it = schemas_.find(text); it != schemas_.end()) {
      id = it->second.first;
      return it->second.second;
    }
  }
  auto schema = AvroSchema::Parse(text, error);
  if (!schema) return nullptr;
  std::lock_guard lock(mutex_);
  // Parsing ran without mutex_, so another request may have added the same text meanwhile. emplace
  // then keeps the first entry, and both requests get its id and schema.
  auto [it, added] = schemas_.emplace(text, std::make_pair(static_cast<int>(schemas_.size()) + 1, schema));
  id = it->second.first;
  return it->second.second;
}

void KafkaRestServer::Produce(const httplib::Request& req, httplib::Response& res) {
  const std::string topic = req.matches[1];
  // Taken before any check, so a malformed request uses up one count of the fault as well.
  const Fault fault = TakeFault();
  if (fault.kind == Fault::Kind::Stall) {
    std::unique_lock lock(mutex_);
    const int generation = faultGeneration_;
    // Waiting releases mutex_, so other requests and SetFault can proceed. Whether a fault change,
    // Stop or the time limit ends the wait, the answer is 503.
    stallEnded_.wait_for(lock, kLongestStall, [&] { return stopping_ || faultGeneration_ != generation; });
    Error(res, 503, 50301, "stalled");
    // mutex_ is still held here, so the status is added directly; locking it again would deadlock.
    answers_.push_back(res.status);
    return;
  }
  auto answer = [&](httplib::Response& r) {
    std::lock_guard lock(mutex_);
    answers_.push_back(r.status);
  };
  if (fault.kind == Fault::Kind::Status) {
    // The error code is derived from the status: 503 gives 50300 and 500 gives 50000.
    Error(res, fault.status, fault.status * 100, fault.status == 503 ? "Service Unavailable" : "Internal Server Error");
    answer(res);
    return;
  }
  const std::string contentType = req.get_header_value("Content-Type");
  // Only the start is compared, so a parameter such as "; charset=utf-8" may follow. A missing
  // header reads as empty and gets 415.
  if (contentType.rfind(kAvroContentType, 0) != 0) {
    Error(res, 415, 415, "HTTP 415 Unsupported Media Type");
    answer(res);
    return;
  }
  nlohmann::json body;
  try {
    body = nlohmann::json::parse(req.body);
  } catch (const nlohmann::json::exception& e) {
    Error(res, 400, 400, std::string("Unexpected character in request body: ") + e.what());
    answer(res);
    return;
  }
  if (!body.is_object() || !body.contains("value_schema") || !body["value_schema"].is_string()) {
    Error(res, kUnprocessable, kValueSchemaMissing, "Request includes values but does not include value schema");
    answer(res);
    return;
  }
  if (!body.contains("records") || !body["records"].is_array()) {
    Error(res, kUnprocessable, kUnprocessable, "records may not be empty");
    answer(res);
    return;
  }
  int schemaId = 0;
  std::string error;
  auto schema = SchemaFor(body["value_schema"].get<std::string>(), schemaId, error);
  if (!schema) {
    Error(res, kUnprocessable, kInvalidSchema, "Invalid schema: " + error);
    answer(res);
    return;
  }
  size_t index = 0;
  // This pass only validates. Storing waits until every record has passed, so one bad record means
  // none of the batch is kept; the message names it by its zero-based index.
  for (const auto& record : body["records"]) {
    if (!record.is_object() || !record.contains("value")) {
      Error(res, kUnprocessable, kJsonAvroConversion, "Conversion of JSON to Avro failed: record " +
                                                          std::to_string(index) + " has no value");
      answer(res);
      return;
    }
    if (auto why = schema->Validate(record["value"]); !why.empty()) {
      Error(res, kUnprocessable, kJsonAvroConversion,
            "Conversion of JSON to Avro failed: record " + std::to_string(index) + ": " + why);
      answer(res);
      return;
    }
    ++index;
  }
  nlohmann::json offsets = nlohmann::json::array();
  {
    std::lock_guard lock(mutex_);
    // A new topic starts at 0. The lock is held for the whole batch, so its offsets are
    // consecutive: from 5, three records get 5, 6 and 7, and the next batch starts at 8.
    long long& next = nextOffset_[topic];
    for (const auto& record : body["records"]) {
      AcceptedRecord kept{topic, schemaId, next++, record["value"]};
      offsets.push_back({{"partition", 0}, {"offset", kept.offset}, {"error_code", nullptr}, {"error", nullptr}});
      if (recordsFile_) {
        const nlohmann::json line{{"topic", topic}, {"value_schema_id", schemaId}, {"offset", kept.offset},
                                  {"value", kept.value}};
        std::fprintf(recordsFile_.get(), "%s\n", line.dump().c_str());
      }
      // Comes last in the loop because the move empties `kept`, which the offset entry and the
      // file line read.
      accepted_.push_back(std::move(kept));
    }
    if (recordsFile_) std::fflush(recordsFile_.get());
  }
  res.status = 200;
  res.set_content(nlohmann::json{{"key_schema_id", nullptr}, {"value_schema_id", schemaId}, {"offsets", offsets}}.dump(),
                  kAnswerContentType);
  // Has to follow the block above, since answer() locks mutex_ itself.
  answer(res);
}

}  // namespace tools::kafka_rest
