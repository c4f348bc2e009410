#pragma once
// The heatmap record pipeline: as the general one (KafkaAPI) but for gaze samples, to the
// "heatpoints" topic. Records are dropped until EnableAnalytics (the user's consent; no
// start-up cache). A message is finished at 100 records or 10 s after it began and written
// on the thread pool as KAFKA_CACHE_DIR/<guid>.skh; the upload loop POSTs each ".skh" file
// every 5 s (10 s after the first retryable failure): 200 deletes it, 5xx/408/429 or no
// answer keeps it, anything else renames it with "_failed". A permanent singleton; its
// state is static (Reset for tests). Lock order: _messageLock, then a message's list lock.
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

class KafkaHeatmapAPI : public PermanentMonoSingleton<KafkaHeatmapAPI> {
 public:
  using Record = std::shared_ptr<const KafkaEvents::KafkaHeatmapRecordValue>;

  class KafkaMessage {
   public:
    explicit KafkaMessage(std::optional<std::string> schema) : value_schema(std::move(schema)) {}
    void Add(Record record);
    size_t Count() const;
    std::string ToJson() const;
    const std::optional<std::string> value_schema;

   private:
    mutable std::mutex listLock;
    std::vector<Record> records;
  };

  static constexpr const char* CacheFileExtension = "skh";
  static constexpr size_t _recordsInMessageSoftLimit = 100;
  static constexpr double _serializationLoopInterval = 10.0;

  static void LogEvent(Record record);
  static void EnableAnalytics();
  static bool IsEnabled() { return _enabled; }
  static size_t CurrentMessageCount();
  static void WaitForPendingWrites();

  void OnApplicationPause(bool paused) override;
  void OnApplicationQuit() override;
  static void Reset();

 protected:
  void InitializeInstance() override;

 private:
  engine::Routine SerializationRoutine();
  static engine::Task<> UploadLoop();
  static engine::Task<> UploadPass();
  static std::shared_ptr<KafkaMessage> TakeFinishedMessage(bool force);
  static void WriteMessageFile(const KafkaMessage& message, const std::string& folder);
  static void WriteOnPool(std::shared_ptr<KafkaMessage> message);
  static double Now();

  static inline std::mutex _messageLock;
  static inline std::optional<std::string> _schema;
  static inline bool _initialized = false, _enabled = false, _keepUploadLoopRunning = true;
  static inline bool _waitRetryDelay = false, _isUploadLoopRunning = false;
  // An unreachable proxy is a warning once, until an upload gets through again.
  static inline bool _warnedUnreachable = false;
  static inline std::optional<double> _lastCacheTime;
  static inline std::shared_ptr<KafkaMessage> _message;
  static inline CacheFileWriter _writer{std::string(".") + CacheFileExtension};
};

}  // namespace Varnok
