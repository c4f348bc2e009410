// co.varnokutils.viewerplugin.google.Credentials: the drive account's tokens, kept by the
// desktop stand-in in "google_credentials.json" in the app's private data folder:
// {"accessToken", "refreshToken", "userName", "tokenExpirationDate"} (texts; the expiry as
// ISO-8601 UTC, empty for none). Without the file nothing is set. The file is read on
// every call, as the plug-in reads its own store.
#include <nlohmann/json.hpp>
#include <string>

#include "android/Plugins.h"
#include "engine/Files.h"
#include "engine/Platform.h"
#include "engine/platform/Android.h"

namespace native::android {
namespace {

using engine::android::JavaValue;
constexpr const char* kClass = "co.varnokutils.viewerplugin.google.Credentials";

nlohmann::json Read() {
  auto text = engine::files::ReadAllText(engine::platform::PersistentDataPath() + "/" + kGoogleCredentialsFile);
  if (!text) return {};
  auto j = nlohmann::json::parse(*text, nullptr, false);
  return j.is_object() ? j : nlohmann::json();
}

JavaValue Field(const char* key) {
  auto j = Read();
  if (j.is_object())
    if (auto it = j.find(key); it != j.end() && it->is_string()) return it->get<std::string>();
  return {};
}

}  // namespace

void RegisterGoogleCredentials() {
  using engine::android::JavaBridge;
  JavaBridge::RegisterStaticMethod(kClass, "GetTokenExpirationDate", [](auto&) { return Field("tokenExpirationDate"); });
  JavaBridge::RegisterStaticMethod(kClass, "GetAccessToken", [](auto&) { return Field("accessToken"); });
  JavaBridge::RegisterStaticMethod(kClass, "GetRefreshToken", [](auto&) { return Field("refreshToken"); });
  JavaBridge::RegisterStaticMethod(kClass, "GetUserName", [](auto&) { return Field("userName"); });
  JavaBridge::RegisterStaticMethod(kClass, "AreSet", [](auto&) -> JavaValue {
    auto token = [](const char* key) {
      auto v = Field(key);
      auto* s = std::get_if<std::string>(&v);
      return s && !s->empty();
    };
    return token("accessToken") || token("refreshToken");
  });
}

}  // namespace native::android
