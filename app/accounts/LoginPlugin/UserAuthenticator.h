#pragma once
// The portal sign-in. So far its preference keys and the renewal check the splash flow
// asks before replaying a stored pairing; signing in arrives with the accounts subsystem.
namespace Varnok {

class UserAuthenticator {
 public:
  static constexpr const char* LAST_CONNECTION_TIME_PREFS_KEY = "LastConnectionTime";
  static constexpr const char* SESSION_ID_PREFS_KEY = "SessionIdCookie";
  static constexpr const char* USERNAME_PREFS_KEY = "Credentials:Username";
  static constexpr const char* AUTH_PROVIDER_KEY = "AuthProvider";

  // True when no last sign-in time is stored, or the stored one ("MM/dd/yyyy HH:mm:ss",
  // local time) is at most 31 days before now; false when it is older or unparsable.
  static bool VerifyLastConnectionTime();
};

}  // namespace Varnok
