/*
 * Signs the device in at the portal, keeps the session cookie and the last connection time, and
 * signs out again. Authenticate starts two coroutines that share one Run, a request and a timeout,
 * and the first to finish clears run_ and cancels the other. An answer goes through Conclude,
 * which picks success, the stored offline user, a forced sign-out for an inactive account, or a
 * plain failure. Both coroutines hold the authenticator weakly while they wait, so it must be
 * owned by a shared_ptr and may be destroyed in the middle of an attempt.
 */
#include "accounts/LoginPlugin/UserAuthenticator.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "accounts/LoginPlugin/AccountsServices.h"
#include "accounts/LoginPlugin/PairDeviceController.h"
#include "records/LoginPlugin/UserInfo.h"
#include "engine/Engine.h"
#include "engine/Log.h"
#include "engine/Prefs.h"
#include "engine/SecurePrefs.h"
#include "engine/WebRequest.h"
#include "engine/WebRequestWait.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/startup/BuildInfo.h"

namespace Varnok {
namespace {

// Text after the parsed part is ignored, which matters for the order of formats in
// LastConnectionTime. A tm_isdst of -1 lets mktime work out daylight saving for that day.
std::optional<std::time_t> ParseLocal(const std::string& text, const char* format) {
  std::istringstream in(text);
  std::tm tm{};
  in >> std::get_time(&tm, format);
  if (in.fail()) return std::nullopt;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

std::optional<std::time_t> ParseIsoUtc(const std::string& text) {
  std::istringstream in(text);
  std::tm tm{};
  in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
  if (in.fail()) return std::nullopt;
  char z = 0;
  // Without the trailing Z the text is not taken as UTC, and the caller goes on to the local
  // formats.
  if (!(in >> z) || z != 'Z') return std::nullopt;
  return timegm(&tm);
}


// Only the values are escaped, so field names must be plain. Two fields a=1 and b=2 give ?a=1&b=2,
// and no fields give an empty string.
std::string Query(const AuthenticationRequest::Fields& fields) {
  std::string out;
  for (const auto& [name, value] : fields) out += (out.empty() ? "?" : "&") + name + "=" + engine::http::EscapeForm(value);
  return out;
}

// The splash scene's login controller, shown or not.
std::shared_ptr<engine::Component> FindSignOutRunner() {
  // Returned as a component and not as the runner, so that SignOut can go on checking whether it
  // is alive.
  for (auto& o : engine::Engine::Get().Objects())
    for (auto& c : o->components())
      if (c->alive() && dynamic_cast<SignOutRunner*>(c.get())) return c;
  return nullptr;
}

}  // namespace

AuthenticationRequest::Fields AuthenticationRequest::ToWWWForm() const {
  Fields f = {{"authType", "DeviceAuth"},
              {"login", Login},
              {"operatingSystem", BuildInfo::OperatingSystem},
              {"platform", BuildInfo::PlatformPostfix}};
  if (!Email.empty()) f.emplace_back("email", Email);
  return f;
}

// The qualified call takes the base fields even on a derived object; DeviceAuthRequest has its own
// version that adds appInstanceId.
std::string AuthenticationRequest::GetQueryString() const { return Query(AuthenticationRequest::ToWWWForm()); }

AuthenticationRequest::Fields DeviceAuthRequest::ToWWWForm() const {
  Fields f = AuthenticationRequest::ToWWWForm();
  f.emplace_back("appInstanceId", AccountsServices::AppInstanceId ? AccountsServices::AppInstanceId() : std::string());
  return f;
}

std::string DeviceAuthRequest::GetQueryString() const { return Query(ToWWWForm()); }

const engine::json::MemberTable<SignInResponse>& SignInResponse::JsonTable() {
  static const auto t = engine::json::MemberTable<SignInResponse>()
                            .Field("UserInfo", &SignInResponse::UserInfo)
                            .Field("GlobalCustomSettings", &SignInResponse::GlobalCustomSettings)
                            .Field("Status", &SignInResponse::Status)
                            .Field("Message", &SignInResponse::Message)
                            .Field("AppId", &SignInResponse::AppId)
                            .Field("StatusCode", &SignInResponse::StatusCode)
                            .Field("SessionId", &SignInResponse::SessionId);
  return t;
}

// One sign-in attempt. Each coroutine compares its Run with run_ after waiting; a mismatch means
// the attempt is over and it must leave quietly.
struct UserAuthenticator::Run {
  std::shared_ptr<AuthenticationRequest> request;
  engine::CancellationTokenSource stopRequest;
  engine::CancellationTokenSource stopTimeout;
};

UserAuthenticator::UserAuthenticator(double timeout) : timeout_(timeout) {}

UserAuthenticator::~UserAuthenticator() {
  // Stops both coroutines without raising any event.
  if (run_) {
    run_->stopRequest.Cancel();
    run_->stopTimeout.Cancel();
  }
}

std::chrono::system_clock::time_point UserAuthenticator::CurrentTime() {
  return Now ? Now() : std::chrono::system_clock::now();
}

void UserAuthenticator::Authenticate(std::shared_ptr<AuthenticationRequest> authRequest) {
  // A second call during an attempt is dropped, not queued, and raises no event.
  if (isAuthenticating_ || !authRequest) return;
  auto self = weak_from_this();
  if (self.expired()) throw std::logic_error("a UserAuthenticator must be owned by a shared_ptr");
  isAuthenticating_ = true;
  run_ = std::make_shared<Run>();
  run_->request = std::move(authRequest);
  engine::Spawn(TimeoutRoutine(self, run_));
  engine::Spawn(RequestRoutine(self, run_));
}

engine::Task<void> UserAuthenticator::TimeoutRoutine(std::weak_ptr<UserAuthenticator> self, std::shared_ptr<Run> run) {
  const engine::CancellationToken token = run->stopTimeout.Token();
  try {
    auto s = self.lock();
    const int ms = s ? static_cast<int>(s->timeout_ * 1000.0) : 0;
    // Released before the wait; otherwise the timeout alone would keep the authenticator alive for
    // its whole length.
    s.reset();
    co_await engine::Delay(ms, token);
  } catch (const engine::OperationCanceled&) {
    co_return;
  }
  auto s = self.lock();
  if (!s || s->run_ != run || !s->isAuthenticating_) co_return;
  run->stopRequest.Cancel();
  // The attempt is closed before the events are raised, so a handler may call Authenticate again
  // at once.
  s->isAuthenticating_ = false;
  s->run_.reset();
  s->AuthenticationFinished();
  s->AuthenticationFailed(kTimeoutCode, UserAuthenticatorHelper::kTimeout);
}

engine::Task<void> UserAuthenticator::RequestRoutine(std::weak_ptr<UserAuthenticator> self, std::shared_ptr<Run> run) {
  const engine::CancellationToken token = run->stopRequest.Token();
  const std::string url = AppSettings::Gateway::Url() + "/" + LOGIN_ROUTE;
  auto request = engine::http::WebRequest::PostForm(url, run->request->ToWWWForm());
  request->Send();
  engine::http::InstallFramePolling(engine::http::detail::FramePolling().networkWait);
  while (!request->IsDone()) {
    if (token.IsCancellationRequested()) {
      request->Abort();
      co_return;
    }
    co_await engine::NextFrame{};
  }
  // The cancel may have come in the same frame in which the request finished, when the loop above
  // no longer looks at the token.
  if (token.IsCancellationRequested()) co_return;
  auto s = self.lock();
  if (!s || s->run_ != run) co_return;

  using engine::http::Result;
  // An answer with an error status still counts when its body is the portal's JSON.
  const bool answered = request->GetResult() == Result::Success || request->GetResult() == Result::ProtocolError;
  const std::string body = answered ? request->Text() : std::string();
  std::optional<SignInResponse> answer;
  if (!body.empty()) {
    try {
      auto j = engine::json::Parse(body);
      // A body that is no JSON object, such as an HTML error page, leaves answer empty and is
      // treated like having no connection.
      if (j.is_object()) answer = engine::json::FromText<SignInResponse>(body);
    } catch (const std::exception&) {
      answer.reset();
    }
  }
  auto conclude = s->Conclude(run, std::move(answer));
  s.reset();
  co_await conclude;
}

engine::Task<void> UserAuthenticator::Conclude(std::shared_ptr<Run> run, std::optional<SignInResponse> answer) {
  // Holds the object through the sign-out below, as a handler may let go of the last other owner.
  auto keep = shared_from_this();
  isAuthenticating_ = false;
  run->stopTimeout.Cancel();
  run_.reset();
  AuthenticationFinished();

  // All three are needed: an answer of 200 without UserInfo is a failure.
  const bool succeeded = answer && answer->StatusCode == 200 && answer->UserInfo;
  AuthResponse response{run->request, succeeded, answer};
  const std::string status = answer && answer->UserInfo ? answer->UserInfo->UserStatus : std::string();
  // A missing status counts as active.
  if (succeeded && (status.empty() || status == "ACTIVE")) {
    OnSuccess(*answer);
    co_return;
  }
  if (!answer) {
    OnOffline();
    co_return;
  }
  // Comes before the general failure because an inactive account loses all its stored credentials,
  // not just the cookie. The failure is raised only after the sign-out is through.
  if (status == "INACTIVE") {
    auto signOut = SignOut();
    co_await signOut;
    AuthenticationFailed(kInactiveCode, UserAuthenticatorHelper::kInactive);
    co_return;
  }
  // Any other refusal, for instance StatusCode 401 without UserInfo, drops the session and passes
  // on the portal's own code and message.
  DeleteSessionIdCookie();
  AuthenticationFailed(answer->StatusCode, answer->Message);
}

void UserAuthenticator::OnSuccess(const SignInResponse& answer) {
  auto user = answer.UserInfo;
  user->Source = UserInfo::UserInfoSource::Login;
  user->IsOffline = false;
  const std::string name = !user->UserFullName.empty() ? user->UserFullName
                           : !user->Name.empty()       ? user->Name
                                                       : std::string("???");
  engine::PlayerPrefs::SetString(USERNAME_PREFS_KEY, name);
  // Stored in the form of a Set-Cookie line; SessionCookieHeader later cuts it down to the name
  // and value.
  SetSessionIdCookie("JSESSIONID=" + answer.SessionId + "; Path=/; HttpOnly");
  UserInfo::Set(user);
  SaveLastConnectionTime(CurrentTime());
  engine::PlayerPrefs::Save();
  // Raised last, so listeners find the name, cookie, user and connection time already in place.
  AuthenticationSucceeded();
}

void UserAuthenticator::OnOffline() {
  // The user stored on the device, for viewing only until a real sign-in.
  if (!engine::PlayerPrefs::HasKey(UserInfo::PREFS_KEY)) {
    UserInfo::Set(nullptr);
  } else {
    try {
      auto stored =
          std::make_shared<UserInfo>(engine::json::FromText<UserInfo>(engine::PlayerPrefs::GetString(UserInfo::PREFS_KEY)));
      stored->Source = UserInfo::UserInfoSource::Login;
      stored->IsOffline = true;
      UserInfo::Set(stored);
      if (UserInfo::BrandingDownload) UserInfo::BrandingDownload(stored->ProfileInfo, engine::json::Json());
    } catch (const std::exception&) {
      // A damaged copy leaves the current record.
    }
  }
  // Raised whether or not a stored user was found, so a listener must look at UserInfo to tell the
  // two apart.
  AuthenticationFailed(kNoConnectionCode, UserAuthenticatorHelper::kNoConnection);
}

engine::Task<void> UserAuthenticator::SignOut() {
  auto controller = FindSignOutRunner();
  if (!controller) {
    auto direct = SignOutAllAccounts();
    co_await direct;
    co_return;
  }
  // Shared with the callback, which may still run after this coroutine has ended.
  auto done = std::make_shared<bool>(false);
  dynamic_cast<SignOutRunner&>(*controller).SignOutAllAccounts([done] { *done = true; });
  while (!*done) {
    // A controller destroyed meanwhile (its scene unloaded) will never call back.
    if (!engine::IsAlive(controller)) co_return;
    co_await engine::Delay(100);
  }
}

engine::Task<bool> UserAuthenticator::SignOutAllAccounts() {
  std::string failure;
  try {
    auto request = engine::http::WebRequest::Get(AppSettings::Gateway::Url() + "/logout");
    // The cookie has to be read here, before the clean-up below deletes it. A timeout of 0 or less
    // sets no limit on the request.
    if (auto cookie = SessionCookieHeader()) request->SetRequestHeader("COOKIE", *cookie);
    request->SetDownloadHandler(nullptr);
    if (SignOutTimeoutMs > 0) request->SetTimeout(std::chrono::milliseconds(SignOutTimeoutMs));
    request->Send();
    co_await engine::http::WaitForDone(request);
    if (!request->Error().empty()) failure = request->Error();
  } catch (const std::exception& e) {
    // Kept as text and not rethrown, so that the clean-up below runs in every case.
    failure = e.what();
  }
  // The device forgets the account whatever the portal said: a sign-out that left the
  // credentials behind would be reported as done and be none.
  engine::PlayerPrefs::DeleteKey(AUTH_PROVIDER_KEY);
  engine::PlayerPrefs::DeleteKey(USERNAME_PREFS_KEY);
  DeleteSessionIdCookie();
  PairDeviceController::UnpairDevice();
  UserInfo::Set(nullptr);
  if (AccountsServices::WipeBranding) AccountsServices::WipeBranding();
  engine::PlayerPrefs::Save();
  if (AccountsServices::UserLoggedOut) AccountsServices::UserLoggedOut();
  if (!failure.empty()) {
    engine::Log::Warning("the portal's sign-out failed: " + failure);
    E_PortalSignOutFailed(failure);
  }
  // True only when the portal's sign-out went through; the local clean-up is done either way.
  co_return failure.empty();
}

void UserAuthenticator::Reset() {
  Now = nullptr;
  E_PortalSignOutFailed.Clear();
  SignOutTimeoutMs = 15000;
}

void UserAuthenticator::SaveLastConnectionTime(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::ostringstream out;
  // ParseIsoUtc reads exactly this format, so the two must change together.
  out << std::put_time(&utc, "%Y-%m-%dT%H:%M:%SZ");
  engine::PlayerPrefs::SetString(LAST_CONNECTION_TIME_PREFS_KEY, out.str());
}

std::optional<std::chrono::system_clock::time_point> UserAuthenticator::LastConnectionTime() {
  if (!engine::PlayerPrefs::HasKey(LAST_CONNECTION_TIME_PREFS_KEY)) return std::nullopt;
  const std::string text = engine::PlayerPrefs::GetString(LAST_CONNECTION_TIME_PREFS_KEY);
  std::optional<std::time_t> t = ParseIsoUtc(text);
  // The 12-hour format must be tried first: the 24-hour one would read 02:07:09 PM as 02:07:09 and
  // ignore the PM, twelve hours too early.
  if (!t && text.find_first_of("AaPp") != std::string::npos) t = ParseLocal(text, "%m/%d/%Y %I:%M:%S %p");
  if (!t) t = ParseLocal(text, "%m/%d/%Y %H:%M:%S");
  if (!t) return std::nullopt;
  return std::chrono::system_clock::from_time_t(*t);
}

bool UserAuthenticator::VerifyLastConnectionTime() {
  // No stored time passes, while a stored time that cannot be read does not.
  if (!engine::PlayerPrefs::HasKey(LAST_CONNECTION_TIME_PREFS_KEY)) return true;
  auto then = LastConnectionTime();
  if (!then) return false;
  const double days = std::chrono::duration<double>(CurrentTime() - *then).count() / 86400.0;
  // Exactly 31 days, 2678400 s, still passes; one second more does not.
  return days <= 31.0;
}

std::optional<std::string> UserAuthenticator::GetSessionIdCookie() {
  if (auto sealed = engine::SecurePrefs::GetString(SESSION_ID_PREFS_KEY)) return sealed;
  if (!engine::PlayerPrefs::HasKey(SESSION_ID_PREFS_KEY)) return std::nullopt;
  // Written in the clear by an older version: move it to the encrypted store.
  std::string cookie = engine::PlayerPrefs::GetString(SESSION_ID_PREFS_KEY);
  // Written before the clear copy is deleted, so if the write throws the cookie is not lost.
  engine::SecurePrefs::SetString(SESSION_ID_PREFS_KEY, cookie);
  engine::PlayerPrefs::DeleteKey(SESSION_ID_PREFS_KEY);
  return cookie;
}

void UserAuthenticator::SetSessionIdCookie(const std::string& cookieLine) {
  engine::SecurePrefs::SetString(SESSION_ID_PREFS_KEY, cookieLine);
  // A clear copy left behind would come back as the session once the encrypted entry is gone.
  engine::PlayerPrefs::DeleteKey(SESSION_ID_PREFS_KEY);
}

std::optional<std::string> UserAuthenticator::SessionCookieHeader() {
  auto line = GetSessionIdCookie();
  if (!line) return std::nullopt;
  // The attributes are cut off: JSESSIONID=abc; Path=/; HttpOnly becomes JSESSIONID=abc. Without a
  // semicolon the whole line is taken.
  std::string pair = line->substr(0, line->find(';'));
  const auto first = pair.find_first_not_of(" \t");
  // Nothing but blanks before the semicolon means there is no cookie to send.
  if (first == std::string::npos) return std::nullopt;
  pair = pair.substr(first, pair.find_last_not_of(" \t") - first + 1);
  return pair;
}

void UserAuthenticator::DeleteSessionIdCookie() {
  // Both stores must be emptied, since GetSessionIdCookie falls back to the clear one and would
  // move it into the encrypted store again.
  engine::SecurePrefs::DeleteKey(SESSION_ID_PREFS_KEY);
  engine::PlayerPrefs::DeleteKey(SESSION_ID_PREFS_KEY);
}

}  // namespace Varnok
