#pragma once
// The current deep link: a shared link to a tour whose query carries the portal's gallery
// query keys. It arrives as the start-up invite (a dynamic link, DynamicLinkInvitesController)
// or from a magic code. Resolving it fetches the gallery document through the portal,
// keeps it as "/Temp/temp", decides which tour to enter (a document with one gallery and
// no projects enters that gallery), keeps the tour owner's user record and the link's
// branding, stacks the link's query ("dLinkQueries", most recent first) and stores the
// link ("dLink"), which later starts restore when no other link comes. E_Set tells the app.
//
// The stored pairing is removed only once a link has been adopted: a link that fails to
// resolve, or a cached document that cannot be read, leaves the device paired. Query ids
// name cache files only through engine::paths. Main thread only.
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Json.h"
#include "engine/Task.h"

class RemoteData;

namespace Varnok {

class UserInfo;
class GalleriesJsonQuery;
class LogInData;

class DeepLink {
 public:
  static constexpr const char* PREFS_KEY = "dLink";
  static constexpr const char* STACKED_QUERIES_PREFS_KEY = "dLinkQueries";

  static inline engine::Delegate<void()> E_Set;
  static inline bool InviteStatusResolved = false;
  static inline bool IsResolvingDeeplink = false;
  static inline bool IsSet = false;
  static inline bool DoNotAutoEnterTour = false;
  static inline std::shared_ptr<Varnok::UserInfo> UserInfo;
  static inline std::string ViewableId;
  // The branding that the current link carries (an empty object without a link).
  static inline engine::json::Json DlinkCustomSettings = engine::json::Json::object();
  // -1: the last resolution succeeded or failed without an HTTP status; else that status.
  static inline int64_t errNumber = -1;

  // The current link's absolute text; none without a link.
  static std::optional<std::string> AbsoluteUrl() { return link_; }
  // persistent data folder + "/Temp/temp"
  static std::string TempJsonPath();

  // The first call subscribes to the invite status; later calls do nothing.
  static void Initialize();
  // The invite status: no link restores the stored one, a link is resolved fresh. Only
  // the first status counts.
  static void OnInviteResponse(const std::optional<std::string>& inviteUri);
  static void SetWindowsInviteResponseStatus(const std::optional<std::string>& inviteUri) {
    OnInviteResponse(inviteUri);
  }
  // Resolves a new link; ignored while a resolution runs. isInvite: it came as an invite
  // (reported to analytics), not from a magic code.
  static void SetFresh(const std::string& freshDeepLink, bool isInvite);
  // Adopts a link the viewer's content loader has already resolved.
  static void SetResolvedFreshLink(const std::string& freshDeeplink, const std::string& json,
                                   const RemoteData& remoteData);

  // The current link as a whole (its record, stored keys and resolved copy), for a caller
  // that adopts a link and must put the earlier one back when what follows fails. It also
  // holds what adopting a link may change of the account (E_Set's hook makes the link's
  // owner the current user): the current record, its stored copy, the stored user name,
  // the sign-in provider and the session cookie. Restore raises no event of its own; it
  // makes the earlier record current again (UserInfo::E_Set) only when it had changed.
  struct Saved {
    bool isSet = false;
    std::optional<std::string> link;
    std::shared_ptr<Varnok::UserInfo> userInfo;
    std::string viewableId;
    engine::json::Json customSettings;
    std::optional<std::string> storedLink, storedQueries, tempJson;
    std::shared_ptr<LogInData> pairing;
    std::shared_ptr<Varnok::UserInfo> currentUser;
    std::optional<std::string> storedUser, userName, authProvider, sessionCookie;
  };
  static Saved Save();
  static void Restore(const Saved& saved);

  // The stored stack of link queries; empty when there is none or it cannot be read. The
  // cached document is copied beside the user's galleries as the entered query's file.
  static std::vector<std::shared_ptr<GalleriesJsonQuery>> GetStackedQueries();

  // Maintenance: forget the account, the link and every cached file, then quit.
  static void Wipe();
  // While a link is set: forget the account and the link (keeping the cache), then quit.
  static void RemoveLock();

  // Back to the state of a fresh process (tests).
  static void Reset();

 private:
  static engine::Task<void> RefreshCachedDeeplink();
  static void LoadCachedDeeplink();
  static engine::Task<std::shared_ptr<RemoteData>> ResolveDeeplink(std::string link);
  static engine::Task<void> SetFreshTask(std::string link, bool isInvite);
  static void Adopt(const std::string& link, const RemoteData& data);
  static void UpdateStack(const std::string& link);
  static void CopyTempTo(const std::string& id);

  static inline bool initialized_ = false;
  static inline std::optional<std::string> link_;
};

}  // namespace Varnok
