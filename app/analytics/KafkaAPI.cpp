/*
 * Takes general records from LogEvent to the proxy in two halves that meet only in the cache
 * folder. On the writing side, records gather in the current message until TakeFinishedMessage
 * swaps it out and the writer turns it into a file. On the sending side, UploadLoop posts whatever
 * matching files UploadPass finds there and deletes, keeps or renames each by the answer.
 * InitializeInstance must have loaded the schema before EnableAnalytics has any effect, and
 * EnableAnalytics starts both halves.
 */
#include "analytics/KafkaAPI.h"

#include <chrono>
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
// Bumped by Reset, so that a loop of an earlier test run ends instead of going on.
std::atomic<int> loopGeneration{0};

// The size check comes first because the unsigned subtraction would wrap for a text shorter than
// the ending. A name such as "a.skm_failed" does not end in ".skm", which is what keeps refused
// files out of later passes.
bool EndsWith(const std::string& text, const std::string& end) {
  return text.size() >= end.size() && text.compare(text.size() - end.size(), end.size(), end) == 0;
}
}  // namespace

// ---- the message ----

void KafkaAPI::KafkaMessage::Add(Record record) {
  // LogEvent calls this while holding _messageLock, so code under listLock must not take
  // _messageLock.
  std::lock_guard lock(listLock);
  records.push_back(std::move(record));
}

size_t KafkaAPI::KafkaMessage::Count() const {
  std::lock_guard lock(listLock);
  return records.size();
}

// Hands out a copy of the list, so the caller can walk it without the lock while more records are
// added.
std::vector<KafkaAPI::Record> KafkaAPI::KafkaMessage::Records() const {
  std::lock_guard lock(listLock);
  return records;
}

std::string KafkaAPI::KafkaMessage::ToJson() const {
  engine::json::Json body = engine::json::Json::object();
  // A message without a schema still gets the key, with an explicit null.
  body["value_schema"] = value_schema ? engine::json::Json(*value_schema) : engine::json::Json(nullptr);
  auto& list = body["records"] = engine::json::Json::array();
  {
    std::lock_guard lock(listLock);
    for (const auto& record : records) {
      engine::json::Json envelope = engine::json::Json::object();
      envelope["value"] = record->ToJson();
      list.push_back(std::move(envelope));
    }
  }
  return DumpCompact(body);
}

// ---- logging ----

double KafkaAPI::Now() { return engine::Time::realtimeSinceStartup(); }

// A message keeps the schema it was created with, so _schema has to be loaded before this is
// called.
std::shared_ptr<KafkaAPI::KafkaMessage> KafkaAPI::NewMessage() { return std::make_shared<KafkaMessage>(_schema); }

void KafkaAPI::LogEvent(Record record) {
  if (!record) return;
  if (_enabled) {
    std::lock_guard lock(_messageLock);
    if (!_message) _message = NewMessage();
    if (!_lastCacheTime) _lastCacheTime = Now();
    _message->Add(std::move(record));
    return;
  }
  if (startupCache.size() < kStartupCacheLimit) startupCache.push_back(std::move(record));
}

std::vector<KafkaAPI::Record> KafkaAPI::CurrentMessageRecords() {
  std::lock_guard lock(_messageLock);
  return _message ? _message->Records() : std::vector<Record>{};
}

// No record shows up twice: EnableAnalytics empties the start-up cache before it replays the
// records into the message.
std::vector<KafkaAPI::Record> KafkaAPI::Queued() {
  auto all = startupCache;
  auto current = CurrentMessageRecords();
  all.insert(all.end(), current.begin(), current.end());
  return all;
}

void KafkaAPI::OnControllerStateChange(const std::string& log) {
  LogEvent(std::make_shared<KafkaEvents::ControllerStateChange>(log));
}

std::optional<std::string> KafkaAPI::LoadSchema() {
  auto text = engine::Resources::LoadText("schemaV2");
  if (!text) return std::nullopt;
  return RemoveWhitespace(*text);
}

// Goes around LogEvent and the current message and writes on the calling thread. The file still
// waits in the folder until an upload loop runs, which takes EnableAnalytics.
void KafkaAPI::SaveSpecialCommand(const std::shared_ptr<const KafkaEvents::SpecialCommand>& record) {
  if (!record) return;
  // Without its schema the proxy would refuse the file for good, so read it here when the
  // pipeline has not yet.
  KafkaMessage message(_schema ? _schema : LoadSchema());
  message.Add(record);
  WriteMessageFile(message, Directories::KAFKA_CACHE_DIR());
}

// ---- start ----

void KafkaAPI::InitializeInstance() {
  if (!_lastCacheTime) _lastCacheTime = Now();
  _schema = LoadSchema();
  // Returning here leaves _initialized false, so EnableAnalytics does nothing even if consent is
  // granted later.
  if (!_schema) {
    engine::Log::Error("analytics: the schema asset \"schemaV2\" is missing; no analytics is sent in this run");
    SetEnabled(false);
    return;
  }
  {
    std::lock_guard lock(_messageLock);
    _message = NewMessage();
  }
  // Must be set before the consent check, because EnableAnalytics and UploadLoop both return at
  // once without it.
  _initialized = true;
  if (AnalyticsConsentController::WasConsentGranted()) {
    EnableAnalytics();
  } else {
    AnalyticsConsentController::E_OnConsentResolvedOneShot += [](bool granted) {
      if (granted) EnableAnalytics();
    };
  }
}

void KafkaAPI::EnableAnalytics() {
  if (_enabled || !_initialized) return;
  // Set before the replay below; otherwise LogEvent would put the records back into the start-up
  // cache.
  _enabled = true;
  engine::Spawn(UploadLoop());
  if (auto self = _instance; engine::IsAlive(self)) self->StartCoroutine(self->SerializationRoutine());
  // The records are moved out first so that the loop never walks the live cache. The clear is
  // needed because a moved-from vector has no guaranteed content.
  auto cached = std::move(startupCache);
  startupCache.clear();
  for (auto& record : cached) LogEvent(std::move(record));
}

// ---- writing ----

std::shared_ptr<KafkaAPI::KafkaMessage> KafkaAPI::TakeFinishedMessage(bool force) {
  // An empty message is never due, and _lastCacheTime moves only at a swap. With 3 records the
  // message is due once more than 10 s have passed, with 100 at once. After 60 s without records,
  // a single new one is due at the next check.
  std::lock_guard lock(_messageLock);
  if (!_message) return nullptr;
  const size_t count = _message->Count();
  if (count == 0) return nullptr;
  const bool due = force || count >= _recordsInMessageSoftLimit ||
                   Now() - _lastCacheTime.value_or(Now()) > _serializationLoopInterval;
  if (!due) return nullptr;
  // The swap happens under _messageLock, so LogEvent cannot add to a message that is already being
  // written.
  auto finished = std::move(_message);
  _message = std::make_shared<KafkaMessage>(finished->value_schema);
  _lastCacheTime = Now();
  return finished;
}

void KafkaAPI::WriteMessageFile(const KafkaMessage& message, const std::string& folder) {
  _writer.Write(folder, message.ToJson());
}

void KafkaAPI::WriteOnPool(std::shared_ptr<KafkaMessage> message) {
  // The lambda shares ownership, which keeps the message alive until the writer has asked for its
  // text.
  _writer.WriteOnPool(Directories::KAFKA_CACHE_DIR(), [message = std::move(message)] { return message->ToJson(); });
}

void KafkaAPI::WaitForPendingWrites() { _writer.WaitForPending(); }

// Writes the current message on the calling thread, then waits for those given to the pool
// earlier, so no write is still running when a pause or quit goes on.
void KafkaAPI::WriteCurrentMessageNow() {
  if (!_enabled) return;
  if (auto finished = TakeFinishedMessage(true)) WriteMessageFile(*finished, Directories::KAFKA_CACHE_DIR());
  WaitForPendingWrites();
}

engine::Routine KafkaAPI::SerializationRoutine() {
  while (true) {
    if (auto finished = TakeFinishedMessage(false)) WriteOnPool(std::move(finished));
    co_await engine::NextFrame{};
  }
}

void KafkaAPI::OnApplicationPause(bool paused) {
  if (paused) WriteCurrentMessageNow();
}

void KafkaAPI::OnApplicationQuit() {
  _keepUploadLoopRunning = false;
  WriteCurrentMessageNow();
}

// ---- uploading ----

engine::Task<> KafkaAPI::UploadLoop() {
  if (!_initialized || _isUploadLoopRunning) co_return;
  _isUploadLoopRunning = true;
  // Remembered so that the loop can tell after each wait whether Reset has run meanwhile.
  const int generation = loopGeneration;
  while (_keepUploadLoopRunning && generation == loopGeneration) {
    try {
      co_await UploadPass();
    } catch (const std::exception& e) {
      engine::Log::Warning(std::string("analytics: upload pass failed: ") + e.what());
    }
    // Leaves without clearing _isUploadLoopRunning, since after a Reset that flag may already
    // belong to a newer loop.
    if (generation != loopGeneration) co_return;
    co_await engine::Delay(_waitRetryDelay ? 10000 : 5000);
  }
  if (generation == loopGeneration) _isUploadLoopRunning = false;
}

engine::Task<> KafkaAPI::UploadPass() {
  const std::string& folder = Directories::KAFKA_CACHE_DIR();
  for (const auto& path : engine::files::ListFiles(folder)) {
    if (!EndsWith(path, kExtension)) continue;
    const int generation = loopGeneration;
    const UploadOutcome outcome = co_await Upload(path);
    // Checked before the outcome is used: after a Reset or quit the file stays under its name,
    // whatever the answer was.
    if (generation != loopGeneration || !_keepUploadLoopRunning) co_return;
    // The error_code overloads report instead of throwing, so one file that cannot be removed or
    // renamed does not end the pass. It keeps its name and is met again in the next pass.
    std::error_code ec;
    switch (outcome) {
      case UploadOutcome::Sent:
        std::filesystem::remove(path, ec);
        break;
      case UploadOutcome::Retry:
        // Only Reset clears this flag. The pass itself goes on with the next file.
        _waitRetryDelay = true;
        break;
      case UploadOutcome::Refused:
        std::filesystem::rename(path, path + kFailedSuffix, ec);
        break;
    }
    if (ec) engine::Log::Warning("analytics: could not settle the cache file " + path + ": " + ec.message());
  }
}

engine::Task<KafkaAPI::UploadOutcome> KafkaAPI::Upload(const std::string& path) {
  auto text = engine::files::ReadAllText(path);
  if (!text) {
    // An unreadable file counts as refused, so it is renamed rather than tried again in each pass.
    engine::Log::Warning("analytics: unreadable cache file " + path);
    co_return UploadOutcome::Refused;
  }
  auto request = MakeProxyRequest(AppSettings::AnalyticsEventsEndpointName, *text);
  co_await engine::http::WaitForDone(request);
  switch (ClassifyProxyAnswer(*request)) {
    case ProxyAnswer::Accepted:
      _warnedUnreachable = false;
      co_return UploadOutcome::Sent;
    case ProxyAnswer::RetryLater:
      // Code 0 stands for no HTTP answer at all. A 503, for example, is retried without this
      // warning.
      if (request->ResponseCode() == 0 && !_warnedUnreachable) {
        _warnedUnreachable = true;
        engine::Log::Warning("analytics: the proxy " + AppSettings::KafkaRestProxyUrl() + " cannot be reached (" +
                             (request->Error().empty() ? std::string("no answer") : request->Error()) +
                             "): the records stay cached and are sent when it answers");
      }
      co_return UploadOutcome::Retry;
    case ProxyAnswer::Refused:
      break;
  }
  engine::Log::Warning("analytics: the proxy refused " + path + " (" + std::to_string(request->ResponseCode()) +
                       "); it is kept as " + kFailedSuffix);
  co_return UploadOutcome::Refused;
}

void KafkaAPI::Reset() {
  // Raised first, so that a loop resuming from a wait sees that it is outdated and leaves the new
  // state alone.
  ++loopGeneration;
  WaitForPendingWrites();
  std::lock_guard lock(_messageLock);
  _schema.reset();
  _initialized = _enabled = _waitRetryDelay = _isUploadLoopRunning = _warnedUnreachable = false;
  _keepUploadLoopRunning = true;
  _lastCacheTime.reset();
  _message.reset();
  startupCache.clear();
  _instance.reset();
}

}  // namespace Varnok
