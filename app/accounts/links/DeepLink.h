#pragma once
// The current deep link. So far the start-up side of it: Initialize hooks the link state to
// the dynamic-link receiver's invite status; when the status resolves (with no link, the
// only answer the desktop has) InviteStatusResolved is set. Resolving links through the
// portal and restoring the cached link arrive with the accounts subsystem.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Json.h"

namespace Varnok {

class UserInfo;
class GalleriesJsonQuery;

class DeepLink {
 public:
  static inline engine::Delegate<void()> E_Set;
  static inline bool InviteStatusResolved = false;
  static inline bool IsResolvingDeeplink = false;
  static inline bool IsSet = false;
  static inline std::shared_ptr<Varnok::UserInfo> UserInfo;
  static inline std::string ViewableId;
  // The branding that the current link carries (an empty object without a link).
  static inline engine::json::Json DlinkCustomSettings = engine::json::Json::object();

  // The first call subscribes to the invite status; later calls do nothing.
  static void Initialize();
  static void OnInviteResponse(const std::optional<std::string>& inviteUri);

  // The stored stack of link queries (preference "dLinkQueries", a JSON list of
  // {"AbsoluteUri": link}, null entries kept as none); empty when there is none or it
  // cannot be read.
  static std::vector<std::shared_ptr<GalleriesJsonQuery>> GetStackedQueries();
  static constexpr const char* STACKED_QUERIES_PREFS_KEY = "dLinkQueries";

  // Back to the state of a fresh process (tests).
  static void Reset();

 private:
  static inline bool initialized_ = false;
};

}  // namespace Varnok
