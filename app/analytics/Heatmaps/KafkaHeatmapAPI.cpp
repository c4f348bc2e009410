/*
 * Collects heatmap records in memory, turns them into cache files and posts those files to the
 * proxy. LogEvent fills the current message, SerializationRoutine swaps it out when it is full or
 * old enough and has the pool write it, and UploadLoop sends whatever files the cache folder
 * holds, those of an earlier run included. The two halves meet only in that folder, so a record
 * survives a restart once its file is written. InitializeInstance has to load the schema before
 * EnableAnalytics can start either loop.
 */
#include "analytics/Heatmaps/KafkaHeatmapAPI.h"

#include <atomic>
#include <filesystem>

#include "analytics/AnalyticsConsentController.h"
#include "analytics/AnalyticsUpload.h"
#include "engine/Assets.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Wait.h"
#include "foundation/Directories.h"
#include "foundation/Settings/AppSettings.h"

namespace Varnok {

namespace {
// Reset raises this number. A loop that resumes from a wait and finds it changed belongs to the
// old state and must end without touching the new one.
std::atomic<int> loopGeneration{0};
const std::string kExtension = std::string(".") + KafkaHeatmapAPI::CacheFileExtension;
bool EndsWith(const std::string& text, const std::string& end) {
  // The size test comes first because the unsigned subtraction would wrap for a text shorter than
  // the ending.
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

void KafkaHeatmapAPI::KafkaMessage::Add(Record record) {
  std::lock_guard lock(listLock);
  records.push_back(std::move(record));
}

size_t KafkaHeatmapAPI::KafkaMessage::Count() const {
  std::lock_guard lock(listLock);
  return records.size();
}

// The body has the form {"value_schema": "...", "records": [{"value": {...}}]}. Records become
// JSON only here, so for pool writes that work stays off the main thread.
std::string KafkaHeatmapAPI::KafkaMessage::ToJson() const {
  engine::json::Json body = engine::json::Json::object();
  body["value_schema"] = value_schema ? engine::json::Json(*value_schema) : engine::json::Json(nullptr);
  auto& list = body["records"] = engine::json::Json::array();
  std::lock_guard lock(listLock);
  for (const auto& record : records) list.push_back(engine::json::Json{{"value", record->ToJson()}});
  return DumpCompact(body);
}

double KafkaHeatmapAPI::Now() { return engine::Time::realtimeSinceStartup(); }

void KafkaHeatmapAPI::LogEvent(Record record) {
  // Records that arrive before consent are dropped, not queued.
  if (!record || !_enabled) return;
  // Held across the Add, so a record cannot slip into a message that TakeFinishedMessage has just
  // handed to a writer. The order is _messageLock first, then the message's listLock.
  std::lock_guard lock(_messageLock);
  if (_message) _message->Add(std::move(record));
}

size_t KafkaHeatmapAPI::CurrentMessageCount() {
  std::lock_guard lock(_messageLock);
  return _message ? _message->Count() : 0;
}

void KafkaHeatmapAPI::InitializeInstance() {
  if (!_lastCacheTime) _lastCacheTime = Now();
  auto text = engine::Resources::LoadText("heatmapSchemaV1");
  if (!text) {
    engine::Log::Error("analytics: the schema asset \"heatmapSchemaV1\" is missing; no heatmaps are sent in this run");
    SetEnabled(false);
    return;
  }
  _schema = RemoveWhitespace(*text);
  {
    std::lock_guard lock(_messageLock);
    _message = std::make_shared<KafkaMessage>(_schema);
  }
  // Must be set before EnableAnalytics, which returns at once without it. When the schema is
  // missing it stays false, so a later grant starts nothing.
  _initialized = true;
  if (AnalyticsConsentController::WasConsentGranted()) {
    EnableAnalytics();
  } else {
    AnalyticsConsentController::E_OnConsentResolvedOneShot += [](bool granted) {
      if (granted) EnableAnalytics();
    };
  }
}

void KafkaHeatmapAPI::EnableAnalytics() {
  if (_enabled || !_initialized) return;
  _enabled = true;
  // Spawned on its own, whereas the serialization routine runs on the instance and needs it alive.
  engine::Spawn(UploadLoop());
  if (auto self = _instance; engine::IsAlive(self)) self->StartCoroutine(self->SerializationRoutine());
}

// Swaps in an empty message with the same schema and returns the old one, or null when nothing is
// due. An empty message is never taken, even with force, and leaves _lastCacheTime alone; after a
// long quiet spell the first new record is therefore due at once, in a message of its own.
std::shared_ptr<KafkaHeatmapAPI::KafkaMessage> KafkaHeatmapAPI::TakeFinishedMessage(bool force) {
  std::lock_guard lock(_messageLock);
  if (!_message) return nullptr;
  const size_t count = _message->Count();
  if (count == 0) return nullptr;
  if (!(force || count >= _recordsInMessageSoftLimit ||
        Now() - _lastCacheTime.value_or(Now()) > _serializationLoopInterval))
    return nullptr;
  auto finished = std::move(_message);
  _message = std::make_shared<KafkaMessage>(finished->value_schema);
  _lastCacheTime = Now();
  return finished;
}

void KafkaHeatmapAPI::WriteMessageFile(const KafkaMessage& message, const std::string& folder) {
  _writer.Write(folder, message.ToJson());
}

void KafkaHeatmapAPI::WriteOnPool(std::shared_ptr<KafkaMessage> message) {
  _writer.WriteOnPool(Directories::KAFKA_CACHE_DIR(), [message = std::move(message)] { return message->ToJson(); });
}

void KafkaHeatmapAPI::WaitForPendingWrites() { _writer.WaitForPending(); }

engine::Routine KafkaHeatmapAPI::SerializationRoutine() {
  while (true) {
    if (auto finished = TakeFinishedMessage(false)) WriteOnPool(std::move(finished));
    co_await engine::NextFrame{};
  }
}

void KafkaHeatmapAPI::OnApplicationPause(bool paused) {
  if (!paused || !_enabled) return;
  // Written on the calling thread, followed by a wait for the pool, because a paused app may be
  // killed without further notice and unwritten records would be lost.
  if (auto finished = TakeFinishedMessage(true)) WriteMessageFile(*finished, Directories::KAFKA_CACHE_DIR());
  WaitForPendingWrites();
}

void KafkaHeatmapAPI::OnApplicationQuit() {
  // Cleared first, so the upload loop stops at its next check and leaves the remaining files for
  // the next start.
  _keepUploadLoopRunning = false;
  OnApplicationPause(true);
}

engine::Task<> KafkaHeatmapAPI::UploadLoop() {
  if (!_initialized || _isUploadLoopRunning) co_return;
  _isUploadLoopRunning = true;
  const int generation = loopGeneration;
  while (_keepUploadLoopRunning && generation == loopGeneration) {
    try {
      co_await UploadPass();
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("analytics: heatmap upload pass failed: ") + e.what());
    }
    if (generation != loopGeneration) co_return;
    co_await engine::Delay(_waitRetryDelay ? 10000 : 5000);
  }
  // Only the loop of the current generation may clear the flag; an older one would let a second
  // loop start beside the new one.
  if (generation == loopGeneration) _isUploadLoopRunning = false;
}

engine::Task<> KafkaHeatmapAPI::UploadPass() {
  for (const auto& path : engine::files::ListFiles(Directories::KAFKA_CACHE_DIR())) {
    if (!EndsWith(path, kExtension)) continue;
    const int generation = loopGeneration;
    auto text = engine::files::ReadAllText(path);
    std::error_code ec;
    if (!text) {
      // The new name no longer ends with the cache extension, so later passes skip the file.
      std::filesystem::rename(path, path + "_failed", ec);
      continue;
    }
    auto request = MakeProxyRequest(AppSettings::AnalyticsHeatpointsEndpointName, *text);
    co_await engine::http::WaitForDone(request);
    // State may have been reset or the app may be quitting by the time the wait ends. The answer
    // is then ignored and the file stays in the cache.
    if (generation != loopGeneration || !_keepUploadLoopRunning) co_return;
    switch (ClassifyProxyAnswer(*request)) {
      case ProxyAnswer::Accepted:
        std::filesystem::remove(path, ec);
        _warnedUnreachable = false;
        break;
      case ProxyAnswer::RetryLater:
        // Code 0 means that no HTTP answer came. The warning is logged once and again only after
        // an accepted upload, while the debug line appears for each file.
        if (request->ResponseCode() == 0) {
          engine::Log::Debug("some network err on msg: [" + path + "]");
          if (!_warnedUnreachable)
            engine::Log::Warning("analytics: the proxy " + AppSettings::KafkaRestProxyUrl() + " cannot be reached (" +
                                 (request->Error().empty() ? std::string("no answer") : request->Error()) +
                                 "): the heatmaps stay cached and are sent when it answers");
          _warnedUnreachable = true;
        }
        _waitRetryDelay = true;
        break;
      case ProxyAnswer::Refused:
        engine::Log::Warning("analytics: the proxy refused " + path + " (" + std::to_string(request->ResponseCode()) + ")");
        std::filesystem::rename(path, path + "_failed", ec);
        break;
    }
  }
}

void KafkaHeatmapAPI::Reset() {
  // Raised before the wait and the clearing below, so that suspended loops see themselves as
  // outdated when they resume.
  ++loopGeneration;
  WaitForPendingWrites();
  std::lock_guard lock(_messageLock);
  _schema.reset();
  _initialized = _enabled = _waitRetryDelay = _isUploadLoopRunning = _warnedUnreachable = false;
  _keepUploadLoopRunning = true;
  _lastCacheTime.reset();
  _message.reset();
  _instance.reset();
}

}  // namespace Varnok
