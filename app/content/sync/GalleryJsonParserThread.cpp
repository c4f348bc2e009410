/*
 * Turns gallery text into RemoteData away from the main thread. Both entry points give
 * ParseOnWorker a delivery function, which fills either the component's fields or a shared
 * GalleryJsonParse and clears the progress flag last. Read the result only once that flag is
 * false.
 */
#include "content/sync/GalleryJsonParserThread.h"

#include <exception>

#include "engine/Json.h"
#include "engine/ThreadPool.h"

namespace Varnok {

namespace {

// Runs on the worker: parse, then post the outcome to the main thread.
template <class Deliver>
void ParseOnWorker(std::string text, Deliver deliver) {
  // The lambda is mutable because the delivery function is moved on into the main-thread action.
  engine::ThreadPool::Shared().Submit([text = std::move(text), deliver = std::move(deliver)]() mutable {
    std::shared_ptr<RemoteData> data;
    std::optional<std::string> error;
    try {
      data = engine::json::FromText<std::shared_ptr<RemoteData>>(text);
      if (!data) error = "The gallery document is empty";
    } catch (const std::exception& e) {
      // Exceptions become text here, so none leaves the pool job; data is still null then.
      error = e.what();
    } catch (...) {
      error = "The gallery document could not be read";
    }
    engine::MainThread::Post([deliver = std::move(deliver), data = std::move(data), error = std::move(error)]() mutable {
      deliver(std::move(data), std::move(error));
    });
  });
}

}  // namespace

void GalleryJsonParserThread::Awake() {
  Instance = std::static_pointer_cast<GalleryJsonParserThread>(shared_from_this());
}

void GalleryJsonParserThread::OnDestroy() {
  // Clears the registration only if it is this component's own, so a successor that has already
  // run Awake stays registered.
  if (Instance.lock().get() == this) Instance.reset();
}

void GalleryJsonParserThread::ParseJson() {
  ThreadInProgress = true;
  resultRemoteData.reset();
  resultError.reset();
  // A weak reference lets the component go away during a parse; the late result is then dropped.
  std::weak_ptr<GalleryJsonParserThread> weak = std::static_pointer_cast<GalleryJsonParserThread>(shared_from_this());
  ParseOnWorker(json, [weak](std::shared_ptr<RemoteData> data, std::optional<std::string> error) {
    auto self = weak.lock();
    if (!self) return;
    self->resultRemoteData = std::move(data);
    self->resultError = std::move(error);
    self->ThreadInProgress = false;
  });
}

std::shared_ptr<GalleryJsonParse> GalleryJsonParserThread::ParseOffMainThread(std::string text) {
  auto parse = std::make_shared<GalleryJsonParse>();
  // The shared pointer is captured by value, so the record outlives a caller that lets go of it
  // early.
  ParseOnWorker(std::move(text), [parse](std::shared_ptr<RemoteData> data, std::optional<std::string> error) {
    parse->Result = std::move(data);
    parse->Error = std::move(error);
    parse->InProgress = false;
  });
  return parse;
}

}  // namespace Varnok
