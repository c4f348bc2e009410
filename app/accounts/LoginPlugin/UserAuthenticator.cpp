#include "accounts/LoginPlugin/UserAuthenticator.h"

#include <ctime>
#include <iomanip>
#include <sstream>

#include "engine/Prefs.h"
#include "engine/SecurePrefs.h"

namespace Varnok {
namespace {

std::optional<std::time_t> ParseLocal(const std::string& text, const char* format) {
  std::istringstream in(text);
  std::tm tm{};
  in >> std::get_time(&tm, format);
  if (in.fail()) return std::nullopt;
  tm.tm_isdst = -1;
  std::time_t t = std::mktime(&tm);
  if (t == static_cast<std::time_t>(-1)) return std::nullopt;
  return t;
}

std::optional<std::time_t> ParseIsoUtc(const std::string& text) {
  std::istringstream in(text);
  std::tm tm{};
  in >> std::get_time(&tm, "%Y-%m-%dT%H:%M:%S");
  if (in.fail()) return std::nullopt;
  char z = 0;
  if (!(in >> z) || z != 'Z') return std::nullopt;
  return timegm(&tm);
}

}  // namespace

void UserAuthenticator::SaveLastConnectionTime(std::chrono::system_clock::time_point when) {
  const std::time_t t = std::chrono::system_clock::to_time_t(when);
  std::tm utc{};
  gmtime_r(&t, &utc);
  std::ostringstream out;
  out << std::put_time(&utc, "%Y-%m-%dT%H:%M:%SZ");
  engine::PlayerPrefs::SetString(LAST_CONNECTION_TIME_PREFS_KEY, out.str());
}

std::optional<std::chrono::system_clock::time_point> UserAuthenticator::LastConnectionTime() {
  if (!engine::PlayerPrefs::HasKey(LAST_CONNECTION_TIME_PREFS_KEY)) return std::nullopt;
  const std::string text = engine::PlayerPrefs::GetString(LAST_CONNECTION_TIME_PREFS_KEY);
  std::optional<std::time_t> t = ParseIsoUtc(text);
  if (!t && text.find_first_of("AaPp") != std::string::npos) t = ParseLocal(text, "%m/%d/%Y %I:%M:%S %p");
  if (!t) t = ParseLocal(text, "%m/%d/%Y %H:%M:%S");
  if (!t) return std::nullopt;
  return std::chrono::system_clock::from_time_t(*t);
}

bool UserAuthenticator::VerifyLastConnectionTime() {
  if (!engine::PlayerPrefs::HasKey(LAST_CONNECTION_TIME_PREFS_KEY)) return true;
  auto then = LastConnectionTime();
  if (!then) return false;
  const double days = std::chrono::duration<double>(std::chrono::system_clock::now() - *then).count() / 86400.0;
  return days <= 31.0;
}

std::optional<std::string> UserAuthenticator::GetSessionIdCookie() {
  if (auto sealed = engine::SecurePrefs::GetString(SESSION_ID_PREFS_KEY)) return sealed;
  if (!engine::PlayerPrefs::HasKey(SESSION_ID_PREFS_KEY)) return std::nullopt;
  // Written in the clear by an older version: move it to the encrypted store.
  std::string cookie = engine::PlayerPrefs::GetString(SESSION_ID_PREFS_KEY);
  engine::SecurePrefs::SetString(SESSION_ID_PREFS_KEY, cookie);
  engine::PlayerPrefs::DeleteKey(SESSION_ID_PREFS_KEY);
  return cookie;
}

void UserAuthenticator::SetSessionIdCookie(const std::string& cookieLine) {
  engine::SecurePrefs::SetString(SESSION_ID_PREFS_KEY, cookieLine);
  engine::PlayerPrefs::DeleteKey(SESSION_ID_PREFS_KEY);
}

void UserAuthenticator::DeleteSessionIdCookie() {
  engine::SecurePrefs::DeleteKey(SESSION_ID_PREFS_KEY);
  engine::PlayerPrefs::DeleteKey(SESSION_ID_PREFS_KEY);
}

}  // namespace Varnok
