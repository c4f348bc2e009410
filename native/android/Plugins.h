#pragma once
// Registers the maker's Android classes with the Java-call stand-in
// (engine::android::JavaBridge). Call once at start-up; calling again re-registers.
namespace native::android {

// co.varnokutils.viewerplugin.PermissionGranter
void RegisterPermissionGranter();

inline void RegisterPlugins() { RegisterPermissionGranter(); }

}  // namespace native::android
