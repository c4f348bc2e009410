/*
 * Turns a tour link into the app's current link: it fetches the link's gallery document, caches it
 * on disk and fills the static state that E_Set then announces. The start-up status enters at
 * OnInviteResponse and goes either to SetFresh, for a new link, or to RefreshCachedDeeplink, which
 * tries the network for the stored link and then loads the cached document whatever came of it.
 * Both run as coroutines around ResolveDeeplink, with IsResolvingDeeplink marking the work in
 * progress. SetResolvedFreshLink skips the fetch for a document that the caller already holds.
 * Save and Restore bracket an adoption so that it can be undone.
 */
#include "accounts/links/DeepLink.h"

#include "accounts/LoginPlugin/AccountsServices.h"
#include "accounts/LoginPlugin/LogInData.h"
#include "accounts/LoginPlugin/UserAuthenticator.h"
#include "accounts/LoginScreen/LoginDialogs.h"
#include "records/LoginPlugin/UserInfo.h"
#include "accounts/links/DynamicLinkInvitesController.h"
#include "records/Remote/RemoteData.h"
#include "records/portal/GalleriesJsonQuery.h"
#include "engine/Engine.h"
#include "engine/Files.h"
#include "engine/Log.h"
#include "engine/Paths.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/SecurePrefs.h"
#include "foundation/Directories.h"
#include "foundation/requests/HttpResponseException.h"

namespace Varnok {
namespace {

// The gallery to enter directly: the only gallery of a document without projects.
std::string SingleGalleryId(const RemoteData& data) {
  // A missing project list is not the same as an empty one. Projects [] with one gallery "g1"
  // gives "g1"; no Projects at all, two galleries or a null entry give an empty id.
  if (!data.Projects || !data.Projects->empty() || Items(data.Galleries).size() != 1) return {};
  const auto& gallery = Items(data.Galleries).front();
  return gallery ? gallery->Id : std::string();
}

// Two projects give an empty id, and so does a single null entry.
std::string SingleProjectId(const RemoteData& data) {
  const auto& projects = Items(data.Projects);
  return projects.size() == 1 && projects.front() ? projects.front()->Id : std::string();
}

// The round trip through text turns the typed settings into a plain JSON value. Settings that
// cannot be converted count as no branding, so they do not stop a link from being adopted.
engine::json::Json LinkBranding(const RemoteData& data) {
  auto settings = data.GetDlinkCustomSettings();
  if (!settings) return engine::json::Json::object();
  try {
    return engine::json::Parse(engine::json::ToText(*settings));
  } catch (const std::exception&) {
    return engine::json::Json::object();
  }
}

// The folder is created on each write because Wipe deletes it. ResolveDeeplink treats false as a
// failed resolution; SetResolvedFreshLink and Restore carry on without the copy.
bool WriteTemp(const std::string& json) {
  const std::string path = DeepLink::TempJsonPath();
  engine::files::CreateDirectories(engine::paths::Directory(path));
  if (engine::files::WriteAllText(path, json)) return true;
  engine::Log::Warning("the resolved link's document could not be cached");
  return false;
}

// Does not flush the preferences itself: Wipe and RemoveLock delete further keys and then call
// Save once.
void ForgetAccount() {
  engine::PlayerPrefs::DeleteKey(UserAuthenticator::SESSION_ID_PREFS_KEY);
  UserAuthenticator::DeleteSessionIdCookie();
  engine::PlayerPrefs::DeleteKey(UserAuthenticator::AUTH_PROVIDER_KEY);
  UserInfo::Set(nullptr);
  LogInData::RemoveFromPrefs();
}

}  // namespace

std::string DeepLink::TempJsonPath() { return engine::platform::PersistentDataPath() + "/Temp/temp"; }

void DeepLink::Initialize() {
  if (initialized_) return;
  // Set before subscribing, because a status that is already resolved calls OnInviteResponse from
  // inside the subscription.
  initialized_ = true;
  DynamicLinkInvitesController::SubscribeToInviteStatusResolved(&DeepLink::OnInviteResponse);
}

void DeepLink::OnInviteResponse(const std::optional<std::string>& inviteUri) {
  if (InviteStatusResolved) return;
  if (inviteUri)
    SetFresh(*inviteUri, true);
  else
    engine::Spawn(RefreshCachedDeeplink());
  InviteStatusResolved = true;
}

engine::Task<void> DeepLink::RefreshCachedDeeplink() {
  const std::string stored = engine::PlayerPrefs::GetString(PREFS_KEY);
  if (stored.empty()) co_return;
  // Keeps SetFresh out until the stored link is loaded. The early return above comes first, so a
  // start without a stored link does not raise the flag.
  IsResolvingDeeplink = true;
  // Refreshes "/Temp/temp" when the portal answers; a client error also stops entering a
  // single gallery directly.
  auto resolve = ResolveDeeplink(stored);
  // The result is dropped on purpose: LoadCachedDeeplink reads the file, which holds either the
  // new document or the one from an earlier run, so the link can be restored while the portal is
  // unreachable.
  co_await resolve;
  co_await engine::NextFrame{};
  LoadCachedDeeplink();
  IsResolvingDeeplink = false;
}

void DeepLink::LoadCachedDeeplink() {
  const std::string stored = engine::PlayerPrefs::GetString(PREFS_KEY);
  if (stored.empty()) return;
  RemoteData data;
  try {
    auto text = engine::files::ReadAllText(TempJsonPath());
    // Without a cached document nothing is changed: IsSet stays as it was and E_Set is not raised.
    if (!text) return;
    data = engine::json::FromText<RemoteData>(*text);
  } catch (const std::exception&) {
    engine::Log::Warning("the cached link's document could not be read; the link is not restored");
    return;
  }
  // After a 4xx answer ViewableId keeps its value, and that value is what LinkLoaded receives
  // below.
  if (!DoNotAutoEnterTour) ViewableId = SingleGalleryId(data);
  const std::string galleryId = ViewableId;
  UserInfo = data.UserInfo();
  DlinkCustomSettings = LinkBranding(data);
  if (AccountsServices::SetDlinkSplashInfo) AccountsServices::SetDlinkSplashInfo(DlinkCustomSettings);
  // The link came from the preferences, so it is neither stored nor stacked again here, unlike a
  // fresh one.
  link_ = stored;
  IsSet = true;
  // The last argument is true for a link restored from the cache; SetFreshTask passes false.
  if (AccountsServices::LinkLoaded) AccountsServices::LinkLoaded(stored, galleryId, SingleProjectId(data), true);
  LogInData::RemoveFromPrefs();
  E_Set();
}

// Gives null on failure instead of throwing, with the HTTP status, if there was one, in errNumber.
// The link is taken by value because the coroutine can outlive the caller's string.
engine::Task<std::shared_ptr<RemoteData>> DeepLink::ResolveDeeplink(std::string link) {
  std::shared_ptr<RemoteData> result;
  bool failed = false;
  try {
    if (AccountsServices::PortalLogout) {
      auto logout = AccountsServices::PortalLogout();
      try {
        co_await logout;
      } catch (const std::exception&) {
        // An unreachable portal shows in the fetch below.
      }
    }
    // An unfilled hook takes the same path as an unreachable portal, with status -1.
    if (!AccountsServices::FetchGalleries) throw HttpResponseException(-1, "Network error");
    auto fetch = AccountsServices::FetchGalleries(link);
    const std::string text = co_await fetch;
    auto data = std::make_shared<RemoteData>(engine::json::FromText<RemoteData>(text));
    // A document that cannot be cached fails the resolution, since the restore at a later start
    // and CopyTempTo both read it from the file.
    if (!WriteTemp(text)) throw std::runtime_error("document not cached");
    result = std::move(data);
  } catch (const HttpResponseException& e) {
    errNumber = e.StatusCode;
    // A 404 sets errNumber to 404 and this flag, without a log line; a 503 sets errNumber to 503,
    // leaves the flag alone and is logged. Within this class only Reset lowers the flag again.
    if (e.StatusCode >= 400 && e.StatusCode <= 499) DoNotAutoEnterTour = true;
    // A tour the portal does not have is said on screen; anything else only here.
    if (e.StatusCode < 400 || e.StatusCode > 499)
      engine::Log::Warning("the tour link could not be resolved (" +
                           (e.StatusCode == -1 ? "the portal cannot be reached: " + e.ErrorMessage
                                               : "status " + std::to_string(e.StatusCode)) +
                           "): its tour is not opened");
    failed = true;
  } catch (const std::exception& e) {
    engine::Log::Warning(std::string("the link could not be resolved: ") + e.what());
    // Covers a document that does not parse or could not be cached: there is no HTTP status to
    // report.
    errNumber = -1;
    failed = true;
  }
  // The wait stands here because C++ allows no co_await inside a catch handler; success and
  // failure both pass through it.
  co_await engine::EndOfFrame{};
  // Clears a status left by an earlier failed link.
  if (!failed) errNumber = -1;
  co_return result;
}

void DeepLink::SetFresh(const std::string& freshDeepLink, bool isInvite) {
  if (IsResolvingDeeplink) return;
  // Raised before the task is spawned, so a second call is dropped however soon it comes.
  // SetFreshTask lowers it on both its success and its failure path.
  IsResolvingDeeplink = true;
  engine::Spawn(SetFreshTask(freshDeepLink, isInvite));
}

engine::Task<void> DeepLink::SetFreshTask(std::string link, bool isInvite) {
  auto resolve = ResolveDeeplink(link);
  std::shared_ptr<RemoteData> data = co_await resolve;
  if (!data) {
    IsResolvingDeeplink = false;
    // The link the app was opened with names a tour the portal does not have (any more).
    if (isInvite && errNumber >= 400 && errNumber <= 499) ErrorCanvasController::ShowError("Requested tour is not available");
    co_return;
  }
  co_await engine::EndOfFrame{};
  link_ = link;
  // Must precede UpdateStack, which reads ViewableId through GetStackedQueries.
  if (!DoNotAutoEnterTour) ViewableId = SingleGalleryId(*data);
  const std::string galleryId = ViewableId;
  UserInfo = data->UserInfo() ? Varnok::UserInfo::FromRawUser(*data->UserInfo(), UserInfo::UserInfoSource::Deeplink)
                              : nullptr;
  DlinkCustomSettings = LinkBranding(*data);
  UpdateStack(link);
  IsSet = true;
  // Lowered before the hook and E_Set run, so a subscriber that calls SetFresh from there is not
  // ignored.
  IsResolvingDeeplink = false;
  // A link from a magic code skips this report but is otherwise adopted in the same way.
  if (isInvite && AccountsServices::LinkLoaded) AccountsServices::LinkLoaded(link, galleryId, SingleProjectId(*data), false);
  LogInData::RemoveFromPrefs();
  E_Set();
}

void DeepLink::SetResolvedFreshLink(const std::string& freshDeeplink, const std::string& json,
                                    const RemoteData& remoteData) {
  link_ = freshDeeplink;
  // The result is not checked: if the write fails, the link is still adopted from the data in
  // memory.
  WriteTemp(json);
  // With Projects [] and one gallery, that gallery becomes the tour to enter. With projects
  // present, the hook decides whether the earlier ViewableId is cleared. In the remaining cases,
  // such as no project list or [] with three galleries, ViewableId is left as it is.
  if (remoteData.Projects) {
    if (remoteData.Projects->empty() && Items(remoteData.Galleries).size() == 1) {
      ViewableId = SingleGalleryId(remoteData);
    } else if (!remoteData.Projects->empty() && AccountsServices::ReturnToBaseContent) {
      if (AccountsServices::ReturnToBaseContent()) ViewableId.clear();
    }
  }
  Adopt(freshDeeplink, remoteData);
}

// Completes an adoption. The caller must have set link_ and ViewableId before, because UpdateStack
// reads ViewableId and E_Set's subscribers may read both.
void DeepLink::Adopt(const std::string& link, const RemoteData& data) {
  UserInfo = data.UserInfo() ? Varnok::UserInfo::FromRawUser(*data.UserInfo(), UserInfo::UserInfoSource::Deeplink)
                             : nullptr;
  DlinkCustomSettings = LinkBranding(data);
  UpdateStack(link);
  IsSet = true;
  LogInData::RemoveFromPrefs();
  E_Set();
}

DeepLink::Saved DeepLink::Save() {
  Saved saved;
  saved.isSet = IsSet;
  saved.link = link_;
  saved.userInfo = UserInfo;
  saved.viewableId = ViewableId;
  saved.customSettings = DlinkCustomSettings;
  // The key is tested first so that an absent key stays apart from an empty text: Restore deletes
  // the one and writes back the other.
  if (engine::PlayerPrefs::HasKey(PREFS_KEY)) saved.storedLink = engine::PlayerPrefs::GetString(PREFS_KEY);
  if (engine::PlayerPrefs::HasKey(STACKED_QUERIES_PREFS_KEY))
    saved.storedQueries = engine::PlayerPrefs::GetString(STACKED_QUERIES_PREFS_KEY);
  saved.tempJson = engine::files::ReadAllText(TempJsonPath());
  saved.pairing = LogInData::LoadFromPrefs();
  saved.currentUser = Varnok::UserInfo::Instance();
  auto stored = [](const char* key) -> std::optional<std::string> {
    if (!engine::PlayerPrefs::HasKey(key)) return std::nullopt;
    return engine::PlayerPrefs::GetString(key);
  };
  saved.storedUser = stored(Varnok::UserInfo::PREFS_KEY);
  saved.userName = stored(UserAuthenticator::USERNAME_PREFS_KEY);
  saved.authProvider = stored(UserAuthenticator::AUTH_PROVIDER_KEY);
  saved.sessionCookie = UserAuthenticator::GetSessionIdCookie();
  return saved;
}

void DeepLink::Restore(const Saved& saved) {
  IsSet = saved.isSet;
  link_ = saved.link;
  UserInfo = saved.userInfo;
  ViewableId = saved.viewableId;
  DlinkCustomSettings = saved.customSettings;
  // Undoes both kinds of change: a key that existed gets its old text, and a key that an adoption
  // added is removed.
  auto put = [](const char* key, const std::optional<std::string>& value) {
    if (value)
      engine::PlayerPrefs::SetString(key, *value);
    else
      engine::PlayerPrefs::DeleteKey(key);
  };
  put(PREFS_KEY, saved.storedLink);
  put(STACKED_QUERIES_PREFS_KEY, saved.storedQueries);
  // The account as it was: the cache folders follow the current record.
  if (Varnok::UserInfo::Instance() != saved.currentUser) Varnok::UserInfo::Set(saved.currentUser);
  // Written after the record is made current, so the saved text is what remains even if Set stores
  // a copy of its own.
  put(Varnok::UserInfo::PREFS_KEY, saved.storedUser);
  put(UserAuthenticator::USERNAME_PREFS_KEY, saved.userName);
  put(UserAuthenticator::AUTH_PROVIDER_KEY, saved.authProvider);
  if (saved.sessionCookie)
    UserAuthenticator::SetSessionIdCookie(*saved.sessionCookie);
  else
    UserAuthenticator::DeleteSessionIdCookie();
  engine::PlayerPrefs::Save();
  // No saved text means there was no readable document, so the one written since is removed.
  if (saved.tempJson)
    WriteTemp(*saved.tempJson);
  else
    engine::files::Delete(TempJsonPath());
  // Adopting the link removed the stored pairing; the earlier state had it.
  if (saved.pairing) LogInData::SaveInPrefs(*saved.pairing);
}

// Stores the link and puts its query first in the stack. With ids [A, B, C] stored, a stackable
// link with id B gives [B, A, C]; a link that is not stackable replaces the whole stack with
// itself.
void DeepLink::UpdateStack(const std::string& link) {
  engine::PlayerPrefs::SetString(PREFS_KEY, link);
  auto query = std::make_shared<GalleriesJsonQuery>(link);
  std::vector<std::shared_ptr<GalleriesJsonQuery>> stack;
  if (query->MagicLinkStackable) {
    // An unreadable stack comes back empty, so the new link then starts a fresh one. The call can
    // also copy the cached document, as GetStackedQueries describes.
    stack = GetStackedQueries();
    const auto id = query->Id();
    for (auto it = stack.begin(); it != stack.end(); ++it)
      if (*it && (*it)->Id() == id) {
        stack.erase(it);
        // The erase invalidates the iterator, so the loop must end here.
        break;
      }
    stack.insert(stack.begin(), query);
  } else {
    stack = {query};
  }
  engine::PlayerPrefs::SetString(STACKED_QUERIES_PREFS_KEY, engine::json::ToText(stack));
  engine::PlayerPrefs::Save();
}

void DeepLink::CopyTempTo(const std::string& id) {
  if (!engine::files::FileExists(TempJsonPath())) return;
  // The id comes from a link: it names a file only when it is one plain name.
  auto target = engine::paths::Join(Directories::USER_GALLERIES(), id + ".json");
  if (!target || !engine::paths::IsSafeName(id)) {
    engine::Log::Warning("a link query id that names no file was not cached");
    return;
  }
  // An existing file of that name is kept and not overwritten.
  if (engine::files::FileExists(*target)) return;
  auto text = engine::files::ReadAllText(TempJsonPath());
  if (!text) return;
  engine::files::CreateDirectories(Directories::USER_GALLERIES());
  engine::files::WriteAllText(*target, *text);
}

std::vector<std::shared_ptr<GalleriesJsonQuery>> DeepLink::GetStackedQueries() {
  try {
    if (!engine::PlayerPrefs::HasKey(STACKED_QUERIES_PREFS_KEY)) return {};
    auto stack = engine::json::FromText<std::vector<std::shared_ptr<GalleriesJsonQuery>>>(
        engine::PlayerPrefs::GetString(STACKED_QUERIES_PREFS_KEY));
    // Picks the query whose file the cached document becomes. Without a ViewableId only the first
    // query counts, and only if it shares a project with a public id: "p7" gives p7.json. With a
    // ViewableId, the first query of that id is taken, and no match means no copy. The stack
    // returned is the same either way.
    if (stack.empty() || ViewableId.empty()) {
      if (!stack.empty() && stack.front() && stack.front()->ShareType.value_or("") == "Project" &&
          stack.front()->SharePublicId && !stack.front()->SharePublicId->empty())
        CopyTempTo(*stack.front()->SharePublicId);
    } else {
      for (const auto& query : stack)
        if (query && query->Id() == ViewableId) {
          CopyTempTo(ViewableId);
          break;
        }
    }
    return stack;
  } catch (...) {
    // Any failure, in parsing or in copying, reads as an empty stack.
    return {};
  }
}

void DeepLink::Wipe() {
  try {
    ForgetAccount();
    engine::PlayerPrefs::DeleteKey(PREFS_KEY);
    engine::PlayerPrefs::DeleteKey(STACKED_QUERIES_PREFS_KEY);
    engine::SecurePrefs::DeleteAll();
    engine::PlayerPrefs::Save();
  } catch (const std::exception& e) {
    // A failure among the preferences ends the wipe before any file is deleted, and the app keeps
    // running.
    engine::Log::Warning(std::string("the wipe stopped: ") + e.what());
    return;
  }
  const std::string data = engine::platform::PersistentDataPath();
  // The developer gateway override goes with everything else.
  engine::files::Delete(data + "/gateway.txt");
  engine::files::DeleteRecursive(data + "/Remote");
  engine::files::DeleteRecursive(data + "/Temp");
  engine::files::DeleteRecursive(data + "/UserProfile");
  engine::Application::Quit();
}

// Unlike Wipe, it does nothing unless a link is set and deletes no cached files.
void DeepLink::RemoveLock() {
  if (!IsSet) return;
  ForgetAccount();
  engine::PlayerPrefs::DeleteKey(PREFS_KEY);
  engine::PlayerPrefs::Save();
  engine::SecurePrefs::DeleteAll();
  engine::Application::Quit();
}

// Clears memory only: stored preferences and the cached document stay, so a test that needs an
// empty device must remove them itself.
void DeepLink::Reset() {
  E_Set.Clear();
  InviteStatusResolved = IsResolvingDeeplink = IsSet = DoNotAutoEnterTour = false;
  UserInfo.reset();
  ViewableId.clear();
  DlinkCustomSettings = engine::json::Json::object();
  errNumber = -1;
  initialized_ = false;
  link_.reset();
}

}  // namespace Varnok
