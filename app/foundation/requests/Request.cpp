/*
 * Keeps subscribers as two parallel lists, keys for removal and relays for calling, and runs the
 * relays when a response arrives. A version counter, raised by each change to the lists, lets
 * Resolve notice a change made during its loop.
 */
#include "foundation/requests/Request.h"

namespace Varnok {

void Request<void>::AddSubscription(const engine::CallbackKey& key, std::function<void()> relay) {
  l_addedActions.push_back(key);
  l_relayedActions.push_back(std::move(relay));
  ++version_;
}

void Request<void>::RemoveSubscription(const engine::CallbackKey& key) {
  for (size_t i = 0; i < l_addedActions.size(); ++i) {
    // Removes the first match alone, so a callback added twice stays subscribed once. An unknown
    // key throws.
    if (l_addedActions[i] == key) {
      l_addedActions.erase(l_addedActions.begin() + static_cast<std::ptrdiff_t>(i));
      l_relayedActions.erase(l_relayedActions.begin() + static_cast<std::ptrdiff_t>(i));
      ++version_;
      return;
    }
  }
  throw std::out_of_range("Index was out of range. Must be non-negative and less than the size of the collection.");
}

void Request<void>::SubscribeToRequestResolvedEvent(Callback cb) {
  auto key = cb.key();
  // The relay reads response_ when called, so Resolve must store the response first.
  AddSubscription(key, [this, cb] { cb(response_); });
}

void Request<void>::UnsubscribeFromRequestResolvedEvent(const Callback& cb) { RemoveSubscription(cb.key()); }

void Request<void>::Resolve(std::shared_ptr<Response<>> resp) {
  response_ = std::move(resp);
  unsigned version = version_;
  for (size_t i = 0; i < l_relayedActions.size(); ++i) {
    auto relay = l_relayedActions[i];  // the list may change under the call
    relay();
    // Checked after each call, so a change made by the last subscriber also throws.
    if (version_ != version) throw InvalidOperationError();
  }
}

}  // namespace Varnok
