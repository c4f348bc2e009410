#pragma once
// Registers the maker's Android classes with the Java-call stand-in
// (engine::android::JavaBridge). Call once at start-up; calling again re-registers.
namespace native::android {

// co.varnokutils.viewerplugin.PermissionGranter
void RegisterPermissionGranter();
// co.varnokutils.viewerplugin.ThumbnailCreator
void RegisterThumbnailCreator();
// co.varnokutils.viewerplugin.HeadsetOnOffReceiver
void RegisterHeadsetOnOffReceiver();
// co.varnokutils.viewerplugin.PanoResizer
void RegisterPanoResizer();
// The headset the receiver reports: 1 plugged, 0 unplugged, -1 back to the setting (tests).
void SetHeadsetPlugged(int plugged);

// co.varnokutils.viewerplugin.google.Credentials, reading kGoogleCredentialsFile in the
// persistent data folder.
inline constexpr const char* kGoogleCredentialsFile = "google_credentials.json";
void RegisterGoogleCredentials();

inline void RegisterPlugins() {
  RegisterPermissionGranter();
  RegisterThumbnailCreator();
  RegisterHeadsetOnOffReceiver();
  RegisterPanoResizer();
  RegisterGoogleCredentials();
}

}  // namespace native::android
