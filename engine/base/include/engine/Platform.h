#pragma once
// Where the app keeps its files. Each is a setting: the runner's command line, else an
// environment variable (VIEWER_DATA_DIR, VIEWER_STORAGE_DIR, VIEWER_ASSETS_DIR), else a
// default. Paths carry no trailing "/".
#include <string>

namespace engine::platform {

const std::string& PersistentDataPath();
void SetPersistentDataPath(const std::string& path);
// Stands for the phone's "/sdcard/".
const std::string& SharedStorageRoot();
void SetSharedStorageRoot(const std::string& path);
// Read-only app assets.
const std::string& AssetsPath();
void SetAssetsPath(const std::string& path);

}  // namespace engine::platform
