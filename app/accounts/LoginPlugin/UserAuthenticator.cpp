#include "accounts/LoginPlugin/UserAuthenticator.h"

#include <chrono>
#include <ctime>
#include <iomanip>
#include <sstream>

#include "engine/Prefs.h"

namespace Varnok {

bool UserAuthenticator::VerifyLastConnectionTime() {
  if (!engine::PlayerPrefs::HasKey(LAST_CONNECTION_TIME_PREFS_KEY)) return true;
  std::istringstream in(engine::PlayerPrefs::GetString(LAST_CONNECTION_TIME_PREFS_KEY));
  std::tm tm{};
  in >> std::get_time(&tm, "%m/%d/%Y %H:%M:%S");
  if (in.fail()) return false;
  tm.tm_isdst = -1;
  std::time_t then = std::mktime(&tm);
  if (then == static_cast<std::time_t>(-1)) return false;
  double days = std::difftime(std::time(nullptr), then) / 86400.0;
  return days <= 31.0;
}

}  // namespace Varnok
