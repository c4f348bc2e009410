#pragma once
// Registers the maker's Android classes with the Java-call stand-in
// (engine::android::JavaBridge). Call once at start-up; calling again re-registers.
namespace native::android {

// co.varnokutils.viewerplugin.PermissionGranter
void RegisterPermissionGranter();

// co.varnokutils.viewerplugin.google.Credentials, reading kGoogleCredentialsFile in the
// persistent data folder.
inline constexpr const char* kGoogleCredentialsFile = "google_credentials.json";
void RegisterGoogleCredentials();

inline void RegisterPlugins() {
  RegisterPermissionGranter();
  RegisterGoogleCredentials();
}

}  // namespace native::android
