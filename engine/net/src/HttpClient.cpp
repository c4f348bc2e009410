#include "engine/HttpClient.h"

#include <curl/curl.h>

#include <algorithm>
#include <exception>
#include <unordered_map>
#include <vector>

#include "engine/Log.h"
#include "engine/WebRequest.h"

namespace engine::http {

struct Client::Impl {
  CURLM* multi = nullptr;
  std::unordered_map<CURL*, std::shared_ptr<WebRequest>> running;
  std::vector<std::shared_ptr<WebRequest>> doneQueue;
  bool polling = false;
};

Client& Client::Instance() {
  static Client client;
  return client;
}

Client::Client() : impl_(std::make_unique<Impl>()) {
  curl_global_init(CURL_GLOBAL_DEFAULT);
  impl_->multi = curl_multi_init();
  if (!impl_->multi) Log::Error("HTTP: cannot create the client");
}

Client::~Client() {
  // At exit: drop what is still running without settling it.
  for (auto& [easy, request] : impl_->running) curl_multi_remove_handle(impl_->multi, easy);
  impl_->running.clear();
  impl_->doneQueue.clear();
  if (impl_->multi) curl_multi_cleanup(impl_->multi);
}

bool Client::Add(const std::shared_ptr<WebRequest>& request, void* easy) {
  if (!impl_->multi || curl_multi_add_handle(impl_->multi, easy) != CURLM_OK) return false;
  impl_->running[easy] = request;
  return true;
}

void Client::Remove(void* easy) {
  auto it = impl_->running.find(easy);
  if (it == impl_->running.end()) return;
  curl_multi_remove_handle(impl_->multi, easy);
  impl_->running.erase(it);
}

void Client::QueueDone(std::shared_ptr<WebRequest> request) { impl_->doneQueue.push_back(std::move(request)); }

std::size_t Client::ActiveCount() const { return impl_->running.size(); }

void Client::Poll() {
  if (impl_->polling || !impl_->multi) return;
  impl_->polling = true;

  int stillRunning = 0;
  curl_multi_perform(impl_->multi, &stillRunning);

  // Collect first: settling may start the next hop of a redirect on the same multi handle.
  struct Finished {
    std::shared_ptr<WebRequest> request;
    CURLcode code;
  };
  std::vector<Finished> finished;
  int left = 0;
  while (CURLMsg* msg = curl_multi_info_read(impl_->multi, &left)) {
    if (msg->msg != CURLMSG_DONE) continue;
    auto it = impl_->running.find(msg->easy_handle);
    if (it == impl_->running.end()) continue;
    finished.push_back({it->second, msg->data.result});
    curl_multi_remove_handle(impl_->multi, msg->easy_handle);
    impl_->running.erase(it);
  }
  for (auto& f : finished) f.request->OnTransferDone(f.code);

  std::vector<std::shared_ptr<WebRequest>> done;
  done.swap(impl_->doneQueue);
  for (auto& request : done) {
    auto callback = request->TakeDoneCallback();
    if (!callback) continue;
    try {
      callback(*request);
    } catch (const std::exception& e) {
      Log::Error(std::string("HTTP: a request's done callback failed: ") + e.what());
    } catch (...) {
      Log::Error("HTTP: a request's done callback failed");
    }
  }
  impl_->polling = false;
}

bool Client::PollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (true) {
    Poll();
    if (done()) return true;
    const auto left = deadline - std::chrono::steady_clock::now();
    if (left <= std::chrono::steady_clock::duration::zero()) return false;
    // Rounded up: a limit below a whole millisecond left must still wait, not spin.
    const auto leftMs = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    const int waitMs = static_cast<int>(std::min<int64_t>(leftMs, 10));
    curl_multi_poll(impl_->multi, nullptr, 0, waitMs, nullptr);
  }
}

bool Client::PollUntilDone(const WebRequest& request, std::chrono::milliseconds limit) {
  return PollUntil([&] { return request.IsDone(); }, limit);
}

}  // namespace engine::http
