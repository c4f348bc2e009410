#pragma once
// The platform's dynamic-link receiver. On the desktop a link arrives from the runner's
// command line (--link URL, a perfect match), the script verb "link URL [STRENGTH]" or a
// test. A link that arrives before anybody listens is held and handed to the first
// listener that subscribes (the app's receiver starts after the command line was read).
// Main thread only.
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Delegate.h"

namespace engine::platform {

enum class LinkMatchStrength { None = 0, Weak = 1, Strong = 2, Perfect = 3 };

// "None", "Weak", "Strong", "Perfect"; none for any other name.
std::optional<LinkMatchStrength> LinkMatchStrengthFromName(const std::string& name);

class DynamicLinks {
 public:
  using Handler = Delegate<void(const std::string&, LinkMatchStrength)>::CallbackType;

  // Subscribes; links held so far are delivered to this listener at once.
  static CallbackKey Subscribe(Handler handler);
  static void Unsubscribe(const CallbackKey& key);
  static void Deliver(const std::string& url, LinkMatchStrength strength = LinkMatchStrength::Perfect);
  static void Reset();

 private:
  static inline Delegate<void(const std::string&, LinkMatchStrength)> received_;
  static inline std::vector<std::pair<std::string, LinkMatchStrength>> held_;
};

}  // namespace engine::platform
