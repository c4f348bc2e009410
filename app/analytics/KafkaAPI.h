#pragma once
// The analytics record pipeline: collects general records, groups them into messages,
// keeps each finished message as a cache file and uploads the files one at a time to the
// "events" topic of the Kafka REST Proxy.
//
// Consent gates everything: before EnableAnalytics (the user's grant) at most 10 records
// are held in memory and replayed into the first message; later ones are dropped. Once
// enabled, a per-frame check finishes the current message when it holds 100 records or
// more, or holds any and was started more than 10 s ago; a pool thread then writes it to
// KAFKA_CACHE_DIR as "<guid>.skm" (a temporary renamed into place, so the uploader never
// reads half a file). Pausing or quitting writes the current message at once.
//
// The upload loop runs a pass every 5 s (10 s after the first retryable failure of the
// run): each ".skm" file is POSTed; 200 deletes it; a 5xx, 408 or 429 answer or no answer
// keeps it for a later pass; any other answer renames it with "_failed" appended, never to
// be sent again. A failure inside a pass is logged and the loop goes on.
//
// Threads: LogEvent, SaveSpecialCommand, the checks and the loop run on the main thread;
// writing a finished message runs on the thread pool. Lock order: _messageLock, then a
// message's listLock. A permanent singleton; almost all state is static (Reset for tests).
#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "analytics/AnalyticsUpload.h"
#include "analytics/KafkaEvents.h"
#include "engine/Routine.h"
#include "engine/Task.h"
#include "foundation/singletons/SingletonBasis.h"

namespace Varnok {

class KafkaAPI : public PermanentMonoSingleton<KafkaAPI> {
 public:
  using Record = std::shared_ptr<const KafkaEvents::KafkaMessageRecordValue>;

  // One batch. Its JSON form is {"value_schema": ..., "records": [{"value": record}, ...]}.
  class KafkaMessage {
   public:
    explicit KafkaMessage(std::optional<std::string> schema) : value_schema(std::move(schema)) {}
    void Add(Record record);
    size_t Count() const;
    std::vector<Record> Records() const;
    // The compact JSON text (under listLock).
    std::string ToJson() const;

    const std::optional<std::string> value_schema;

   private:
    mutable std::mutex listLock;
    std::vector<Record> records;
  };

  static constexpr double _serializationLoopInterval = 10.0;  // seconds
  static constexpr size_t _recordsInMessageSoftLimit = 100;
  static constexpr size_t kStartupCacheLimit = 10;
  static constexpr const char* kExtension = ".skm";
  static constexpr const char* kFailedSuffix = "_failed";

  // Adds a record for upload (or to the start-up cache before consent). Never fails.
  static void LogEvent(Record record);
  // Writes this one record at once into a cache file of its own, consent or not.
  static void SaveSpecialCommand(const std::shared_ptr<const KafkaEvents::SpecialCommand>& record);
  // Starts collection and upload; later calls do nothing.
  static void EnableAnalytics();
  void OnControllerStateChange(const std::string& log);

  // The Avro schema of general records, whitespace removed; none until loaded.
  static const std::optional<std::string>& schema() { return _schema; }
  static bool IsEnabled() { return _enabled; }
  static bool IsUploadLoopRunning() { return _isUploadLoopRunning; }
  static bool WaitsRetryDelay() { return _waitRetryDelay; }
  // What LogEvent holds in memory: the start-up cache, and the current message's records.
  static std::vector<Record> StartupCache() { return startupCache; }
  static std::vector<Record> CurrentMessageRecords();
  // Both of the above, in the order logged.
  static std::vector<Record> Queued();
  // Blocks until every message handed to the pool is written (quit, tests).
  static void WaitForPendingWrites();

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;

  // Back to the state of a fresh process (tests).
  static void Reset();
  static void Clear() { Reset(); }

 protected:
  void InitializeInstance() override;

 private:
  engine::Routine SerializationRoutine();
  static engine::Task<> UploadLoop();
  static engine::Task<> UploadPass();
  enum class UploadOutcome { Sent, Retry, Refused };
  static engine::Task<UploadOutcome> Upload(const std::string& path);
  // Swaps in a new message when the current one is due (or `force` and it has records).
  static std::shared_ptr<KafkaMessage> TakeFinishedMessage(bool force);
  static void WriteMessageFile(const KafkaMessage& message, const std::string& folder);
  static void WriteOnPool(std::shared_ptr<KafkaMessage> message);
  static void WriteCurrentMessageNow();
  static std::shared_ptr<KafkaMessage> NewMessage();
  static std::optional<std::string> LoadSchema();
  static double Now();

  static inline std::mutex _messageLock;
  static inline std::optional<std::string> _schema;
  static inline bool _initialized = false;
  static inline bool _enabled = false;
  static inline bool _keepUploadLoopRunning = true;
  static inline bool _waitRetryDelay = false;
  static inline bool _isUploadLoopRunning = false;
  // An unreachable proxy is a warning once, until an upload gets through again.
  static inline bool _warnedUnreachable = false;
  static inline std::optional<double> _lastCacheTime;
  static inline std::shared_ptr<KafkaMessage> _message;
  static inline std::vector<Record> startupCache;

  static inline CacheFileWriter _writer{kExtension};
};

}  // namespace Varnok
