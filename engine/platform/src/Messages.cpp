/*
 * Delivers text messages to handlers registered by component and method name. SendMessage may only
 * post the work to the main thread, where DeliverMessage looks up the object and runs its matching
 * handlers. The registry has no lock, so registration belongs on that thread too.
 */
#include "engine/platform/Messages.h"

#include <map>
#include <vector>

#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/ThreadPool.h"

namespace engine {
namespace {
struct Entry {
  std::weak_ptr<Component> component;
  std::string method;
  MessageHandler handler;
};
std::vector<Entry>& Registry() {
  static std::vector<Entry> r;
  return r;
}
}  // namespace

void SendMessage(std::string objectName, std::string methodName, std::string text) {
  MainThread::Post([o = std::move(objectName), m = std::move(methodName), t = std::move(text)] { DeliverMessage(o, m, t); });
}

void RegisterMessageHandler(const std::shared_ptr<Component>& component, const std::string& methodName,
                            MessageHandler handler) {
  auto& r = Registry();
  // Registering the same component and method again replaces the handler. Entries whose component
  // has died are swept out here, as the registry holds only weak references.
  std::erase_if(r, [&](const Entry& e) {
    auto c = e.component.lock();
    return !c || (c == component && e.method == methodName);
  });
  r.push_back({component, methodName, std::move(handler)});
}

bool DeliverMessage(const std::string& objectName, const std::string& methodName, const std::string& text) {
  auto target = FindObject(objectName);
  if (!target) {
    Log::Warning("SendMessage: no active object \"" + objectName + "\" for " + methodName);
    return false;
  }
  // Handlers are copied out before the first one runs, because a handler may register another and
  // so invalidate the loop over the registry.
  std::vector<MessageHandler> handlers;
  for (auto& e : Registry()) {
    auto c = e.component.lock();
    if (c && c->alive() && e.method == methodName && c->gameObject() == target) handlers.push_back(e.handler);
  }
  for (auto& h : handlers) h(text);
  if (handlers.empty()) Log::Warning("SendMessage: " + objectName + " has no receiver for " + methodName);
  return !handlers.empty();
}

}  // namespace engine
