// The settings documents and the preference store, as files on the device hold them.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzCheck.h"
#include "engine/Files.h"
#include "engine/Json.h"
#include "engine/Platform.h"
#include "engine/Prefs.h"
#include "engine/SecurePrefs.h"
#include "foundation/Settings/AppSettings.h"
#include "foundation/Settings/DevSettings.h"
#include "foundation/Settings/SharedSettings.h"
#include "foundation/Settings/UserSettings.h"

namespace {

template <class T>
bool Read(const std::string& text, T& out) {
  try {
    engine::json::FromText(text, out);
    return true;
  } catch (const engine::json::FormatError&) {
    return false;
  }
}

const std::string& DataFolder() {
  static const std::string folder = [] {
    // Memory-backed when there is one: the store is written on every run.
    char shm[] = "/dev/shm/viewer-fuzz-settings-XXXXXX";
    char tmp[] = "/tmp/viewer-fuzz-settings-XXXXXX";
    const char* made = mkdtemp(shm);
    if (!made) made = mkdtemp(tmp);
    if (!made) fuzz::Fail("no temporary folder");
    engine::platform::SetPersistentDataPath(made);
    return std::string(made);
  }();
  static const bool cleanup = [] {
    std::atexit([] { std::filesystem::remove_all(folder); });
    return true;
  }();
  (void)cleanup;
  return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(reinterpret_cast<const char*>(data), size);
  DataFolder();

  Varnok::UserSettings user;
  if (Read(text, user)) {
    const float s = user.RotationSensivity();
    fuzz::Check(std::isfinite(s) && s >= 1.0f && s <= 4.0f, "sensitivity outside 1..4");
  }
  // Reading never saves.
  fuzz::Check(!engine::files::Exists(DataFolder() + "/userSettings.json"), "reading the user settings wrote them");

  Varnok::DevSettings dev;
  if (Read(text, dev)) {
    for (float v : {dev.RenderScale(), dev.RenderScaleHUD(), dev.ViewportScale(), dev.GyroSmoothing(), dev.DrawingSmoothing()})
      fuzz::Check(std::isfinite(v), "a developer setting is not finite");
  }
  Varnok::SharedSettings shared;
  if (Read(text, shared)) {
    fuzz::Check(shared.ControlMode == Varnok::NonVRControlMode::GyroAndTouch ||
                    shared.ControlMode == Varnok::NonVRControlMode::Joysticks,
                "control mode outside its enum");
  }
  Varnok::AppSettingsModel app;
  Read(text, app);

  // The preference store reads its file whole; every key reads back as its type or absent.
  // Written plainly: the store's own atomic, synced write would slow every run down.
  {
    std::ofstream out(engine::PlayerPrefs::FilePath(), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fuzz::Fail("cannot write the store");
  }
  engine::PlayerPrefs::Reload();
  for (const char* key : {"a", "USER_INFO", "volume"}) {
    (void)engine::PlayerPrefs::GetString(key);
    (void)engine::PlayerPrefs::GetInt(key, 7);
    fuzz::Check(std::isfinite(engine::PlayerPrefs::GetFloat(key, 1.0f)), "a preference float is not finite");
  }
  // The encrypted store: nothing in a made-up file opens with the key, so it reads empty.
  {
    std::ofstream out(engine::SecurePrefs::FilePath(), std::ios::binary | std::ios::trunc);
    out << text;
    if (!out) fuzz::Fail("cannot write the encrypted store");
  }
  engine::SecurePrefs::Reload();
  fuzz::Check(!engine::SecurePrefs::GetString("USER_INFO").has_value(), "a forged encrypted value opened");
  return 0;
}
