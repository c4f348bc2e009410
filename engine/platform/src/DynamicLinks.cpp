/*
 * Passes incoming dynamic links to subscribed handlers. Links that arrive while nobody is
 * subscribed are held, in order, and given to the next handler that subscribes.
 */
#include "engine/platform/DynamicLinks.h"

namespace engine::platform {

std::optional<LinkMatchStrength> LinkMatchStrengthFromName(const std::string& name) {
  if (name == "None") return LinkMatchStrength::None;
  if (name == "Weak") return LinkMatchStrength::Weak;
  if (name == "Strong") return LinkMatchStrength::Strong;
  if (name == "Perfect") return LinkMatchStrength::Perfect;
  return std::nullopt;
}

CallbackKey DynamicLinks::Subscribe(Handler handler) {
  auto key = received_.Add(handler);
  // The held list is emptied before the handler runs, so each link is replayed once and the
  // handler may itself cause new deliveries without disturbing this loop.
  auto held = std::move(held_);
  held_.clear();
  for (const auto& [url, strength] : held) handler(url, strength);
  return key;
}

void DynamicLinks::Unsubscribe(const CallbackKey& key) { received_.Remove(key); }

void DynamicLinks::Deliver(const std::string& url, LinkMatchStrength strength) {
  if (!received_) {
    held_.emplace_back(url, strength);
    return;
  }
  received_(url, strength);
}

void DynamicLinks::Reset() {
  received_.Clear();
  held_.clear();
}

}  // namespace engine::platform
