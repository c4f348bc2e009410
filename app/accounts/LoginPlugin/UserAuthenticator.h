#pragma once
// The portal sign-in. So far its preference keys, the stored session cookie and last
// sign-in time, and the renewal check the splash flow asks before replaying a stored
// pairing; signing in arrives with the accounts subsystem.
#include <chrono>
#include <optional>
#include <string>

namespace Varnok {

class UserAuthenticator {
 public:
  static constexpr const char* LAST_CONNECTION_TIME_PREFS_KEY = "LastConnectionTime";
  static constexpr const char* SESSION_ID_PREFS_KEY = "SessionIdCookie";
  static constexpr const char* USERNAME_PREFS_KEY = "Credentials:Username";
  static constexpr const char* AUTH_PROVIDER_KEY = "AuthProvider";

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
};

}  // namespace Varnok
