#include "GoogleDrive/Credentials.h"

#include <nlohmann/json.hpp>
#include <stdexcept>

#include "GoogleDrive/DriveValues.h"
#include "engine/Files.h"
#include "engine/platform/Android.h"

namespace {
ICredentials::Text AsText(const engine::android::JavaValue& v) {
  if (auto* s = std::get_if<std::string>(&v)) return *s;
  return std::nullopt;
}
}  // namespace

Credentials::Credentials() : m_credentialsProvider(std::make_unique<Credentials_Android>()) {}

Credentials::Credentials_Android::Credentials_Android() {
  // The stand-in's class handle holds nothing to release; a failure passes on as it comes.
  engine::android::AndroidJavaClass java(JAVA_CLASS);
  auto call = [&](const char* method) { return engine::android::JavaBridge::CallStatic(JAVA_CLASS, method, {}); };
  const Text expiry = AsText(call("GetTokenExpirationDate"));
  accessToken_ = AsText(call("GetAccessToken"));
  refreshToken_ = AsText(call("GetRefreshToken"));
  userName_ = AsText(call("GetUserName"));
  if (!expiry || expiry->empty()) {
    expiration_ = TimePoint::max();
  } else {
    auto parsed = drive_values::ParseDate(*expiry);
    if (!parsed) throw std::invalid_argument("Credentials: the token expiry is not a date");
    expiration_ = *parsed;
  }
  const auto set = call("AreSet");
  areSet_ = std::holds_alternative<bool>(set) && std::get<bool>(set);
  if (refreshToken_ && !refreshToken_->empty()) {
    std::string& t = *refreshToken_;
    for (size_t at = t.find("%2F"); at != std::string::npos; at = t.find("%2F", at + 1)) t.replace(at, 3, 1, '/');
  }
}

Credentials::Credentials_EditorStub::Credentials_EditorStub(const std::string& settingsFile) {
  auto text = engine::files::ReadAllText(settingsFile);
  if (!text) throw std::runtime_error("Credentials: no developer settings file");
  auto j = nlohmann::json::parse(*text, nullptr, false);
  if (!j.is_object()) throw std::runtime_error("Credentials: the developer settings file is no JSON object");
  accessToken_ = drive_values::TryGet<Text>(j, "accessToken");
  refreshToken_ = drive_values::TryGet<Text>(j, "refreshToken");
  userName_ = drive_values::TryGet<Text>(j, "userName");
}
