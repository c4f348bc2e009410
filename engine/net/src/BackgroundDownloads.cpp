#include "engine/BackgroundDownloads.h"

#include <curl/curl.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>
#include <vector>

namespace engine::net {

namespace {

struct Job {
  std::shared_ptr<BackgroundDownloadOperation> op;
  std::string url;
  std::string path;
  BackgroundDownloads::Behaviour behaviour;
  int64_t rateLimit;
  std::FILE* file = nullptr;
  bool pausedOnce = false;
};

struct Registry {
  std::mutex mutex;
  std::condition_variable wake;
  std::vector<std::thread> workers;
  bool stopping = false;
  int64_t nextId = 1;
  int started = 0;
  BackgroundDownloads::Behaviour behaviour = BackgroundDownloads::Behaviour::Normal;
  int64_t rateLimit = 0;

  ~Registry() { StopAll(); }

  void StopAll() {
    std::vector<std::thread> joining;
    {
      std::lock_guard lock(mutex);
      stopping = true;
      joining.swap(workers);
    }
    wake.notify_all();
    for (auto& t : joining)
      if (t.joinable()) t.join();
    std::lock_guard lock(mutex);
    stopping = false;
    behaviour = BackgroundDownloads::Behaviour::Normal;
    rateLimit = 0;
    started = 0;
  }

  bool Stopping() {
    std::lock_guard lock(mutex);
    return stopping;
  }

  // Sleeps up to `d`; true when the service is stopping.
  bool WaitFor(std::chrono::milliseconds d) {
    std::unique_lock lock(mutex);
    return wake.wait_for(lock, d, [this] { return stopping; });
  }
};

Registry& Reg() {
  static Registry r;
  return r;
}

// Friend access to the operation's fields.
}  // namespace

class BackgroundDownloadsAccess {
 public:
  static void Set(BackgroundDownloadOperation& op, BackgroundDownloadStatus s) { op.status_ = s; }
  static void Done(BackgroundDownloadOperation& op) { op.done_ = true; }
};

namespace {

size_t WriteBody(char* data, size_t size, size_t count, void* user) {
  auto* job = static_cast<Job*>(user);
  const size_t n = size * count;
  if (!job->file) {
    job->file = std::fopen(job->path.c_str(), "wb");
    if (!job->file) return 0;
  }
  if (std::fwrite(data, 1, n, job->file) != n) return 0;
  std::fflush(job->file);
  if (job->behaviour == BackgroundDownloads::Behaviour::PauseAfterFirstBytes && !job->pausedOnce) {
    job->pausedOnce = true;
    BackgroundDownloadsAccess::Set(*job->op, BackgroundDownloadStatus::Paused);
    while (!Reg().WaitFor(std::chrono::milliseconds(50))) {
    }
    return 0;  // stopping: the transfer ends where it paused
  }
  return n;
}

int Progress(void*, curl_off_t, curl_off_t, curl_off_t, curl_off_t) { return Reg().Stopping() ? 1 : 0; }

void Run(std::shared_ptr<Job> job) {
  auto& op = *job->op;
  if (job->behaviour == BackgroundDownloads::Behaviour::StayPending) {
    while (!Reg().WaitFor(std::chrono::milliseconds(50))) {
    }
    BackgroundDownloadsAccess::Done(op);
    return;
  }
  if (job->behaviour == BackgroundDownloads::Behaviour::Fail) {
    BackgroundDownloadsAccess::Set(op, BackgroundDownloadStatus::Failed);
    BackgroundDownloadsAccess::Done(op);
    return;
  }
  BackgroundDownloadsAccess::Set(op, BackgroundDownloadStatus::Running);
  CURL* curl = curl_easy_init();
  CURLcode rc = CURLE_FAILED_INIT;
  long status = 0;
  if (curl) {
    curl_easy_setopt(curl, CURLOPT_URL, job->url.c_str());
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 8L);
    curl_easy_setopt(curl, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl, CURLOPT_LOW_SPEED_TIME, 30L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, job.get());
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    if (job->rateLimit > 0) curl_easy_setopt(curl, CURLOPT_MAX_RECV_SPEED_LARGE, static_cast<curl_off_t>(job->rateLimit));
    rc = curl_easy_perform(curl);
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
  }
  const bool wroteBody = job->file != nullptr;
  if (job->file) std::fclose(job->file);
  job->file = nullptr;
  // An empty body still leaves a file, as a finished system download does.
  if (rc == CURLE_OK && !wroteBody) {
    if (std::FILE* f = std::fopen(job->path.c_str(), "wb")) std::fclose(f);
  }
  if (job->pausedOnce) {
    // Stays paused: the service was shut down while the transfer waited.
  } else {
    BackgroundDownloadsAccess::Set(op, rc == CURLE_OK ? BackgroundDownloadStatus::Successful
                                                      : BackgroundDownloadStatus::Failed);
  }
  BackgroundDownloadsAccess::Done(op);
}

}  // namespace

std::shared_ptr<BackgroundDownloadOperation> BackgroundDownloads::Start(const std::string& url, const std::string& path) {
  static const bool curlReady = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
  (void)curlReady;
  auto op = std::make_shared<BackgroundDownloadOperation>();
  auto& r = Reg();
  std::lock_guard lock(r.mutex);
  ++r.started;
  if (r.behaviour == Behaviour::Refuse || r.stopping) {
    op->id_ = -1;
    op->status_ = BackgroundDownloadStatus::Failed;
    op->done_ = true;
    return op;
  }
  op->id_ = r.nextId++;
  auto job = std::make_shared<Job>(Job{op, url, path, r.behaviour, r.rateLimit});
  r.workers.emplace_back([job] { Run(job); });
  return op;
}

void BackgroundDownloads::SetBehaviour(Behaviour behaviour) {
  std::lock_guard lock(Reg().mutex);
  Reg().behaviour = behaviour;
}

void BackgroundDownloads::SetRateLimit(int64_t bytesPerSecond) {
  std::lock_guard lock(Reg().mutex);
  Reg().rateLimit = bytesPerSecond;
}

int BackgroundDownloads::StartedCount() {
  std::lock_guard lock(Reg().mutex);
  return Reg().started;
}

void BackgroundDownloads::Shutdown() { Reg().StopAll(); }

}  // namespace engine::net
