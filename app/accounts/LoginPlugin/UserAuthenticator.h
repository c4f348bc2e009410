#pragma once
// The portal sign-in of a paired device, and sign-out.
//
// Authenticate POSTs the device sign-in form to gateway + "/restLogin" (no portal headers)
// and watches a time-out; each accepted call ends with AuthenticationFinished, then exactly
// one of AuthenticationSucceeded and AuthenticationFailed(code, message):
//   - 200 with a user whose "UserStatus" is empty or "ACTIVE": the user record becomes
//     current (source Login), the session cookie, the display name and the time of the
//     sign-in are stored;
//   - no readable answer (no connection, empty or non-JSON body): -1, and the user stored
//     on the device is restored for viewing only (marked offline); the cookie is kept;
//   - a user "INACTIVE": the device signs out, then 401;
//   - any other answer: the portal's code and message, and the stored cookie is deleted;
//   - the time-out first: 7 "Error: Sign in timeout"; the request is abandoned.
// Create it with std::make_shared (its routines hold it weakly; destroying it stops them).
//
// Sign-out (SignOutAllAccounts) asks the portal to end the session (the request carries
// the session cookie) and then always clears what ties the device to the account; a
// portal that could not be reached is reported through E_PortalSignOutFailed.
// Main thread only.
#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "engine/Delegate.h"
#include "engine/Json.h"
#include "engine/Task.h"

namespace Varnok {

class UserInfo;

// A scene component that runs the sign-out as a routine of its own (the splash's login
// controller); SignOut goes through the first one alive.
class SignOutRunner {
 public:
  virtual ~SignOutRunner() = default;
  virtual void SignOutAllAccounts(std::function<void()> onSignedOut) = 0;
};

struct AuthenticationRequest {
  using Fields = std::vector<std::pair<std::string, std::string>>;
  std::string Login;
  std::string Email;

  virtual ~AuthenticationRequest() = default;
  // "authType" "DeviceAuth", "login", "operatingSystem", "platform", then "email" when set.
  virtual Fields ToWWWForm() const;
  // The same fields as "?authType=DeviceAuth&login=...", every value escaped.
  virtual std::string GetQueryString() const;
};

// The sign-in of a paired device: its login is the account's public id, and the form
// carries the app's instance id last ("appInstanceId").
struct DeviceAuthRequest : AuthenticationRequest {
  explicit DeviceAuthRequest(std::string login) { Login = std::move(login); }
  Fields ToWWWForm() const override;
  std::string GetQueryString() const override;
};

// The portal's sign-in answer.
struct SignInResponse {
  std::shared_ptr<Varnok::UserInfo> UserInfo;
  engine::json::Json GlobalCustomSettings;
  std::string Status;
  std::string Message;
  std::string AppId;
  int32_t StatusCode = 0;
  std::string SessionId;
  static const engine::json::MemberTable<SignInResponse>& JsonTable();
};

struct AuthResponse {
  std::shared_ptr<AuthenticationRequest> Request;
  bool IsSuccessfull = false;
  std::optional<SignInResponse> WebResponse;
};

// The failure texts of the codes the app makes itself.
struct UserAuthenticatorHelper {
  static constexpr const char* kNoConnection = "We couldn't connect to the server";
  static constexpr const char* kTimeout = "Error: Sign in timeout";
  static constexpr const char* kInactive =
      "Your account is inactive. Please contact support@lumora.example for details.";
};

class UserAuthenticator : public std::enable_shared_from_this<UserAuthenticator> {
 public:
  static constexpr const char* LAST_CONNECTION_TIME_PREFS_KEY = "LastConnectionTime";
  static constexpr const char* LOGIN_ROUTE = "restLogin";
  static constexpr const char* SESSION_ID_PREFS_KEY = "SessionIdCookie";
  static constexpr const char* USERNAME_PREFS_KEY = "Credentials:Username";
  static constexpr const char* AUTH_PROVIDER_KEY = "AuthProvider";
  static constexpr int kNoConnectionCode = -1;
  static constexpr int kTimeoutCode = 7;
  static constexpr int kInactiveCode = 401;

  // `timeout` in seconds (the login controllers use 120).
  explicit UserAuthenticator(double timeout);
  ~UserAuthenticator();
  UserAuthenticator(const UserAuthenticator&) = delete;
  UserAuthenticator& operator=(const UserAuthenticator&) = delete;

  engine::Delegate<void()> AuthenticationFinished;
  engine::Delegate<void()> AuthenticationSucceeded;
  engine::Delegate<void(int32_t, const std::string&)> AuthenticationFailed;

  bool IsAuthenticating() const { return isAuthenticating_; }
  double Timeout() const { return timeout_; }
  // Ignored while a sign-in runs.
  void Authenticate(std::shared_ptr<AuthenticationRequest> authRequest);

  // The wall clock the renewal rule and the stored sign-in time read; tests set their own.
  static inline std::function<std::chrono::system_clock::time_point()> Now;
  static std::chrono::system_clock::time_point CurrentTime();

  // True when no last sign-in time is stored, or the stored one is at most 31 days before
  // now; false when it is older or unparsable.
  static bool VerifyLastConnectionTime();
  // Stored as ISO-8601 UTC ("2026-12-27T17:30:05Z").
  static void SaveLastConnectionTime(std::chrono::system_clock::time_point when);
  // The stored time: ISO-8601 UTC, or the older local form "MM/dd/yyyy HH:mm:ss" (also
  // with a 12-hour clock and AM/PM); none when absent or unparsable.
  static std::optional<std::chrono::system_clock::time_point> LastConnectionTime();

  // The portal session cookie line lives in the encrypted store; a copy left in the plain
  // store by an older version is moved over on first read.
  static std::optional<std::string> GetSessionIdCookie();
  static void SetSessionIdCookie(const std::string& cookieLine);
  // Deletes it from both stores.
  static void DeleteSessionIdCookie();
  // What a request's "Cookie" header carries of it: its name=value pair only, without the
  // attributes of the stored line (Path, HttpOnly); none without a cookie.
  static std::optional<std::string> SessionCookieHeader();

  // Signs out through the splash scene's login controller and completes when it is done;
  // without a login controller the sign-out runs directly.
  static engine::Task<void> SignOut();
  // The sign-out procedure: GET gateway + "/logout" with the session cookie, then in every
  // case delete "AuthProvider", "Credentials:Username" and the cookie, unpair the device,
  // clear the current user, drop the branding and send the sign-out record. Answers
  // whether the portal confirmed it.
  static engine::Task<bool> SignOutAllAccounts();
  // Raised with the reason when the portal's sign-out failed (local state is still cleared).
  static inline engine::Delegate<void(const std::string&)> E_PortalSignOutFailed;
  // The sign-out request gives up after this long.
  static inline int SignOutTimeoutMs = 15000;

  // Clock, event and time-out back to their defaults (tests).
  static void Reset();

 private:
  struct Run;
  static engine::Task<void> RequestRoutine(std::weak_ptr<UserAuthenticator> self, std::shared_ptr<Run> run);
  static engine::Task<void> TimeoutRoutine(std::weak_ptr<UserAuthenticator> self, std::shared_ptr<Run> run);
  engine::Task<void> Conclude(std::shared_ptr<Run> run, std::optional<SignInResponse> answer);
  void OnSuccess(const SignInResponse& answer);
  void OnOffline();

  double timeout_;
  bool isAuthenticating_ = false;
  std::shared_ptr<Run> run_;
};

}  // namespace Varnok
